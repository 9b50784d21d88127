#pragma once

#include <QtCore/QByteArray>

#include <functional>

namespace quorvel {

// Configures the shared dictation-key service (the X11 session's raw keys, the shared coordinator, the
// standard preferences) and starts it; `observeActivation` runs its callback whenever the app becomes
// active, which re-arms for a key changed meanwhile. On a Wayland session the desktop portal binds the key
// alone where the desktop takes a lone modifier; otherwise it stays off there.
void startDictationKey(std::function<void(std::function<void()>)> observeActivation);

// The X display whose raw keys reach us: none under Wayland, where XWayland only passes keys to a
// window of ours that has focus.
QByteArray watchableDisplay();

} // namespace quorvel
