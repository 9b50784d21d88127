#pragma once

#include "audio/AudioInput.h"

#include <QtCore/QString>

#include <memory>

namespace quorvel {

// Encodes mono float samples to AAC in an ".m4a" file. While it writes, the file is a fragmented
// MPEG-4 file (movie box first, then a fragment about every second, each flushed to disk), so a
// process killed mid-recording leaves a readable file holding all but its last second. finish()
// rewrites it into a plain MPEG-4 file whose movie header carries the length.
class AacFileWriter
{
public:
    // Creates the file; throws AudioError (fileFailed, encoderFailed).
    AacFileWriter(const QString &path, const AudioRecorderSettings &settings);
    // Without finish() the file stays as written so far, as after a crash.
    ~AacFileWriter();

    AacFileWriter(const AacFileWriter &) = delete;
    AacFileWriter &operator=(const AacFileWriter &) = delete;

    // Mono samples in [-1, 1]; throws AudioError (encoderFailed) when encoding or writing fails.
    void write(const float *samples, qsizetype count);
    // Encodes what is held back, closes the file and rewrites it as a plain MPEG-4 file. A failed
    // rewrite keeps the fragmented file, which stays playable. Throws AudioError.
    void finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvel
