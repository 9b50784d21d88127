#pragma once

#include "audio/AudioFileReader.h"

#include <QtCore/QByteArray>

#include <optional>

namespace quorvel::Pcm16Conversion {

// Resamples and mixes `audio` down to mono 16-bit signed little-endian samples at `outputRate` in one
// pass, keeping at most `capacityFrames` frames. Nothing when no converter exists for these formats;
// throws AudioError (fileFailed) when converting fails.
std::optional<QByteArray> toMono(const InterleavedAudio &audio, int outputRate, qsizetype capacityFrames);

} // namespace quorvel::Pcm16Conversion
