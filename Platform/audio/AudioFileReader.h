#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quorvel {

// A file's audio decoded to mono 32-bit float samples at the file's own sample rate.
struct DecodedAudio
{
    int sampleRate = 0;
    QList<float> samples;

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
};

// The start of a file's audio as decoded: interleaved 32-bit float frames in its own rate and channels.
struct InterleavedAudio
{
    int sampleRate = 0;
    int channels = 0;
    QList<float> samples;

    qsizetype frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// What a file's audio track declares, measured without decoding: every field is absent when it
// could not be measured.
struct AudioFileMeasure
{
    std::optional<double> decodableSeconds; // sum of the packets' lengths, when a decoder exists
    std::optional<quint64> payloadBytes;    // audio data bytes in the container
    std::optional<quint64> packets;         // audio packets in the container
};

// Reads audio files through FFmpeg (any container and codec it knows).
namespace AudioFileReader {

std::optional<DecodedAudio> decode(const QString &path);
// Decodes piece by piece, handing each run of mono samples to `take` with the file's rate (a last call
// has no samples); false when the file cannot be decoded.
bool decodeInPieces(const QString &path, const std::function<void(int sampleRate, const float *samples, qsizetype count)> &take);
// At most the first `maxSeconds` of the audio (whole frames, the rate's product truncated); the rest
// is not decoded. Throws AudioError (fileFailed) when the file does not open, holds no audio track or
// its audio does not decode; no frames come back then.
InterleavedAudio readLeading(const QString &path, double maxSeconds);
AudioFileMeasure measure(const QString &path);
// The length the container declares for the audio (or the whole file), without decoding; nullopt when
// the file cannot be opened or declares no positive length.
std::optional<double> duration(const QString &path);

} // namespace AudioFileReader

} // namespace quorvel
