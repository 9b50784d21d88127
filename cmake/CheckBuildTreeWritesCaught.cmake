# Proves that the build tree's comparison (cmake/BuildTreeWrites.cmake) names what a test writes there and passes
# what ctest and a build write meanwhile: over a tree made here, with a build.ninja of one output, each row marks
# the start, makes its writes, and expects the comparison to name the paths it gives (none: no write said). Run
# under tests/support/run-in-own-folders. Expects MAKE_PROGRAM.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/BuildTreeWrites.cmake")
set(tree "$ENV{TUVO_TEST_OWN_FOLDER}/build-tree-check")
set(stamp "$ENV{TUVO_TEST_OWN_FOLDER}/build-tree-check-before")

# what | files written after the mark, apart by commas | writes said
set(rows
  "a picture in a test program's working folder|tests/app/test-output/window.png|tests/app/test-output/window.png"
  "a file beside the build's outputs|tests/app/TestsOutput.txt,lib/liba.so|tests/app/TestsOutput.txt"
  "ctest's logs|Testing/Temporary/LastTest.log,Testing/Temporary/CTestCostData.txt|"
  "a test program's list of suites, whole and on its way|tests/app/AppTests_suites.cmake,tests/app/AppTests_suites.cmake.a1B2c3,tests/app/AppTests_suites.cmake.a1B2c3.json|"
  "a build meanwhile|lib/liba.so,CMakeFiles/d/1.d,tests/app/AppTests_autogen/deps,.ninja_log,.ninja_deps,CMakeCache.txt,tests/app/CTestTestfile.cmake|")
set(failures "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 what)
  list(GET fields 1 after)
  list(GET fields 2 expected)
  string(REPLACE "," ";" after "${after}")
  string(REPLACE "," ";" expected "${expected}")
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}")
  file(WRITE "${tree}/build.ninja" "rule touch\n  command = touch $out\nbuild lib/liba.so: touch\n")
  # Written before the run: not the run's. A minute apart, as file times are coarser than a write.
  file(WRITE "${tree}/tests/app/Before.txt" "")
  execute_process(COMMAND touch -d "-2 minutes" "${tree}/tests/app/Before.txt")
  quorvel_mark_build_tree("${stamp}")
  execute_process(COMMAND touch -d "-1 minute" "${stamp}")
  foreach(path IN LISTS after)
    get_filename_component(folder "${tree}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(APPEND "${tree}/${path}" "after")
  endforeach()
  quorvel_build_tree_writes("${tree}" "${stamp}" "${MAKE_PROGRAM}" writes)
  list(SORT writes)
  list(SORT expected)
  if(NOT writes STREQUAL expected)
    string(APPEND failures "  ${what}: said \"${writes}\", expected \"${expected}\"\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${tree}")
file(REMOVE "${stamp}")
if(failures)
  message(FATAL_ERROR "The comparison of the build tree missed:\n${failures}")
endif()
