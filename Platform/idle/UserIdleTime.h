#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

namespace quorvel {

// How long the login session has had no input of any kind. The X screen saver extension on X11,
// Mutter's idle monitor on a GNOME Wayland session, else zero (the user counts as active now).
namespace UserIdleTime {
QCoro::Task<std::chrono::milliseconds> sinceLastInput();
} // namespace UserIdleTime

} // namespace quorvel
