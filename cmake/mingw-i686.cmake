# Cross-build for 32-bit Windows with mingw-w64. 32-bit programs cannot run
# under this host's Wine, so there is no emulator and no test is registered:
# the build only proves that everything compiles and links as PE32.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
