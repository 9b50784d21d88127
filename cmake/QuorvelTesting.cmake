# One GoogleTest executable per module, each of its suites registered with ctest.

# Every test runs through the launcher, in folders of its own under this build's folder of runs in the temporary
# folder: outside the checkout, since tests ask git about plain folders there. Its name is short, so the sockets
# the test programs make some folders below stay within a socket path's length.
set(QUORVEL_TEST_LAUNCHER "${PROJECT_SOURCE_DIR}/tests/support/run-in-own-folders")
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
  set(quorvel_temp_base "$ENV{TMPDIR}")
else()
  set(quorvel_temp_base "/tmp")
endif()
string(MD5 quorvel_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${quorvel_build_hash}" 0 8 quorvel_build_hash)
set(QUORVEL_TEST_RUNS_DIR "${quorvel_temp_base}/tuvo-${quorvel_build_hash}")
find_package(GTest REQUIRED)
include(GoogleTest)

quorvel_add_pch_owner(quorvel_test_pch Qt6::Core Qt6::Network QCoro6::Core nlohmann_json::nlohmann_json
  GTest::gtest GTest::gmock)
# The printers come with the header, so every assertion on a Qt or JSON value uses the compiled ones.
# QTest (about half a second per unit) is reached by most test files; every test target links it.
set(QUORVEL_TEST_PCH <gtest/gtest.h> <QtTest/QTest> <QtTest/QSignalSpy>
  "${PROJECT_SOURCE_DIR}/tests/support/TestPrinters.h" "${PROJECT_SOURCE_DIR}/tests/support/TestCommonInstances.h")
# First, as in the libraries' header (cmake/ProjectOptions.cmake), so the generated header is dated by it.
if(QUORVEL_UNITY_BUILD)
  list(PREPEND QUORVEL_TEST_PCH "${PROJECT_SOURCE_DIR}/cmake/unity_qt_headers.h")
endif()
target_precompile_headers(quorvel_test_pch PRIVATE ${QUORVEL_TEST_PCH} ${QUORVEL_CORE_PCH} ${QUORVEL_FEATURE_PCH})
# GUI tests add Qt Quick's headers and the QML harness, as the app's own units do.
quorvel_add_pch_owner(quorvel_test_quick_pch Qt6::Quick Qt6::Network QCoro6::Core
  nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
target_precompile_headers(quorvel_test_quick_pch PRIVATE ${QUORVEL_TEST_PCH} ${QUORVEL_QUICK_PCH}
  <QtQml/QQmlApplicationEngine> "${PROJECT_SOURCE_DIR}/tests/support/QmlHarness.h")
# Qt6::Test itself would define QT_TESTCASE_BUILDDIR as the owner's folder, which differs from every test
# folder's and so rejects the header; its macro is only expanded in the test files.
# The test support headers in it include their neighbours and the libraries' headers as the tests do.
foreach(owner quorvel_test_pch quorvel_test_quick_pch)
  target_include_directories(${owner} PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt6::WebSockets,INTERFACE_INCLUDE_DIRECTORIES>
    "${PROJECT_SOURCE_DIR}/Platform" "${PROJECT_SOURCE_DIR}/tests/support"
    "${PROJECT_SOURCE_DIR}/tests/support/backend" "${PROJECT_SOURCE_DIR}/tests/support/gateway")
  target_compile_definitions(${owner} PRIVATE QT_TESTLIB_LIB)
endforeach()

# quorvel_add_test_module(<name> [GUI] SOURCES <files…> LIBS <targets…>)
# GUI tests run inside a QGuiApplication (offscreen) and get the QML harness.
function(quorvel_add_test_module name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE QuorvelTestMainGui QuorvelTestSupportGui)
  else()
    target_link_libraries(${name} PRIVATE QuorvelTestMainCore)
  endif()
  target_link_libraries(${name} PRIVATE QuorvelTestSupport quorvel_options GTest::gtest GTest::gmock ${T_LIBS})
  target_compile_definitions(${name} PRIVATE TUVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(T_GUI)
    target_precompile_headers(${name} REUSE_FROM quorvel_test_quick_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM quorvel_test_pch)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${QUORVEL_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${QUORVEL_TEST_UNITY_BATCH})
  quorvel_moc_in_unity(${name})
  quorvel_register_test_suites(${name})
  quorvel_tests_run_in_own_folders_at_end()
endfunction()

# quorvel_compile_alone(<files…>)
# Test files that take about 7 s or more to compile on their own stay out of the unity batches, so no
# batch grows past the per-unit budget (scripts/build-time lists the slowest units). Call it in the
# folder whose CMakeLists.txt adds the files.
function(quorvel_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# quorvel_register_test_suites(<target>)
# The program's suites as ctest tests, listed when ctest starts (cmake/QuorvelTestSuites.cmake) so a rebuilt
# program's new suites are seen without configuring again: the suites of a source folder share a process, in
# groups of at most 20; suites named with quorvel_test_suites_alone() run on their own.
function(quorvel_register_test_suites name)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(TEST_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(TEST_PREFIX_NAME [==[${name}]==])
set(SETTINGS_FILE [==[${include_file}]==])
set(SOURCE_DIR [==[${CMAKE_CURRENT_SOURCE_DIR}]==])
set(BUILD_DIR [==[${CMAKE_BINARY_DIR}]==])
set(SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(TEST_LAUNCHER [==[${QUORVEL_TEST_LAUNCHER}]==])
set(TEST_RUNS_DIR [==[${QUORVEL_TEST_RUNS_DIR}]==])
set(SUITE_TIMEOUT 300)
set(LIST_TIMEOUT 60)
set(GROUP_SIZE 20)
set(ALONE_SUITES [==[$<TARGET_PROPERTY:${name},QUORVEL_ALONE_SUITES>]==])
set(LISTENING_SUITES [==[$<TARGET_PROPERTY:${name},QUORVEL_LISTENING_SUITES>]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/QuorvelTestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
endfunction()

# quorvel_test_suites_alone(<target> <suites…>)
# Suites that wait seconds on real audio, processes or displays: each keeps a process and a ctest test of its
# own (named after the suite), so ctest starts the longest first and spreads them over its jobs.
function(quorvel_test_suites_alone name)
  set_property(TARGET ${name} APPEND PROPERTY QUORVEL_ALONE_SUITES ${ARGN})
endfunction()

# quorvel_test_suites_listening(<target> <suites…>)
# Alone suites that listen to real-time playback through a sound server and measure its speed or gaps: ctest
# keeps four of its jobs for each, so the rest of the suite does not starve the sound they listen to.
function(quorvel_test_suites_listening name)
  set_property(TARGET ${name} APPEND PROPERTY QUORVEL_LISTENING_SUITES ${ARGN})
endfunction()

# quorvel_test_suites_compositing(<target> <suites…>)
# Alone suites that start a nested compositor and look where it put a window: starved of time, weston's XWayland
# window manager places a first window without taking off its frame's margin. ctest keeps four jobs for each too.
function(quorvel_test_suites_compositing name)
  set_property(TARGET ${name} APPEND PROPERTY QUORVEL_LISTENING_SUITES ${ARGN})
endfunction()

# quorvel_add_test(NAME <name> COMMAND <program or target> [<arguments>…])
# add_test for every entry of the suite: ctest starts it through tests/support/run-in-own-folders, so it and
# everything it starts have a home, XDG folders and a TMPDIR of their own, and needs the fixture
# quorvel_test_temp_folder (quorvel_tests_run_in_own_folders_at_end). The entry tests_run_in_own_folders fails
# on one registered otherwise.
function(quorvel_add_test)
  cmake_parse_arguments(T "" "NAME" "COMMAND" ${ARGN})
  if(NOT T_NAME OR NOT T_COMMAND OR T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorvel_add_test(NAME <name> COMMAND <program> [<arguments>…])")
  endif()
  list(POP_FRONT T_COMMAND program)
  if(TARGET "${program}")
    set(program "$<TARGET_FILE:${program}>")
  endif()
  add_test(NAME ${T_NAME} COMMAND ${QUORVEL_TEST_LAUNCHER} ${QUORVEL_TEST_RUNS_DIR} ${program} ${T_COMMAND})
endfunction()

# quorvel_tests_run_in_own_folders_at_end()
# Every test this folder registers needs the fixture quorvel_test_temp_folder, whose first entry clears what ended
# runs left and whose last fails when a test of the run left anything in its TMPDIR (cmake/TestTempFolder.cmake):
# marked once the folder's CMakeLists.txt has run. The suites listed when ctest starts need it through
# cmake/QuorvelTestSuites.cmake.
function(quorvel_tests_run_in_own_folders_at_end)
  get_property(deferred DIRECTORY PROPERTY QUORVEL_RUNS_IN_OWN_FOLDERS)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY QUORVEL_RUNS_IN_OWN_FOLDERS ON)
    cmake_language(DEFER CALL quorvel_tests_need_own_folders)
  endif()
endfunction()

function(quorvel_tests_need_own_folders)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} FIXTURES_SETUP setup)
    get_test_property(${test} FIXTURES_CLEANUP cleanup)
    if("quorvel_test_temp_folder" IN_LIST setup OR "quorvel_test_temp_folder" IN_LIST cleanup)
      continue()
    endif()
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED quorvel_test_temp_folder)
  endforeach()
endfunction()
