# Tests of the Windows build run under Wine through the emulator that the
# toolchain file sets. Starting Wine cold costs seconds per program, so a
# fixture keeps one wineserver warm for the whole ctest run.
#
#   morvane_add_wine_test(NAME <name> TARGET <target> [TIMEOUT <s>] [ARGS ...])
#
# registers one ctest entry running the gtest executable <target>. Every such
# test shares the `wine` fixture and the `wine_desktop` lock: tests that show
# real windows (message boxes, menus, dialogs) must not run at the same time,
# or one program's windows disturb the other's.
include_guard(GLOBAL)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "WineTests.cmake needs CMAKE_CROSSCOMPILING_EMULATOR (the wine-run.sh wrapper)")
endif()

add_test(NAME wine_server_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --server-start)
add_test(NAME wine_server_stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --server-stop)
# The first start creates the Wine prefix (about 10 s on this machine).
set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

function(morvane_add_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TARGET;TIMEOUT;WORKING_DIRECTORY" "ARGS")
  if(NOT arg_NAME OR NOT arg_TARGET)
    message(FATAL_ERROR "morvane_add_wine_test: NAME and TARGET are required")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 180)
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # The emulator is prepended by CMake because the command names a target.
  add_test(NAME ${arg_NAME} COMMAND ${arg_TARGET} --gtest_brief=1 ${arg_ARGS}
           WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  set_tests_properties(${arg_NAME} PROPERTIES
    TIMEOUT ${arg_TIMEOUT}
    FIXTURES_REQUIRED wine
    RESOURCE_LOCK wine_desktop)
endfunction()
