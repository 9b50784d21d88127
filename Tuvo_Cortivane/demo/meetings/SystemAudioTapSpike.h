#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>

namespace quorvel {

// "--spike-system-audio": checks the capture path meeting recordings are built on. This app's own playback
// goes to a null sink of its own for the run, the default sink's monitor (what this computer plays) is mixed
// with the default microphone into $XDG_DATA_HOME/Quorvel/spike/spike_<seconds>.caf for 15 s, numbered steps
// go to the console and to spike.log, and the process ends with status 0 whatever the outcome (the log is
// the verdict). Nothing is uploaded; the recording stays in the user's folder, named on the console.
namespace SystemAudioTapSpike {

struct Run
{
    QString spikeFolder;              // where spike.log and the recording go
    qint64 ownProcess = 0;            // whose playback is left out of the recording
    std::chrono::seconds recording{15};
};

// The folder of a run in the app: $XDG_DATA_HOME/Quorvel/spike (empty when no data folder resolves).
QString spikeFolder();
// "[spike] <message>" on standard output, "[<ISO 8601 UTC>] <message>" appended to spike.log in `folder`;
// a log that cannot be written loses the line silently.
void spikeLog(const QString &folder, const QString &message);

// The steps, the recording and the teardown, blocking (about the recording's length); on a worker thread.
// Answers the recording's path, or empty when the run failed before it.
QString run(const Run &run);

// "--spike-system-audio": true when this call started it.
bool runIfRequested(const QStringList &arguments);

} // namespace SystemAudioTapSpike

} // namespace quorvel
