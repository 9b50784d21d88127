# A second ctest run in this build, started while this one runs, leaves this run's folders alone, and of an ended
# run removes only what no live process holds. Run as an entry (under tests/support/run-in-own-folders): it puts a
# file in its TMPDIR and makes an ended run with two folders, one held for the length of the second run; the
# second run (its first and last entries and one light entry, OTHER) then must have left the file, the held folder
# and its run, and removed the other. Expects CTEST, BUILD_DIR, RUNS_DIR, OTHER.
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

execute_process(COMMAND ${flock_program} --shared "${ended}/held"
                        "${CTEST}" --test-dir "${BUILD_DIR}" -R "^${OTHER}$" --output-on-failure
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
set(problems "")
if(NOT result EQUAL 0)
  list(APPEND problems "the second run failed (${result}):\n${output}")
endif()
if(NOT EXISTS "${marker}")
  list(APPEND problems "the second run removed this run's TMPDIR ($ENV{TMPDIR})")
endif()
if(NOT IS_DIRECTORY "${ended}/held")
  list(APPEND problems "the second run removed an ended run's folder a live process held")
endif()
if(IS_DIRECTORY "${ended}/free")
  list(APPEND problems "the second run kept an ended run's folder no process held")
endif()
file(REMOVE_RECURSE "${ended}")
file(REMOVE "${marker}")
if(problems)
  list(JOIN problems "\n" lines)
  message(FATAL_ERROR "${lines}")
endif()
