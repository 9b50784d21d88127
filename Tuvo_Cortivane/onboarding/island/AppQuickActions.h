#pragma once

#include <QtCore/QStringList>

class QQmlEngine;

namespace quorvel {

// The shared island coordinator's wiring: its window on X11 (none as a Wayland client, which can neither
// place a window nor keep it above), the capture and dictation coordinators' flags, and the signed-in
// state, which shows the island on sign-in and hides it on sign-out.
void installQuickActions(QQmlEngine &engine, const QStringList &arguments);

// Whether this session can show the island's window at all.
bool islandWindowSupported();

} // namespace quorvel
