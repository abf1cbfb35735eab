# Tests of the Windows build run under Wine through the emulator that the
# toolchain file sets: wine-run.sh for x86-64, wine-run32.sh (Wine's 32-bit
# loader, a 32-bit prefix) for i686, so each build registers the same tests
# for its own bitness. Starting Wine cold costs seconds per program, so a
# fixture keeps one wineserver warm for the whole ctest run.
#
#   morvane_add_wine_test(NAME <test> TARGET <target> [TIMEOUT <s>]
#                         [WORKING_DIRECTORY <dir>] [ARGS <arg>...])
#   morvane_add_wine_test(<target> ...)        (test named after the target)
#
# registers one ctest entry (named <test>, default <target>) that runs the
# gtest executable <target>. Every such test shares the `wine` fixture and
# the `wine_desktop` lock: tests that show real windows (message boxes, menus,
# dialogs) must not run at the same time, or one program's windows disturb
# the other's. The default timeout is 180 s; the working folder defaults to
# the current binary folder.
include_guard(GLOBAL)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "WineTests.cmake needs CMAKE_CROSSCOMPILING_EMULATOR (cmake/wine-run.sh or wine-run32.sh)")
endif()

add_test(NAME wine_server_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --server-start)
add_test(NAME wine_server_stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --server-stop)
# The first start creates the Wine prefix (about 10 s on this machine).
set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

function(morvane_add_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TARGET;TIMEOUT;WORKING_DIRECTORY" "ARGS")
  set(target ${arg_TARGET})
  if(NOT target AND arg_UNPARSED_ARGUMENTS)
    list(POP_FRONT arg_UNPARSED_ARGUMENTS target)
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "morvane_add_wine_test: unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT target OR NOT TARGET ${target})
    message(FATAL_ERROR "morvane_add_wine_test: TARGET must name an executable target")
  endif()
  if(NOT arg_NAME)
    set(arg_NAME ${target})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 180)
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # CMake puts the emulator in front because the command names a target.
  add_test(NAME ${arg_NAME} COMMAND ${target} --gtest_brief=1 ${arg_ARGS}
           WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  set_tests_properties(${arg_NAME} PROPERTIES
    TIMEOUT ${arg_TIMEOUT}
    FIXTURES_REQUIRED wine
    RESOURCE_LOCK wine_desktop)
endfunction()
