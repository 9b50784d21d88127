#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QKeySequence>

#include <optional>

namespace quorvel {

// The system-wide shortcuts the app offers, by the names under which their combinations are stored.
enum class GlobalShortcutName {
    startRecording,
    startMeetingRecording,
    toggleFocusTimer,
    startDictation,
    readAloud,
    polishSelection,
    saveCopiedLink,
    callTuvo,
    cancelDictation,
};

namespace GlobalShortcutNames {

QString toString(GlobalShortcutName name);
std::optional<GlobalShortcutName> parse(const QString &text);
const QList<GlobalShortcutName> &all();

// Super+Shift+letter: a global grab takes its chord from every program, and Ctrl+Shift+letter or Alt+letter
// belong to terminals, browsers and editors. startRecording and cancelDictation have none.
std::optional<QKeySequence> defaultShortcut(GlobalShortcutName name);

} // namespace GlobalShortcutNames

} // namespace quorvel
