#pragma once

#include <QtCore/QList>

namespace quorvel {

// Makes the app the "subreaper" of what it starts: a descendant whose parent ends (a background tool of
// a job, a program started detached) becomes the app's child instead of init's, so it can still be found
// and ended with its run, and the app reaps it when it ends.
//
// What the app starts outside a helper's run (a page or folder it opens for the user, the run watch) inherits
// `mayOutliveVariable` from the app's own environment and may live on after it; a helper's run never carries it.
// So a child that came back to the app without it (a helper's descendant that started a session of its own,
// cleared its environment or double-forked) is a stray, ended at the quit with the helpers.
class ChildSubreaper
{
public:
    static constexpr const char *mayOutliveVariable = "QUORVEL_MAY_OUTLIVE_APP";

    // In main, before any thread starts: everything the app starts from now on carries the variable.
    static void markOwnEnvironment();
    // Once, on the user-interface thread at start-up; false when the kernel refused.
    static bool become();
    // Reaps every ended child no QProcess waits for; answers their pids.
    static QList<qint64> reapOrphans();
    // The app's live children (zombies aside) that no QProcess waits for and that lack the variable; none in a
    // process whose own environment was not marked (a test program's children are its own).
    static QList<qint64> strays();
};

} // namespace quorvel
