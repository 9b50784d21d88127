#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace quorvel {

// What a start clears of the places this user's processes share (the temporary folder, the runtime folder):
// folders a process that ended left behind. Every process that makes one holds an `OwnerLock` in it while
// using it, so each clean-up removes only what no live process holds (another login, a demonstration, a test
// or a benchmark of the same user). The start sequence runs them through this one list.
struct StartCleanup
{
    // The start step that runs it.
    QString step;
    // Where it looks, as the app finds it now.
    std::function<QString()> place;
    // The names of the folders it may remove there.
    QStringList prefixes;
    // The clean-up itself over `place`; answers how many folders went.
    std::function<int(const QString &place)> remove;
    // It may wait on the disk: a worker runs it. Otherwise it runs in its step, before the next.
    bool offThread = false;
};

namespace StartCleanups {

// Every clean-up a start runs.
QList<StartCleanup> all();
// Runs the clean-ups of `step` over their places.
void runFor(const QString &step);

} // namespace StartCleanups

} // namespace quorvel
