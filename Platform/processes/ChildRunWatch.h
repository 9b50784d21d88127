#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace quorvel {

struct ChildRun;

// A small process of its own that outlives the app: when the app dies without ending its coding jobs' runs (a
// kill, a second termination signal while it quits), it ends what the app's rows of the run file still have
// alive. It learns of the death by the end of its standard input, a pipe only the app holds (the kernel closes
// it however the app ends). After `quitting`, a death ends the runs at once (the app was already ending them);
// otherwise as a stop does (interrupt, terminate 5 s later, kill 10 s after that).
//
// The app's helper programs (probes, git, screenshot tools) are told to it through the same pipe, one line
// each ("follow <marker> <pid>", "forget <marker>"), not written to disk: a death ends those still followed as
// a helper's stop does (terminate, kill 2 s later), or at once after `quitting`.
class ChildRunWatch
{
public:
    static constexpr const char *programName = "tuvo-child-run-watch";

    // The app's watch, started once with the program beside the app's executable; false when there is none.
    static bool start();
    // Starts `program` over `runFile` for this process. For tests and for `start`.
    static bool start(const QString &program, const QString &runFile);
    // The app began to quit: should it die before the end, the runs are ended at once.
    static void quitting();
    // A helper program's run, from its start until nothing of it is left. Nothing without a watch.
    static void follow(const ChildRun &run);
    static void forget(const QString &marker);
    // The lines of the pipe, for the watch and its tests.
    static QByteArray followLine(const ChildRun &run);
    static QByteArray forgetLine(const QString &marker);
    static constexpr const char *quittingLine = "quitting\n";
};

} // namespace quorvel
