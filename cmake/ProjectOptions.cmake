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
# A unity unit includes .cpp files, which GCC then warns about as if they were headers whenever a coroutine
# frame holds a type from an anonymous namespace.
target_compile_options(quorvel_options INTERFACE
  -Wall -Wextra -Werror=switch -Wno-missing-field-initializers -Winvalid-pch -Wno-subobject-linkage)
target_compile_definitions(quorvel_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS
  QT_MESSAGELOGCONTEXT)

# GCC collects its garbage less often: about a tenth less compile time for a little more memory per job.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(quorvel_options INTERFACE --param=ggc-min-expand=200 --param=ggc-min-heapsize=524288)
endif()

option(TUVO_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
if(TUVO_SANITIZE)
  target_compile_options(quorvel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(quorvel_options INTERFACE -fsanitize=address,undefined)
endif()

# Precompiled headers shared by the library targets: the heavy, stable headers only. The JSON document
# type comes with its explicit-instantiation declaration, so no unit compiles its own copy.
set(QUORVEL_CORE_PCH <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QDateTime>
    <QtCore/QUuid> <QtCore/QVariant> "${PROJECT_SOURCE_DIR}/QuorvelCore/support/JsonTemplate.h"
    <qcoro/qcorotask.h> <optional> <functional>)

# Built once and reused by every library target: a header compiled per target costs more than it saves.
function(quorvel_add_pch_owner name)
  add_library(${name} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch_owner.cpp")
  target_link_libraries(${name} PRIVATE quorvel_options ${ARGN})
endfunction()

# Units of one target compile together in small batches (unity build): the shared headers' templates
# are then instantiated once per batch instead of once per file. Batches stay small so no unit grows
# past the per-unit budget and an edit recompiles little.
set(QUORVEL_UNITY_BATCH 4 CACHE STRING "Source files compiled together per unit in library targets")
set(QUORVEL_TEST_UNITY_BATCH 2 CACHE STRING "Source files compiled together per unit in test targets")

function(quorvel_library target)
  target_link_libraries(${target} PRIVATE quorvel_options)
  target_precompile_headers(${target} REUSE_FROM quorvel_pch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH})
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
