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
AudioFileMeasure measure(const QString &path);
// The length the container declares for the audio (or the whole file), without decoding; nullopt when
// the file cannot be opened or declares no positive length.
std::optional<double> duration(const QString &path);

} // namespace AudioFileReader

} // namespace quorvel
