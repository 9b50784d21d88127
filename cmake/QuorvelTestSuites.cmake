# Run by ctest (TEST_INCLUDE_FILES) before it runs anything: lists the test program's suites and registers them
# as ctest tests, listed anew whenever the program or these settings change.
#
# Starting a debug test program (loading some 170 libraries) costs more than most suites take, so suites share
# processes: the suites of one source folder run together, in groups of at most GROUP_SIZE suites, as the ctest
# test "<program>.<folder>" ("<program>.<folder>.2", … when a folder has more). Each group carries its suites
# as labels, so `ctest -L '^Suite$'` runs the group holding a suite; a failing test is named in the group's
# output. Suites listed in ALONE_SUITES (those waiting on real audio, processes or displays for seconds) keep a
# process and a ctest test of their own, named after the suite, so the longest ones start first and a slow
# group does not hold up the end of the run.
#
# A suite never sees the X display of the desktop ctest runs on (a test that needs one starts its own) nor the
# user's home: it runs through TEST_LAUNCHER, in a home, XDG folders and TMPDIR of its own under TEST_RUNS_DIR
# (tests/support/run-in-own-folders), and needs the fixture quorvel_test_temp_folder, whose last entry fails when a
# test left anything in its TMPDIR. The rest of the desktop's session is left behind by the test programs
# themselves (tests/support/TestEnvironment).
#
# Expects: TEST_PROGRAM, TEST_PREFIX_NAME, SETTINGS_FILE (the file setting these), SOURCE_DIR,
# BUILD_DIR, SUITES_FILE, TEST_LAUNCHER, TEST_RUNS_DIR, SUITE_TIMEOUT, LIST_TIMEOUT,
# GROUP_SIZE, ALONE_SUITES, LISTENING_SUITES (alone suites that get four jobs of ctest each: they listen to a
# sound server or watch a nested compositor, which the rest of the suite must not starve).
# ctest reads this with the policies of old CMake versions; include() gives it a policy scope of its own.
cmake_policy(VERSION 3.25)
if(NOT EXISTS "${TEST_PROGRAM}")
  add_test("${TEST_PREFIX_NAME}_NOT_BUILT" "${TEST_LAUNCHER}" "${TEST_RUNS_DIR}" "${TEST_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${SUITES_FILE}" OR "${TEST_PROGRAM}" IS_NEWER_THAN "${SUITES_FILE}"
   OR "${SETTINGS_FILE}" IS_NEWER_THAN "${SUITES_FILE}" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${SUITES_FILE}")
  # Another ctest of this build may be listing the same program now: each writes files of its own and puts the
  # list in place whole, so neither reads the other's half-written one.
  string(RANDOM LENGTH 12 listing_id)
  set(listing_file "${SUITES_FILE}.${listing_id}.json")
  execute_process(
    COMMAND "${TEST_PROGRAM}" --gtest_list_tests "--gtest_output=json:${listing_file}"
    OUTPUT_QUIET
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE listing_result
    TIMEOUT ${LIST_TIMEOUT})
  if(NOT listing_result EQUAL 0 OR NOT EXISTS "${listing_file}")
    file(REMOVE "${listing_file}")
    message(FATAL_ERROR "${TEST_PROGRAM} could not list its tests (${listing_result}):\n${listing_errors}")
  endif()

  # GoogleTest writes one key per line: a suite's name at six spaces, its tests' files at ten. Brackets would
  # keep CMake from splitting the lines into a list; none of the lines read holds one.
  file(READ "${listing_file}" listing)
  file(REMOVE "${listing_file}")
  string(REGEX REPLACE "[][;]" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(alone "")
  set(folders "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^      \"name\": \"(.*)\",$")
      set(suite "${CMAKE_MATCH_1}")
      set(suite_placed OFF)
    elseif(line MATCHES "^          \"file\": \"(.*)\",$" AND NOT suite STREQUAL "" AND NOT suite_placed)
      set(suite_placed ON)
      string(REPLACE "\\/" "/" file "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_" OR suite MATCHES "/DISABLED_")
        continue()
      endif()
      if(suite IN_LIST ALONE_SUITES)
        list(APPEND alone "${suite}")
        continue()
      endif()
      # Files compiled on their own are named relative to the build folder, where the compiler ran.
      get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${BUILD_DIR}")
      get_filename_component(folder "${file}" DIRECTORY)
      file(RELATIVE_PATH folder "${SOURCE_DIR}" "${folder}")
      string(REPLACE "/" "." folder "${folder}")
      if(folder STREQUAL "")
        set(folder_name "${TEST_PREFIX_NAME}")
      else()
        set(folder_name "${TEST_PREFIX_NAME}.${folder}")
      endif()
      # Folder names are test names; their suites are kept under a variable named after the folder's index.
      list(FIND folders "${folder_name}" index)
      if(index EQUAL -1)
        list(LENGTH folders index)
        list(APPEND folders "${folder_name}")
        set(suites_${index} "")
      endif()
      list(APPEND suites_${index} "${suite}")
    endif()
  endforeach()

  set(script "")
  macro(quorvel_add_suite_test name filter labels)
    set(processors "")
    if("${name}" IN_LIST LISTENING_SUITES)
      set(processors " PROCESSORS 4")
    endif()
    string(APPEND script
      "add_test([==[${name}]==] [==[${TEST_LAUNCHER}]==] [==[${TEST_RUNS_DIR}]==] [==[${TEST_PROGRAM}]==]"
      " [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${SUITE_TIMEOUT}${processors}"
      " ENVIRONMENT_MODIFICATION [==[DISPLAY=unset:]==]"
      " FIXTURES_REQUIRED [==[quorvel_test_temp_folder]==] LABELS [==[${labels}]==])\n")
  endmacro()
  foreach(suite IN LISTS alone)
    quorvel_add_suite_test("${suite}" "${suite}.*" "${suite}")
  endforeach()
  list(LENGTH folders folder_count)
  if(folder_count GREATER 0)
    math(EXPR last_folder "${folder_count} - 1")
    foreach(index RANGE ${last_folder})
      list(GET folders ${index} folder_name)
      list(LENGTH suites_${index} suite_count)
      math(EXPR group_count "(${suite_count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
      math(EXPR last_group "${group_count} - 1")
      foreach(group RANGE ${last_group})
        math(EXPR first "${group} * ${GROUP_SIZE}")
        list(SUBLIST suites_${index} ${first} ${GROUP_SIZE} members)
        set(name "${folder_name}")
        if(group GREATER 0)
          math(EXPR number "${group} + 1")
          set(name "${folder_name}.${number}")
        endif()
        list(TRANSFORM members APPEND ".*" OUTPUT_VARIABLE patterns)
        list(JOIN patterns ":" filter)
        quorvel_add_suite_test("${name}" "${filter}" "${members}")
      endforeach()
    endforeach()
  endif()
  file(WRITE "${SUITES_FILE}.${listing_id}" "${script}")
  file(RENAME "${SUITES_FILE}.${listing_id}" "${SUITES_FILE}")
endif()

include("${SUITES_FILE}")
