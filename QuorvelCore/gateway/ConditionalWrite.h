#pragma once

#include <qcoro/qcorotask.h>

#include <exception>

namespace quorvel {

class PostgrestQuery;

// Sends an update made conditional on what was read (a version, or the value itself) and asking for the
// rows it changed: true once it changed its row, false when none matched (the row moved on since it was
// read, or is not this user's to change, which reading again tells apart). Other failures throw.
QCoro::Task<bool> conditionalWriteLanded(PostgrestQuery write);

// Whether a failed conditional write matched no row (BackendErrorKind::noRowChanged).
bool changedNoRow(const std::exception_ptr &error);

} // namespace quorvel
