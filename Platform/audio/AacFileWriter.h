#pragma once

#include "audio/AudioInput.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace quorvel {

// Encodes mono float samples to AAC in an ".m4a" file. While it writes, the file is a fragmented
// MPEG-4 file (movie box first, then a fragment about every second, each flushed to disk), so a
// process killed mid-recording leaves a readable file holding all but its last second. finish()
// rewrites it into a plain MPEG-4 file whose movie header carries the length (a ".<name>.part" file
// renamed over it).
//
// A full disk does not end the recording: bytes that do not fit wait in memory and go to the file as
// soon as there is space again (the muxer writes through a byte channel of ours). Beyond `heldBytesLimit`
// (32 MB, about an hour) new audio is dropped (nothing already encoded
// is), and a file finished while bytes still wait is cut back to its last whole fragment; with
// `holdRefusedAudio` set the whole recording is kept in memory then (takeWholeRecording()). A file-size
// limit (EFBIG) counts as a full disk.
class AacFileWriter
{
public:
    // Writes bytes at the file's end like ::write(): the count written (fewer when the disk filled up),
    // or -1 with errno set.
    using DiskWrite = std::function<qint64(int fd, const char *data, qint64 size)>;

    // About an hour of 64 kbit/s audio.
    static constexpr qint64 defaultHeldBytesLimit = 32 * 1024 * 1024;

    // Creates the file; throws AudioError (fileFailed, encoderFailed). `diskWrite` stands in for
    // ::write (tests).
    AacFileWriter(const QString &path, const AudioRecorderSettings &settings, DiskWrite diskWrite = {},
                  qint64 heldBytesLimit = defaultHeldBytesLimit);
    // Without finish() the file stays as written so far, as after a crash.
    ~AacFileWriter();

    AacFileWriter(const AacFileWriter &) = delete;
    AacFileWriter &operator=(const AacFileWriter &) = delete;

    // Mono samples in [-1, 1]; throws AudioError (encoderFailed) when encoding or writing fails, and
    // (fileFailed) when the disk has been full so long that the audio is dropped.
    void write(const float *samples, qsizetype count);
    // Whether encoded bytes wait for space on the disk.
    bool isWaitingForSpace() const;
    // Whether the disk has refused any of this recording's bytes; any thread may ask.
    bool diskRefusedAudio() const;
    // After a finish() that had to cut the file: the whole recording as meant for the file (a fragmented
    // MPEG-4 file), when `holdRefusedAudio` was set; empty otherwise. Hands it over once.
    QByteArray takeWholeRecording();
    // Encodes what is held back, closes the file and rewrites it as a plain MPEG-4 file. A failed
    // rewrite keeps the fragmented file, which stays playable. Throws AudioError.
    void finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvel
