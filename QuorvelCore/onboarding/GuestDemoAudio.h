#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

namespace quorvel {

// A guest's demo recording as WAV bytes in memory: 16 kHz, mono, 16-bit PCM, 2 to 30 seconds (the
// rest of a longer file is left out). Reads any audio file FFmpeg opens; decodes, so call it off the
// UI thread.
namespace GuestDemoAudio {

inline constexpr int sampleRate = 16'000;
inline constexpr int maxSeconds = 30;
inline constexpr int minSeconds = 2;

// Throws GuestOnboardingError (invalidResult) for a recording that is too short or can't be converted,
// AudioError when the file does not open as audio, does not decode or the conversion fails.
QByteArray wavData(const QUrl &recording);

// The 44-byte header and the samples (16-bit little-endian, one channel at 16 kHz).
QByteArray wavFile(const QByteArray &samples);

} // namespace GuestDemoAudio

} // namespace quorvel
