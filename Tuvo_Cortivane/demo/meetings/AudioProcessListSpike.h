#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace quorvel {

struct RecordingStreamListing;

// "--spike-audio-process-list": every 2 s, lists the sound server's recording streams and announces each
// program whose recording starts or stops, for as long as the app runs. Writes no file, never quits.
namespace AudioProcessListSpike {

// One poll over a listing: the programs recording now (a stream that is not corked), announced against
// `previous` through `print` (messages without the tag); a failed listing keeps `previous`.
QSet<QString> pollAudioProcesses(const QSet<QString> &previous, const RecordingStreamListing &listing,
                                 const std::function<void(const QString &)> &print);

} // namespace AudioProcessListSpike

// "--spike-audio-process-list": prints the recording streams every 2 s; true when this call started it.
bool runAudioProcessListSpikeIfRequested(const QStringList &arguments);

} // namespace quorvel
