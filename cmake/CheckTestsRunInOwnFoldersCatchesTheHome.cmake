# Proves that CheckTestsRunInOwnFolders.cmake fails on an entry that reaches the user's home: over a listing of
# entries made here (a build folder of its own holding only a CTestTestfile.cmake), each row plants one entry and
# expects the check to fail saying so; the row of an entry that names no home expects it to pass. Run under
# tests/support/run-in-own-folders. Expects CTEST, SOURCE_DIR, LAUNCHER, RUNS_DIR.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/RealHomeWrites.cmake")
set(check "${CMAKE_CURRENT_LIST_DIR}/CheckTestsRunInOwnFolders.cmake")
quorvel_user_home(user_home)
set(scratch "$ENV{TUVO_TEST_OWN_FOLDER}/own-folders-check")

# name | what the entry's add_test names after the launcher and its runs folder | its properties | expected
set(rows
  "the home in a shell's line|[==[/bin/sh]==] [==[-c]==] [==[touch ${user_home}/.cache/zz-written-by-a-test]==]||command names the user's home"
  "the home as the program's argument|[==[/usr/bin/touch]==] [==[${user_home}/.config/zz]==]||command names the user's home"
  "the home in the environment|[==[/bin/true]==]|ENVIRONMENT [==[CACHE=${user_home}/.cache]==]|environment names the user's home"
  "a home of its own|[==[/bin/sh]==] [==[-c]==] [==[touch \"$HOME/written\"]==]||")
set(failures "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 what)
  list(GET fields 1 command)
  list(GET fields 2 properties)
  list(GET fields 3 expected)
  file(REMOVE_RECURSE "${scratch}")
  file(MAKE_DIRECTORY "${scratch}")
  file(WRITE "${scratch}/CTestTestfile.cmake"
       "add_test([==[planted]==] [==[${LAUNCHER}]==] [==[${RUNS_DIR}]==] ${command})\n"
       "set_tests_properties([==[planted]==] PROPERTIES FIXTURES_REQUIRED [==[quorvel_test_temp_folder]==] ${properties})\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DCTEST=${CTEST} -DBUILD_DIR=${scratch} -DSOURCE_DIR=${SOURCE_DIR}
                          -DLAUNCHER=${LAUNCHER} -DRUNS_DIR=${RUNS_DIR} -P "${check}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      string(APPEND failures "  ${what}: the check failed:\n${output}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "  ${what}: the check passed\n")
  elseif(NOT output MATCHES "${expected}")
    string(APPEND failures "  ${what}: the check failed without saying \"${expected}\":\n${output}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${scratch}")
if(failures)
  message(FATAL_ERROR "The check of the entries' folders missed:\n${failures}")
endif()
