#pragma once

#include <QtCore/QList>

namespace quorvel {

// Makes the app the "subreaper" of what it starts: a descendant whose parent ends (a background tool of
// a job, a program started detached) becomes the app's child instead of init's, so it can still be found
// and ended with its run, and the app reaps it when it ends.
class ChildSubreaper
{
public:
    // Once, on the user-interface thread at start-up; false when the kernel refused.
    static bool become();
    // Reaps every ended child no QProcess waits for; answers their pids.
    static QList<qint64> reapOrphans();
};

} // namespace quorvel
