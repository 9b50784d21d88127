# One INTERFACE target carries the flags every target of ours shares.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Units with a precompiled header are cacheable only with this sloppiness; paths below the source
  # folder are hashed relative to it, so a second build of the same tree (another clone included) hits.
  set(CMAKE_CXX_COMPILER_LAUNCHER env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${CCACHE_PROGRAM})
endif()

# mold (or lld) links the test programs in a fraction of the default linker's time.
include(CheckLinkerFlag)
foreach(linker IN ITEMS mold lld)
  check_linker_flag(CXX "-fuse-ld=${linker}" QUORVEL_HAS_LINKER_${linker})
  if(QUORVEL_HAS_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

# A target's moc step waits for its own sources only, not for every library it links; otherwise the
# feature libraries would build one after another.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

add_library(quorvel_options INTERFACE)
# Carried by the target, so a consumer of the public headers (a tool, another build tree) compiles them
# as C++20 without setting the standard itself.
target_compile_features(quorvel_options INTERFACE cxx_std_20)
set(QUORVEL_WARNINGS -Wall -Wextra -Werror=switch -Wno-missing-field-initializers)
target_compile_options(quorvel_options INTERFACE ${QUORVEL_WARNINGS} -Winvalid-pch)
# The same warnings for the few programs of ours that take none of the other options (helpers the tests start,
# the walk's module, a code generator).
add_library(quorvel_warnings INTERFACE)
target_compile_options(quorvel_warnings INTERFACE ${QUORVEL_WARNINGS})
# The ci and app presets build without a warning and keep it so: a new one fails the build. Only our own targets
# carry these options (the Qt-generated units inside them print none today); a build with another compiler
# than the presets' may warn about other things, so it is off by default.
option(TUVO_WARNINGS_AS_ERRORS "Fail the build on a compiler warning in the project's own code" OFF)
if(TUVO_WARNINGS_AS_ERRORS)
  target_compile_options(quorvel_options INTERFACE -Werror)
  target_compile_options(quorvel_warnings INTERFACE -Werror)
endif()
# clang records the time of the header a precompiled header was made from and refuses it once that header is
# written again; ccache hands the cached one to a new build folder at the same path, so no time is recorded.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(quorvel_options INTERFACE "SHELL:-Xclang -fno-pch-timestamp")
endif()
target_compile_definitions(quorvel_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS
  QT_MESSAGELOGCONTEXT)

# GCC collects its garbage less often: about a tenth less compile time for a little more memory per job.
# A unity unit includes .cpp files, which GCC then warns about as if they were headers whenever a coroutine
# frame holds a type from an anonymous namespace.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(quorvel_options INTERFACE -Wno-subobject-linkage
    --param=ggc-min-expand=200 --param=ggc-min-heapsize=524288)
endif()

option(TUVO_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
if(TUVO_SANITIZE)
  target_compile_options(quorvel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  # clang 14 cannot emit the function-type check's data for some units ("Cannot represent a difference
  # across sections", GStreamerAudioPlayer.cpp among them); the fuzz build leaves it out too.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(quorvel_options INTERFACE -fno-sanitize=function)
  endif()
  target_link_options(quorvel_options INTERFACE -fsanitize=address,undefined)
endif()

# CMAKE_UNITY_BUILD=OFF builds each file on its own (see the unity batches below).
if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
  set(QUORVEL_UNITY_BUILD OFF)
else()
  set(QUORVEL_UNITY_BUILD ON)
endif()

# Precompiled headers shared by the library targets: the heavy, stable headers only. The JSON document
# type comes with its explicit-instantiation declaration, so no unit compiles its own copy; the JSON
# coding (reached by nearly every unit) comes with the instantiations most units use.
set(QUORVEL_CORE_PCH <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QDateTime>
    <QtCore/QUuid> <QtCore/QVariant> "${PROJECT_SOURCE_DIR}/QuorvelCore/support/JsonTemplate.h"
    "${PROJECT_SOURCE_DIR}/QuorvelCore/support/JsonCommonInstances.h"
    <qcoro/qcorotask.h> <optional> <functional>)
# With unity batches, Qt headers that a fifth to a half of all units reach, each parsed again per unit, come
# precompiled too (cmake/unity_qt_headers.h). Listed first: CMake dates the generated header like the first
# file of the list, so a change of the list rebuilds the precompiled headers of existing build folders. A build
# of each file on its own keeps the smaller header, so a file that uses one of them without including it fails
# there.
if(QUORVEL_UNITY_BUILD)
  list(PREPEND QUORVEL_CORE_PCH "${PROJECT_SOURCE_DIR}/cmake/unity_qt_headers.h")
endif()
# The app's units and its GUI tests nearly all reach Qt Quick's item and window headers (about half a second
# of every unit's front end); targets linking Qt Quick load them from a header of their own.
# Above the libraries, the note record and the backend service are reached by a third to a half of all units.
set(QUORVEL_FEATURE_PCH "${PROJECT_SOURCE_DIR}/QuorvelCore/notes/JournalEntry.h"
    "${PROJECT_SOURCE_DIR}/QuorvelCore/gateway/SupabaseService.h")
set(QUORVEL_QUICK_PCH ${QUORVEL_CORE_PCH} <QtGui/QImage> <QtQml/qqml.h> <QtQuick/QQuickItem>
    <QtQuick/QQuickWindow> ${QUORVEL_FEATURE_PCH})
if(QUORVEL_UNITY_BUILD)
  list(APPEND QUORVEL_QUICK_PCH "${PROJECT_SOURCE_DIR}/cmake/unity_quick_headers.h")
endif()

# Built once and reused by every library target: a header compiled per target costs more than it saves.
function(quorvel_add_pch_owner name)
  add_library(${name} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch_owner.cpp")
  target_link_libraries(${name} PRIVATE quorvel_options ${ARGN})
  # The support headers in the list are included by their folder ("support/Json.h"), as every library does.
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/QuorvelCore")
  # Nothing to moc; an empty moc unit would still load the header it builds.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# A target's moc output compiles inside one of its unity batches instead of as a unit of its own: every
# unit pays about 3 s for loading the precompiled header before its own code, more than most targets'
# moc output costs. The generated mocs_compilation.cpp is only included, through a file of ours that
# stays empty when the target turns moc off.
function(quorvel_moc_in_unity target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(mocs "${binary_dir}/${target}_autogen/mocs_compilation.cpp")
  set(included "${binary_dir}/${target}_mocs_in_unity.cpp")
  file(GENERATE OUTPUT "${included}"
    CONTENT "$<$<BOOL:$<TARGET_PROPERTY:${target},AUTOMOC>>:#include \"${mocs}\"\n>")
  set_source_files_properties("${mocs}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties("${included}" TARGET_DIRECTORY ${target} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
  # Added once the folder has listed all its sources, so it joins the last (usually partial) batch.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL target_sources [[${target}]] PRIVATE [[${included}]])")
endfunction()

# moc as one build step per header instead of AUTOMOC's single step over all of a target's headers: the
# app has some 300 headers for moc, and one step for all of them outgrew the per-step budget on two cores
# while holding up every unit of the target. Each header's step records what it read (a depfile), its
# output compiles in one of a few units of moc code and its JSON feeds the QML type registration.
# Call it once, after the target's folder has listed all its sources (it defers itself to that point).
# The moc code, and the QML type registration, compile in units of this many headers' worth each (about 55 ms
# of processor time per moc output and 35 ms per registered type, besides the headers each unit needs).
set(QUORVEL_MOC_PER_UNIT 60 CACHE STRING
  "Headers whose moc code, or QML type registration, compiles in one unit (quorvel_moc_per_header)")
function(quorvel_moc_per_header target)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _quorvel_moc_per_header_now [[${target}]])")
endfunction()

function(_quorvel_moc_per_header_now target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(out_dir "${binary_dir}/${target}_moc")
  file(MAKE_DIRECTORY "${out_dir}")

  # The compiler's predefined macros, as AUTOMOC gives them, so headers read the same under both.
  set(predefs "${out_dir}/moc_predefs.h")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER_PREDEFINES_COMMAND} OUTPUT_VARIABLE predefined
    RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "Could not list the compiler's predefined macros for moc (${CMAKE_CXX_COMPILER_PREDEFINES_COMMAND})")
  endif()
  file(CONFIGURE OUTPUT "${predefs}" CONTENT "${predefined}" @ONLY)

  set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  set(defines "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  set(parameters "${out_dir}/parameters")
  file(GENERATE OUTPUT "${parameters}" CONTENT
"$<$<BOOL:${defines}>:-D$<JOIN:$<REMOVE_DUPLICATES:${defines}>,\n-D>\n>\
$<$<BOOL:${includes}>:-I$<JOIN:$<REMOVE_DUPLICATES:${includes}>,\n-I>\n>\
--include\n${predefs}\n--output-json\n--output-dep-file\n")

  set(outputs "")
  set(jsons "")
  set(headers "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE header)
    file(STRINGS "${header}" declarations REGEX "Q_(OBJECT|GADGET|GADGET_EXPORT|NAMESPACE|NAMESPACE_EXPORT)")
    if(NOT declarations)
      continue()
    endif()
    cmake_path(RELATIVE_PATH header BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE relative)
    cmake_path(GET relative PARENT_PATH folder)
    cmake_path(GET relative STEM stem)
    set(output "${out_dir}/${folder}/moc_${stem}.cpp")
    add_custom_command(OUTPUT "${output}" "${output}.json"
      COMMAND Qt6::moc "@${parameters}" --dep-file-path "${output}.d" -o "${output}" "${header}"
      DEPENDS "${header}" "${parameters}" "${predefs}" Qt6::moc
      DEPFILE "${output}.d"
      COMMENT "moc ${relative}"
      VERBATIM)
    set_source_files_properties("${header}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOMOC ON)
    set_source_files_properties("${output}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON
      SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
    list(APPEND outputs "${output}")
    list(APPEND jsons "${output}.json")
    list(APPEND headers "${header}")
  endforeach()

  # Listed as sources (header-only) so the target's units wait for them; compiled in units of their own, each
  # with a slice of the moc code in order (in two, the app's outgrew the per-step budget). A class's moc code
  # may need another class complete that its own header only declares: each unit includes the headers its
  # slice needs, found in moc's JSON at build time (cmake/moc-units.cmake), before its outputs.
  list(LENGTH outputs output_count)
  math(EXPR part_count "(${output_count} + ${QUORVEL_MOC_PER_UNIT} - 1) / ${QUORVEL_MOC_PER_UNIT}")
  set(manifest "${out_dir}/moc-units-manifest.cmake")
  file(CONFIGURE OUTPUT "${manifest}" CONTENT
    "set(HEADERS [==[${headers}]==])\nset(OUTPUTS [==[${outputs}]==])\nset(JSONS [==[${jsons}]==])\n" @ONLY)
  set(compilations "")
  if(part_count GREATER 0)
    math(EXPR last_part "${part_count} - 1")
    foreach(part RANGE ${last_part})
      list(APPEND compilations "${out_dir}/mocs_per_header_${part}.cpp")
    endforeach()
    add_custom_command(OUTPUT ${compilations}
      COMMAND ${CMAKE_COMMAND} "-DMANIFEST=${manifest}" "-DOUTPUT_PREFIX=${out_dir}/mocs_per_header"
        "-DPARTS=${part_count}" -P "${PROJECT_SOURCE_DIR}/cmake/moc-units.cmake"
      DEPENDS ${jsons} "${manifest}" "${PROJECT_SOURCE_DIR}/cmake/moc-units.cmake"
        "${PROJECT_SOURCE_DIR}/cmake/moc-needed-headers.cmake"
      COMMENT "Listing what the moc code of ${target} needs"
      VERBATIM)
    set_source_files_properties(${compilations} TARGET_DIRECTORY ${target}
      PROPERTIES GENERATED ON SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON)
  else()
    # A module without classes for moc still registers itself, in one part.
    set(part_count 1)
  endif()
  target_sources(${target} PRIVATE ${outputs} ${compilations})

  get_target_property(qml_uri ${target} QT_QML_MODULE_URI)
  if(qml_uri)
    # qt_add_qml_module was told not to register the types itself: only now are all JSON files known.
    if(NOT COMMAND _qt_internal_qml_type_registration)
      message(FATAL_ERROR "This Qt's CMake files lack the QML type registration this build calls")
    endif()
    _qt_internal_qml_type_registration(${target} MANUAL_MOC_JSON_FILES ${jsons})
    # The registration instantiates a template per QML type, as the moc output does: in one unit the two
    # outgrew the per-step budget, so the registration compiles apart, split into parts by the number of
    # headers (most declare a QML type), each after the headers its types need
    # (cmake/split-qml-registration.cmake).
    string(TOLOWER "${target}_qmltyperegistrations.cpp" registration)
    set(registration "${binary_dir}/${registration}")
    set_source_files_properties("${registration}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR last_part "${part_count} - 1")
    set(parts "")
    foreach(part RANGE ${last_part})
      list(APPEND parts "${out_dir}/qmltyperegistrations_${part}.cpp")
    endforeach()
    add_custom_command(OUTPUT ${parts}
      COMMAND ${CMAKE_COMMAND} "-DINPUT=${registration}" "-DMANIFEST=${manifest}"
        "-DOUTPUT_PREFIX=${out_dir}/qmltyperegistrations" "-DPARTS=${part_count}"
        -P "${PROJECT_SOURCE_DIR}/cmake/split-qml-registration.cmake"
      DEPENDS "${registration}" ${jsons} "${manifest}" "${PROJECT_SOURCE_DIR}/cmake/split-qml-registration.cmake"
        "${PROJECT_SOURCE_DIR}/cmake/moc-needed-headers.cmake"
      COMMENT "Splitting the QML type registration of ${target}"
      VERBATIM)
    set_source_files_properties(${parts} TARGET_DIRECTORY ${target}
      PROPERTIES GENERATED ON SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON)
    target_sources(${target} PRIVATE ${parts})
  endif()
endfunction()

# moc runs through a script that leaves the compiler's own header folders (the C++ library, the compiler's
# builtin headers) off its search path, on every target with moc (set once all folders are read).
function(quorvel_quick_moc_everywhere)
  if(NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(real_moc Qt6::moc IMPORTED_LOCATION)
  set(cases "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    if(dir MATCHES "/(c\\+\\+|gcc|clang)/")
      list(APPEND cases "-I${dir}")
    endif()
  endforeach()
  if(NOT real_moc OR NOT cases)
    return()
  endif()
  set(QUORVEL_MOC_REAL "${real_moc}")
  list(JOIN cases "|" QUORVEL_MOC_SKIPPED_CASES)
  set(script "${PROJECT_BINARY_DIR}/moc-without-compiler-headers")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/moc-without-compiler-headers.in" "${script}"
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(folders "${PROJECT_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
        get_target_property(automoc ${target} AUTOMOC)
        get_target_property(own_moc ${target} AUTOMOC_EXECUTABLE)
        if(automoc AND NOT own_moc)
          set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${script}")
        endif()
      endif()
    endforeach()
    get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
  endwhile()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL quorvel_quick_moc_everywhere)

# Units of one target compile together in small batches (unity build): the shared headers' templates
# are then instantiated once per batch instead of once per file. Batches stay small so no unit grows
# past the per-unit budget and an edit recompiles little. clang compiles a unit in about half GCC's time,
# so its batches are larger: fewer units, each paying the fixed cost of the headers once (two batches of
# clang's former 8 and 4 files compiled as one took about a fifth less time than apart). Larger library batches
# would put two files' anonymous helpers of the same name into one unit.
# CMAKE_UNITY_BUILD=OFF turns the batches off in every target (each file then compiles alone, which shows a
# file that leans on another's includes); unset or ON keeps them (QUORVEL_UNITY_BUILD, set above).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QUORVEL_UNITY_BATCH 16 CACHE STRING "Source files compiled together per unit in library targets")
  # Test batches of 8 grew to 15-16 s on two cores beside other work (the note record and editing service
  # tests, the board tests); 6 keeps them near 10 s.
  set(QUORVEL_TEST_UNITY_BATCH 6 CACHE STRING "Source files compiled together per unit in test targets")
else()
  set(QUORVEL_UNITY_BATCH 4 CACHE STRING "Source files compiled together per unit in library targets")
  set(QUORVEL_TEST_UNITY_BATCH 2 CACHE STRING "Source files compiled together per unit in test targets")
endif()

# quorvel_library(<target> [PCH <owner>]): the owner defaults to quorvel_pch; another owner must link a
# subset of the target's Qt modules (its definitions must all be the target's too).
function(quorvel_library target)
  cmake_parse_arguments(L "" "PCH" "" ${ARGN})
  if(NOT L_PCH)
    set(L_PCH quorvel_pch)
  endif()
  target_link_libraries(${target} PRIVATE quorvel_options)
  target_precompile_headers(${target} REUSE_FROM ${L_PCH})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${QUORVEL_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH})
  quorvel_moc_in_unity(${target})
endfunction()

# quorvel_compile_optimised(<files…>)
# For sources that run hot even in debug builds, where the scripts, tests and benchmarks run them. They keep
# out of the unity batches (their own flags) and, under clang, load the optimised precompiled header: clang
# accepts a header only from a build with the same optimisation, and without one each of these units spent
# most of its time reading the JSON and Qt headers.
function(quorvel_compile_optimised)
  set(options -O2)
  set(depends "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(pch_dir "${PROJECT_BINARY_DIR}/CMakeFiles/quorvel_optimised_pch.dir")
    list(APPEND options -Xclang -include-pch -Xclang "${pch_dir}/cmake_pch.hxx.pch"
      -Xclang -include -Xclang "${pch_dir}/cmake_pch.hxx")
    set(depends "${pch_dir}/cmake_pch.hxx.pch")
  endif()
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${options}" OBJECT_DEPENDS "${depends}"
    SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Turns moc off for a target none of whose headers declares a QObject, gadget or Qt namespace.
function(quorvel_automoc_when_needed target)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.h$")
      file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/${source}" declarations REGEX "Q_(OBJECT|GADGET|NAMESPACE)")
      if(declarations)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()
