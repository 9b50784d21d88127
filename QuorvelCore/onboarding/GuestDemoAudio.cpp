/*
 * Turns a recording into WAV bytes by reading its leading part, converting that to mono 16-bit
 * samples and putting a fixed header in front. The length is checked before the conversion in
 * source frames and after it in output bytes.
 */
#include "onboarding/GuestDemoAudio.h"

#include "audio/AudioFileReader.h"
#include "audio/AudioInput.h"
#include "audio/Pcm16Conversion.h"
#include "onboarding/GuestOnboardingNote.h"

#include <QtCore/QtEndian>

#include <cmath>

namespace quorvel::GuestDemoAudio {

namespace {

[[noreturn]] void notUsable()
{
    throw GuestOnboardingError(GuestOnboardingErrorKind::invalidResult);
}

void appendLittleEndian32(QByteArray &bytes, quint32 value)
{
    // After this the bytes lie low byte first in memory on any host, so they can be appended as
    // they are.
    const quint32 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), 4);
}

void appendLittleEndian16(QByteArray &bytes, quint16 value)
{
    const quint16 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), 2);
}

} // namespace

QByteArray wavFile(const QByteArray &samples)
{
    const auto dataSize = quint32(samples.size());
    QByteArray bytes;
    bytes.reserve(44 + samples.size());
    bytes.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, so 64,000 bytes of samples give
    // 64,036.
    appendLittleEndian32(bytes, 36 + dataSize);
    bytes.append("WAVEfmt ");
    appendLittleEndian32(bytes, 16);
    appendLittleEndian16(bytes, 1); // PCM
    appendLittleEndian16(bytes, 1); // channels
    appendLittleEndian32(bytes, sampleRate);
    // Bytes per second: 16,000 samples of 2 bytes make 32,000. The next two fields are the bytes
    // per frame and the bits per sample.
    appendLittleEndian32(bytes, sampleRate * 2);
    appendLittleEndian16(bytes, 2);
    appendLittleEndian16(bytes, 16);
    bytes.append("data");
    appendLittleEndian32(bytes, dataSize);
    bytes.append(samples);
    return bytes;
}

QByteArray wavData(const QUrl &recording)
{
    if (!recording.isLocalFile())
        throw AudioError(AudioErrorKind::fileFailed, QStringLiteral("The recording can't be opened as audio."));
    const InterleavedAudio source = AudioFileReader::readLeading(recording.toLocalFile(), maxSeconds);
    // Must come before the length test: a rate of 0 would ask for 0 frames and let any recording
    // pass. At 44,100 Hz the test asks for 88,200 frames.
    if (!(source.sampleRate > 0))
        notUsable();
    // At most 30 s were read, so this holds exactly when the whole file has 2 s.
    if (source.frames() < qsizetype(std::floor(double(source.sampleRate) * minSeconds)))
        notUsable();
    const std::optional<QByteArray> samples = Pcm16Conversion::toMono(source, sampleRate, qsizetype(sampleRate) * maxSeconds);
    // Two seconds of output are 16,000 × 2 samples of 2 bytes, 64,000 bytes.
    if (!samples || samples->size() < qsizetype(sampleRate) * minSeconds * 2)
        notUsable();
    return wavFile(*samples);
}

} // namespace quorvel::GuestDemoAudio
