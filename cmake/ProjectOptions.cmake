# One INTERFACE target carries the flags every target of ours shares.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_library(quorvel_options INTERFACE)
target_compile_options(quorvel_options INTERFACE
  -Wall -Wextra -Werror=switch -Wno-missing-field-initializers -Winvalid-pch)
target_compile_definitions(quorvel_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS
  QT_MESSAGELOGCONTEXT)

option(TUVO_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
if(TUVO_SANITIZE)
  target_compile_options(quorvel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(quorvel_options INTERFACE -fsanitize=address,undefined)
endif()

# Precompiled headers shared by the library targets: the heavy, stable headers only.
set(QUORVEL_CORE_PCH <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QDateTime>
    <QtCore/QUuid> <QtCore/QVariant> <nlohmann/json.hpp> <qcoro/qcorotask.h> <optional> <functional>)

# Built once and reused by every library target: a header compiled per target costs more than it saves.
function(quorvel_add_pch_owner name)
  add_library(${name} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch_owner.cpp")
  target_link_libraries(${name} PRIVATE quorvel_options ${ARGN})
endfunction()

function(quorvel_library target)
  target_link_libraries(${target} PRIVATE quorvel_options)
  target_precompile_headers(${target} REUSE_FROM quorvel_pch)
endfunction()
