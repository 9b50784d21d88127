# Proves that CheckArchitectureMap.cmake fails on the drifts a map and its notes suffer: each row makes one on
# a fresh copy of the checkout and expects the check to fail with its sentence, a sentence the untouched copy
# does not print (so the rows hold even while some note elsewhere is out of shape).
#   cmake -DSOURCE_ROOT=<checkout> -DSCRATCH_DIR=<folder for scratch copies> -P CheckArchitectureMapCatchesDrift.cmake
cmake_minimum_required(VERSION 3.25)

set(check "${CMAKE_CURRENT_LIST_DIR}/CheckArchitectureMap.cmake")
# Under ctest the copies are made in the entry's own folder, so no two runs share one.
if(DEFINED ENV{TUVO_TEST_OWN_FOLDER})
  set(SCRATCH_DIR "$ENV{TUVO_TEST_OWN_FOLDER}/architecture-map-drift")
endif()
# A folder of this run's own, so two runs at once do not share a copy.
string(RANDOM LENGTH 8 run_id)
set(scratch "${SCRATCH_DIR}/run-${run_id}")
set(copy "${scratch}/checkout")

function(make_copy)
  file(REMOVE_RECURSE "${copy}")
  file(MAKE_DIRECTORY "${copy}")
  file(GLOB children RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/*")
  foreach(child IN LISTS children)
    if(NOT child MATCHES "^([.]|build|test-output$|Testing$)")
      file(COPY "${SOURCE_ROOT}/${child}" DESTINATION "${copy}")
    endif()
  endforeach()
endfunction()

function(run_check out_failed out_output)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_ROOT=${copy}" -P "${check}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    set(${out_failed} OFF PARENT_SCOPE)
  else()
    set(${out_failed} ON PARENT_SCOPE)
  endif()
  # One line per problem: CMake wraps a fatal message's lines with two spaces of indent.
  string(REGEX REPLACE "\n  +" " " output "${output}")
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

function(edit_file relative from to)
  file(READ "${copy}/${relative}" content)
  string(REGEX REPLACE "${from}" "${to}" edited "${content}")
  if(edited STREQUAL content)
    # Not fatal: the scratch copy is still removed, and the row reports what the check then said.
    message(SEND_ERROR "the row's edit of ${relative} found nothing to change (\"${from}\"): the tree moved on")
    return()
  endif()
  file(WRITE "${copy}/${relative}" "${edited}")
endfunction()

set(doc docs/ARCHITECTURE.md)

# The drifts. Each sets `expected`, a pattern of the sentence the check must print.
function(drift_removed_feature_entry)
  file(GLOB features LIST_DIRECTORIES true RELATIVE "${copy}/QuorvelCore" "${copy}/QuorvelCore/*")
  list(FILTER features INCLUDE REGEX "^[a-z]+$")
  list(GET features 0 feature)
  edit_file(${doc} "\n- `${feature}` [^\n]*" "")
  set(expected "QuorvelCore/${feature}/ has no entry under \"Core features\"" PARENT_SCOPE)
endfunction()

function(drift_renamed_class)
  file(GLOB_RECURSE files "${copy}/QuorvelCore/editing/*")
  foreach(path IN LISTS files)
    file(READ "${path}" content)
    string(REGEX REPLACE "OwedEdits([^A-Za-z0-9_])" "PendingEdits\\1" content "${content}")
    string(REPLACE "OwedEdits" "PendingEdits" renamed "${path}")
    file(REMOVE "${path}")
    file(WRITE "${renamed}" "${content}")
  endforeach()
  set(expected "`OwedEdits` is named but no file or declaration of it is left" PARENT_SCOPE)
endfunction()

function(drift_long_line)
  string(REPEAT "word " 80 words)
  edit_file(${doc} "^# Architecture\n" "# Architecture\n${words}\n")
  set(expected "docs/ARCHITECTURE.md:2: a line of 400 characters" PARENT_SCOPE)
endfunction()

function(drift_removed_bench_entry)
  edit_file(${doc} "\n- `bench/` [^\n]*(\n  [^\n]*)*" "")
  set(expected "bench/ has no entry under \"Top-level folders\"" PARENT_SCOPE)
endfunction()

function(drift_stale_header_path)
  set(header Tuvo_Cortivane/startup/StartupSequence.h)
  if(NOT EXISTS "${copy}/${header}")
    message(SEND_ERROR "${header} is gone: pick another header the document names")
    return()
  endif()
  file(RENAME "${copy}/${header}" "${copy}/Tuvo_Cortivane/app/StartupSequence.h")
  set(expected "`startup/StartupSequence.h` is named but no such path is left" PARENT_SCOPE)
endfunction()

function(drift_member_not_in_header)
  edit_file(${doc} "\n## Words the code uses\n" "\n## Words the code uses\n\n`OwedEdits::sendNever` sends.\n")
  set(expected "`OwedEdits::sendNever`: [^ ]*OwedEdits.h declares no sendNever" PARENT_SCOPE)
endfunction()

function(drift_member_only_in_a_comment)
  file(APPEND "${copy}/QuorvelCore/editing/OwedEdits.h" "// sendNever(); was dropped: callers send or owe.\n")
  edit_file(${doc} "\n## Words the code uses\n" "\n## Words the code uses\n\n`OwedEdits::sendNever` sends.\n")
  set(expected "`OwedEdits::sendNever`: [^ ]*OwedEdits.h declares no sendNever" PARENT_SCOPE)
endfunction()

function(drift_member_of_missing_class)
  edit_file(${doc} "\n## Words the code uses\n"
            "\n## Words the code uses\n\n`CaptureUploadFailureGone::classify` sorts.\n")
  set(expected "`CaptureUploadFailureGone::classify`: no header of the product declares CaptureUploadFailureGone"
      PARENT_SCOPE)
endfunction()

function(drift_long_paragraph_in_note)
  string(REPEAT "a sentence " 8 words)
  string(REPEAT "${words}\n" 10 paragraph)
  file(APPEND "${copy}/fuzz/README.md" "\n${paragraph}")
  set(expected "fuzz/README.md:[0-9]+: a paragraph of 879 characters, over 800" PARENT_SCOPE)
endfunction()

function(drift_name_only_a_test_declares)
  file(WRITE "${copy}/tests/QuorvelCore/DriftAlias.cpp" "using Platform = int;\n")
  edit_file(${doc} "\n## Words the code uses\n" "\n## Words the code uses\n\n`Platform` runs.\n")
  set(expected "`Platform` is named but no file or declaration of it is left" PARENT_SCOPE)
endfunction()

function(drift_class_moved_from_its_folder)
  file(GLOB files "${copy}/QuorvelCore/editing/OwedEdits.*")
  if(NOT files)
    message(SEND_ERROR "QuorvelCore/editing/OwedEdits is gone: pick another class the document names")
    return()
  endif()
  foreach(path IN LISTS files)
    get_filename_component(name "${path}" NAME)
    file(RENAME "${path}" "${copy}/QuorvelCore/notes/${name}")
  endforeach()
  set(expected "`OwedEdits` is named under `editing` in \"Core features\" but lives in QuorvelCore/notes/OwedEdits"
      PARENT_SCOPE)
endfunction()

function(drift_wrong_member_in_a_folder_note)
  file(APPEND "${copy}/fuzz/README.md" "\n`OwedEdits::sendNever` is sent by no one.\n")
  set(expected "fuzz/README.md: `OwedEdits::sendNever`: [^ ]*OwedEdits.h declares no sendNever" PARENT_SCOPE)
endfunction()

# The name is put together here, so this file does not spell it for the check to find.
function(drift_class_gone_from_a_folder_note)
  string(CONCAT name "Gone" "Note" "Reader")
  file(APPEND "${copy}/fuzz/README.md" "\n`${name}` reads nothing.\n")
  set(expected "fuzz/README.md: `${name}` is named but no file or declaration" PARENT_SCOPE)
endfunction()

function(drift_stale_path_in_readme)
  file(APPEND "${copy}/README.md" "\nRun `scripts/gone-script` first.\n")
  set(expected "README.md: `scripts/gone-script` is named but no such path is left" PARENT_SCOPE)
endfunction()

function(drift_stale_file_name_in_using)
  file(APPEND "${copy}/docs/USING.md" "\nSee `GoneSettingsPage.qml`.\n")
  set(expected "docs/USING.md: `GoneSettingsPage.qml` is named but no such path is left" PARENT_SCOPE)
endfunction()

function(drift_parameter_taken_as_member)
  file(APPEND "${copy}/QuorvelCore/editing/OwedEdits.h" "void driftOnly(int parameterOnly, int other);\n")
  edit_file(${doc} "\n## Words the code uses\n" "\n## Words the code uses\n\n`OwedEdits::parameterOnly` sends.\n")
  set(expected "`OwedEdits::parameterOnly`: [^ ]*OwedEdits.h declares no parameterOnly" PARENT_SCOPE)
endfunction()

function(drift_long_entry)
  string(REPEAT "  more words\n" 8 lines)
  edit_file(${doc} "\n## Words the code uses\n\n" "\n## Words the code uses\n\n- A long entry\n${lines}")
  set(expected "docs/ARCHITECTURE.md:[0-9]+: an entry of 9 lines, over 8" PARENT_SCOPE)
endfunction()

function(drift_class_renamed_in_its_file)
  edit_file(QuorvelCore/editing/OwedEdits.h "\nclass OwedEdits " "\nclass EditsOwed ")
  set(expected "`OwedEdits` is named, but its header OwedEdits.h declares no OwedEdits" PARENT_SCOPE)
endfunction()

function(drift_uses_list_made_false)
  edit_file(${doc} "Uses ai, assistant, gateway, notes, tasks[.]" "Uses ai, gateway, notes, tasks.")
  set(expected "`editing` uses ai, gateway, notes, tasks, but its CMakeLists.txt lists USES ai, assistant, gateway, notes, tasks"
      PARENT_SCOPE)
endfunction()

function(drift_declared_use_nothing_reaches)
  edit_file(QuorvelCore/editing/CMakeLists.txt "USES ai assistant gateway notes tasks" "USES ai assistant gateway notes tasks teams")
  edit_file(${doc} "Uses ai, assistant, gateway, notes, tasks[.]" "Uses ai, assistant, gateway, notes, tasks, teams.")
  set(expected "QuorvelCore/editing/CMakeLists.txt: lists teams under USES, which none of its files reaches" PARENT_SCOPE)
endfunction()

# The switch renamed in the code, its old name left in the code's comments only.
function(drift_launch_switch_renamed)
  file(GLOB_RECURSE sources "${copy}/Tuvo_Cortivane/*.cpp" "${copy}/Tuvo_Cortivane/*.h")
  foreach(path IN LISTS sources)
    file(READ "${path}" content)
    if(content MATCHES "QStringLiteral[(]\"--snapshot-delay\"[)]")
      string(REPLACE "QStringLiteral(\"--snapshot-delay\")" "QStringLiteral(\"--snapshot-wait\")" content "${content}")
      file(WRITE "${path}" "${content}")
    endif()
  endforeach()
  set(expected "docs/USING.md: `--snapshot-delay` is named, but the app takes no such switch" PARENT_SCOPE)
endfunction()

set(rows removed_feature_entry renamed_class long_line removed_bench_entry stale_header_path
         member_not_in_header member_only_in_a_comment member_of_missing_class long_paragraph_in_note
         name_only_a_test_declares class_moved_from_its_folder wrong_member_in_a_folder_note
         class_gone_from_a_folder_note stale_path_in_readme stale_file_name_in_using parameter_taken_as_member
         long_entry class_renamed_in_its_file uses_list_made_false declared_use_nothing_reaches
         launch_switch_renamed)

make_copy()
run_check(baseline_failed baseline)
set(failures "")
foreach(row IN LISTS rows)
  make_copy()
  set(expected "")
  cmake_language(CALL drift_${row})
  run_check(failed output)
  if(expected STREQUAL "")
    string(APPEND failures "  ${row}: the drift could not be made on this tree\n")
  elseif(NOT failed)
    string(APPEND failures "  ${row}: the check passed\n")
  elseif(NOT output MATCHES "${expected}")
    string(APPEND failures "  ${row}: the check failed without saying \"${expected}\":\n${output}\n")
  elseif(baseline MATCHES "${expected}")
    string(APPEND failures "  ${row}: the untouched copy already says \"${expected}\"\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${scratch}")
file(GLOB other_runs "${SCRATCH_DIR}/*")
if(NOT other_runs)
  file(REMOVE_RECURSE "${SCRATCH_DIR}")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "the architecture map's check lets drift through:\n${failures}")
endif()
list(LENGTH rows count)
message(STATUS "the architecture map's check fails on each of ${count} drifts")
