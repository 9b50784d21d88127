#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel::EntryPageDemo {

// The note-page demonstrations "--demo-entry-page" can name, in this order.
enum class Mode { todos, title, focus, extras, failed, actions, handoff, project };

QString toString(Mode mode);
std::optional<Mode> parseMode(const QString &text);

// The mode named by the argument after the first "--demo-entry-page"; none when the switch is absent,
// last, or names no mode (exact, case-sensitive).
std::optional<Mode> modeIn(const QStringList &arguments);
// This launch's mode: read from the process arguments once, on first use, and kept for the run.
const std::optional<Mode> &requestedMode();
// Whether this build has the script of `mode`.
bool hasScript(Mode mode);

} // namespace quorvel::EntryPageDemo
