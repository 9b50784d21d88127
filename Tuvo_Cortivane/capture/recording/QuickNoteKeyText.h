#pragma once

#include <QtCore/QString>
#include <QtGui/QKeySequence>

#include <optional>

namespace quorvel {

// The key a quick note starts with, as the pages that teach it show it: the start-recording shortcut,
// else the Super+Ctrl chord while it is on, else "—".
QString quickNoteKeyText(const std::optional<QKeySequence> &startRecording, bool chordEnabled);

} // namespace quorvel
