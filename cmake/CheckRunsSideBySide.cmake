# Three ctest runs in this build, started together while this one runs, leave this run's folders alone and each
# other's, and of an ended run remove only what no live process holds. Run as an entry (under
# tests/support/run-in-own-folders): it puts a file in its TMPDIR and makes an ended run with two folders, one held
# for the length of the other runs; the three runs (each listing every test program's suites, their first and last
# entries, the last failing on a write into the build tree, and the entries OTHER names, which write and read back
# pictures, start X servers and session buses and write settings) then must each pass, have left the file, the held
# folder and its run, and removed the other. Expects CTEST, BUILD_DIR, RUNS_DIR, OTHER.
cmake_policy(VERSION 3.25)
find_program(flock_program flock REQUIRED)
set(marker "$ENV{TMPDIR}/still-here")
file(WRITE "${marker}" "")

# An ended run: its owner a process id past any the system gives.
string(RANDOM LENGTH 6 ALPHABET "0123456789abcdef" ended_name)
set(ended "${RUNS_DIR}/${ended_name}")
file(MAKE_DIRECTORY "${ended}/held/tmp" "${ended}/free/tmp")
file(WRITE "${ended}/owner" "999999999 0\n")
file(WRITE "${ended}/free/tmp/left" "")
set(problems "")

# Each run lists every test program's suites at its start when the program is newer than its list, as after a
# build: the lists are dated before their programs here, so the three list them at once (every program registered
# with quorvel_register_test_suites, found from its list in the build). They stay in place for a run starting
# meanwhile.
file(GLOB_RECURSE listings "${BUILD_DIR}/*_suites.cmake")
if(listings)
  execute_process(COMMAND touch -d "2000-01-01" ${listings})
else()
  list(APPEND problems "no test program's list of suites in ${BUILD_DIR}")
endif()

# Three at once (execute_process runs its commands side by side, each one's output into the next one's input:
# each says nothing there and writes its log), each holding the folder before its first entry. Two runs of the
# picture entries collided in one of four rounds, three in two of three.
set(commands "")
set(logs "")
foreach(index 0 1 2)
  set(log "$ENV{TMPDIR}/run-${index}.log")
  list(APPEND logs "${log}")
  list(APPEND commands COMMAND ${flock_program} --shared "${ended}/held"
                               "${CTEST}" --test-dir "${BUILD_DIR}" -R "${OTHER}" -j4 -Q --output-on-failure -O "${log}")
endforeach()
execute_process(${commands} OUTPUT_QUIET ERROR_VARIABLE errors RESULTS_VARIABLE results)
foreach(index 0 1 2)
  list(GET results ${index} result)
  list(GET logs ${index} log)
  if(NOT result EQUAL 0)
    set(output "")
    if(EXISTS "${log}")
      file(READ "${log}" output)
    endif()
    list(APPEND problems "a run beside two others failed (${result}):\n${output}${errors}")
  endif()
endforeach()
file(REMOVE ${logs})
if(NOT EXISTS "${marker}")
  list(APPEND problems "the other runs removed this run's TMPDIR ($ENV{TMPDIR})")
endif()
if(NOT IS_DIRECTORY "${ended}/held")
  list(APPEND problems "the other runs removed an ended run's folder a live process held")
endif()
if(IS_DIRECTORY "${ended}/free")
  list(APPEND problems "the other runs kept an ended run's folder no process held")
endif()
file(REMOVE_RECURSE "${ended}")
file(REMOVE "${marker}")
if(problems)
  list(JOIN problems "\n" lines)
  message(FATAL_ERROR "${lines}")
endif()
