# Run by ctest (TEST_INCLUDE_FILES) before it runs anything: lists the test program's suites and registers one
# ctest test per suite. A process per suite instead of per test: the start-up of a large debug test program
# (loading some 170 libraries) costs more than most tests do.
#
# Expects: TEST_PROGRAM, TEST_PREFIX_NAME, SUITES_FILE, TEST_OUTPUT_DIR, SUITE_TIMEOUT, LIST_TIMEOUT.
if(NOT EXISTS "${TEST_PROGRAM}")
  add_test("${TEST_PREFIX_NAME}_NOT_BUILT" "${TEST_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${SUITES_FILE}" OR "${TEST_PROGRAM}" IS_NEWER_THAN "${SUITES_FILE}")
  execute_process(
    COMMAND "${TEST_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE listing_result
    TIMEOUT ${LIST_TIMEOUT})
  if(NOT listing_result EQUAL 0)
    message(FATAL_ERROR "${TEST_PROGRAM} could not list its tests (${listing_result}):\n${listing_errors}")
  endif()

  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  foreach(line IN LISTS lines)
    # Suite lines start at the margin and end with "." (a typed suite adds "  # TypeParam = …").
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_" OR suite MATCHES "/DISABLED_")
        continue()
      endif()
      string(APPEND script
        "add_test([==[${suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${SUITE_TIMEOUT}"
        " ENVIRONMENT [==[TUVO_TEST_OUTPUT=${TEST_OUTPUT_DIR}]==])\n")
    endif()
  endforeach()
  file(WRITE "${SUITES_FILE}" "${script}")
endif()

include("${SUITES_FILE}")
