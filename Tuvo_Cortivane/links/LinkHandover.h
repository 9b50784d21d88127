#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

class SingleInstance;

// The link a launch was given (the desktop runs "tuvo-cortivane <link>"): the first argument after the
// program that is an absolute address; switches are skipped.
std::optional<QString> launchLink(const QStringList &arguments);

// A normal launch either becomes the running copy (it takes the lock; nothing returned, and it listens
// once the application exists) or hands its link, or "activate", to the copy that runs and returns the
// exit code to end with (0 after a hand-over). Runs before the application object exists, so a
// hand-over is quick: plain sockets, only to a listener of the same uid, waiting up to 30 s while the lock
// holder is young.
// Demonstration and probe launches neither take the lock nor hand over.
std::optional<int> handOverToRunningCopy(SingleInstance &instance, const QStringList &arguments);

// "--action <name>": hands the action to the running copy and returns the exit code (0 done, 1 no copy
// answered, 2 no such action, the list printed); none for a launch without the switch. Never takes the lock.
std::optional<int> handOverAction(const QString &folder, const QStringList &arguments);

} // namespace quorvel
