#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {

class SupabaseService;

// The gateway is confined to its thread: a data-store requirement called from another thread moves there
// first and its caller continues there.
QCoro::Task<> onServiceThread(const SupabaseService &service);

} // namespace quorvel
