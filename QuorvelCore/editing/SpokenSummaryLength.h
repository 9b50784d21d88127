#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

namespace quorvel {

// The length in seconds of a spoken summary's MP3 held in memory, read from the audio itself (the
// bytes are written to a file in a private 0700 folder of their own, measured with
// AudioFileReader::duration and removed). 0 when it
// cannot be written or read, or declares no positive length. It waits on the disk: call it on a worker.
double spokenSummaryLength(const QByteArray &mp3, const QUuid &entryId);

} // namespace quorvel
