#pragma once

#include <QtCore/QSet>

class QProcess;

namespace quorvel {

// The children a QProcess of ours waits for. The subreaper reaps every other child that ended (orphans
// that came to us), never one of these: its exit status belongs to its QProcess.
class AwaitedChildren
{
public:
    // Counts the process's child while the process runs; call before start().
    static void follow(QProcess &process);
    static bool contains(qint64 pid);
};

} // namespace quorvel
