# The home of the user who runs the suite: MODE=snapshot notes what it holds before the run (every entry three
# levels down and each file's modification time) into LIST; MODE=check, after the run, fails naming every entry
# that is new or every file that changed since. A test and every program it starts (X servers, window managers,
# compositors, buses, sound servers) keep to homes of their own. The compiler's cache, which the builds running
# beside the suite fill, is not looked into. Expects MODE and LIST; the home is $HOME.
cmake_policy(VERSION 3.25)
set(HOME_DIR "$ENV{HOME}")
find_program(find_program_path find REQUIRED)
execute_process(
  COMMAND ${find_program_path} "${HOME_DIR}" -mindepth 1 -maxdepth 3 -path "${HOME_DIR}/.cache/ccache" -prune
          -o -type f -printf "%P %T@\\n" -o -printf "%P\\n"
  OUTPUT_VARIABLE entries
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Could not list ${HOME_DIR} (${result})")
endif()
if(MODE STREQUAL "snapshot")
  file(WRITE "${LIST}" "${entries}")
  return()
endif()
if(NOT EXISTS "${LIST}")
  message(FATAL_ERROR "No list of ${HOME_DIR} from before the run (${LIST})")
endif()
file(READ "${LIST}" before)
string(REPLACE ";" "\\;" before "${before}")
string(REPLACE ";" "\\;" entries "${entries}")
string(REPLACE "\n" ";" before "${before}")
string(REPLACE "\n" ";" after "${entries}")
list(REMOVE_ITEM after ${before} "")
if(after)
  list(JOIN after "\n  " names)
  message(FATAL_ERROR "The run left in ${HOME_DIR} (new, or changed since it began):\n  ${names}")
endif()
