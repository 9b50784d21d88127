# Proves that the real home's comparison (cmake/RealHomeWrites.cmake) fails on what a test could write there and
# passes what the user's other programs write meanwhile: over a home made here, each row lists it, makes its
# change, and expects the comparison to name the paths it gives (none: no gain). Run under
# tests/support/run-in-own-folders. Expects SOURCE_DIR.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/RealHomeWrites.cmake")
quorvel_app_file_names("${SOURCE_DIR}" app_names)
list(GET app_names 0 organization)
list(GET app_names 1 desktop_file)
set(home "$ENV{TUVO_TEST_OWN_FOLDER}/real-home-check")
set(listing "$ENV{TUVO_TEST_OWN_FOLDER}/real-home-check-before")

# what | files made before the listing | files written after it (written again when they were there) | gain said
# (none: no gain); paths apart by commas
set(rows
  "a new name in the cache|.cache/ccache/0/a|.cache/zz-written-by-a-test|.cache/zz-written-by-a-test: new"
  "a new name in the settings|.config/user-dirs.dirs|.config/zz|.config/zz: new"
  "a new name in the state folder|.local/state/wireplumber/x|.local/state/zz|.local/state/zz: new"
  "the data folder made where the home had none||.local/share/zz|.local/share: new"
  "the app's settings rewritten|.config/${organization}/${desktop_file}.conf|.config/${organization}/${desktop_file}.conf|.config/${organization}/${desktop_file}.conf: changed"
  "a file in the app's data folder|.local/share/${organization}/drafts/a|.local/share/${organization}/drafts/b|.local/share/${organization}/drafts/b: new"
  "the app's desktop entry|.local/share/applications/other.desktop|.local/share/applications/${desktop_file}.desktop|.local/share/applications/${desktop_file}.desktop: new"
  "other programs' caches and settings grow|.cache/ccache/0/a,.config/pulse/cookie|.cache/ccache/0/b,.cache/ccache/0/a,.config/pulse/cookie,.config/pulse/new|")
set(failures "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 what)
  list(GET fields 1 before)
  list(GET fields 2 after)
  list(GET fields 3 expected)
  string(REPLACE "," ";" before "${before}")
  string(REPLACE "," ";" after "${after}")
  file(REMOVE_RECURSE "${home}")
  file(MAKE_DIRECTORY "${home}/.cache" "${home}/.config")
  foreach(path IN LISTS before)
    get_filename_component(folder "${home}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(WRITE "${home}/${path}" "before")
  endforeach()
  quorvel_list_home("${home}" "${SOURCE_DIR}" "${listing}")
  foreach(path IN LISTS after)
    get_filename_component(folder "${home}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(APPEND "${home}/${path}" "after")
  endforeach()
  quorvel_home_gains("${home}" "${SOURCE_DIR}" "${listing}" "" gains)
  if(expected STREQUAL "")
    if(gains)
      string(APPEND failures "  ${what}: said ${gains}\n")
    endif()
  elseif(NOT expected IN_LIST gains)
    string(APPEND failures "  ${what}: did not say \"${expected}\" (said \"${gains}\")\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${home}")
file(REMOVE "${listing}")
if(failures)
  message(FATAL_ERROR "The comparison of the real home missed:\n${failures}")
endif()
