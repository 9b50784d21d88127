# What a test run writes into the real home of the user who runs it, whatever an entry's environment said (a path
# read from the password database, or written out in a test): included by cmake/TestTempFolder.cmake, whose first
# entry of a run lists the home and whose last compares it (and by the checks that need the home's place). Other programs of the user write there while the suite
# runs, so only what a test could have written is compared: the names at the top of the folders programs keep
# their files in (.cache, .config, .local and its share and state), which gain none, and the app's own entries one
# or two levels into them (named after the organization and desktop file main.cpp gives the app: its data,
# settings, cache, desktop entries), which gain, lose and change nothing. A name another program makes at the top
# of those folders during the run is said too; what it writes inside its own folders is not.
cmake_policy(VERSION 3.25)

set(quorvel_home_folders .cache .config .local .local/share .local/state)

# The home of the user running this, from the password database: the environment under the launcher names the
# entry's own.
function(quorvel_user_home result)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND getent passwd "${uid}" OUTPUT_VARIABLE account OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE account_result)
  string(REPLACE ":" ";" account "${account}")
  list(LENGTH account fields)
  if(NOT account_result EQUAL 0 OR fields LESS 6)
    message(FATAL_ERROR "No entry for user ${uid} in the password database")
  endif()
  list(GET account 5 home)
  set(${result} "${home}" PARENT_SCOPE)
endfunction()

# The names the app's own files and folders start with, read from where main.cpp names the application.
function(quorvel_app_file_names source_dir result)
  file(READ "${source_dir}/Tuvo_Cortivane/main.cpp" main)
  set(names "")
  foreach(call IN ITEMS setOrganizationName setDesktopFileName)
    if(NOT main MATCHES "${call}\\(QStringLiteral\\(\"([^\"]+)\"\\)\\)")
      message(FATAL_ERROR "Tuvo_Cortivane/main.cpp no longer names the app through ${call}(QStringLiteral(\"…\")): "
                          "say here where the app's own files in the home are named")
    endif()
    list(APPEND names "${CMAKE_MATCH_1}")
  endforeach()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

# Writes to `file` the listing of `home` that quorvel_home_gains compares: "top <path>" for each name at the top of
# the folders above, "app <path> <time> <size>" for each entry in the app's own, paths from the home, sorted.
function(quorvel_list_home home source_dir file)
  quorvel_app_file_names("${source_dir}" names)
  set(folders "")
  foreach(folder IN LISTS quorvel_home_folders)
    if(IS_DIRECTORY "${home}/${folder}")
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  if(NOT folders)
    file(WRITE "${file}" "")
    return()
  endif()
  set(matching "")
  foreach(name IN LISTS names)
    if(matching)
      list(APPEND matching -o)
    endif()
    list(APPEND matching -name "${name}*")
  endforeach()
  set(tab "\t")
  quorvel_find_in_home("${home}" own ${folders} -mindepth 1 -maxdepth 2 "(" ${matching} ")" -prune -print)
  quorvel_find_in_home("${home}" listing ${folders} -mindepth 1 -maxdepth 1 -printf "top${tab}%p\n")
  if(own)
    list(REMOVE_DUPLICATES own)
    quorvel_find_in_home("${home}" entries ${own} -printf "app${tab}%p${tab}%T@ %s\n")
    list(APPEND listing ${entries})
  endif()
  list(REMOVE_DUPLICATES listing)
  list(SORT listing)
  list(JOIN listing "\n" listing)
  file(WRITE "${file}" "${listing}\n")
endfunction()

# find's arguments run from `home`, its lines in `result`.
function(quorvel_find_in_home home result)
  execute_process(COMMAND find ${ARGN} WORKING_DIRECTORY "${home}" OUTPUT_VARIABLE lines RESULT_VARIABLE status
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not list ${home} (${status}): ${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${lines}")
  list(FILTER lines EXCLUDE REGEX "^$")
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

# The paths of the app's entries in a listing's lines.
function(quorvel_listed_app_paths lines result)
  set(paths "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^app\t([^\t]+)\t")
      list(APPEND paths "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${result} "${paths}" PARENT_SCOPE)
endfunction()

# What `home` gained against the listing `before` (quorvel_list_home), one line each, in `result`: new names at
# the tops, and the app's entries made, removed or changed. Names on the way to one of `kept` (the run's own
# folders, the checkout, the build) are the run's and left out.
function(quorvel_home_gains home source_dir before kept result)
  set(now "${before}.now")
  quorvel_list_home("${home}" "${source_dir}" "${now}")
  file(STRINGS "${before}" was)
  file(STRINGS "${now}" is)
  file(REMOVE "${now}")
  quorvel_listed_app_paths("${was}" was_app)
  quorvel_listed_app_paths("${is}" is_app)
  set(gains "")
  foreach(line IN LISTS is)
    if(line IN_LIST was)
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 kind)
    list(GET fields 1 path)
    set(ours OFF)
    foreach(place IN LISTS kept)
      string(FIND "${place}/" "${home}/${path}/" at)
      if(at EQUAL 0)
        set(ours ON)
      endif()
    endforeach()
    if(ours)
      continue()
    endif()
    if(kind STREQUAL "app" AND path IN_LIST was_app)
      list(APPEND gains "${path}: changed")
    else()
      list(APPEND gains "${path}: new")
    endif()
  endforeach()
  foreach(path IN LISTS was_app)
    if(NOT path IN_LIST is_app)
      list(APPEND gains "${path}: removed")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES gains)
  set(${result} "${gains}" PARENT_SCOPE)
endfunction()
