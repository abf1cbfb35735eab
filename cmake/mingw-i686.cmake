# Cross-build for 32-bit Windows with mingw-w64: the programs that ship.
# Test programs run through wine-run32.sh (Wine's 32-bit loader, a 32-bit
# prefix of its own), which CMake prepends to every test command.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run32.sh)
