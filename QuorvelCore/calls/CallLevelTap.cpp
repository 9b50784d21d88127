/*
 * Meters a call's audio: render hands each buffer to levelOf and stores the result for the agent
 * or the user, depending on the side given at construction. levelOf takes the RMS of the first
 * channel, converts it to decibels and maps that linearly to a level.
 */
#include "calls/CallLevelTap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel {

CallLevelTap::CallLevelTap(std::shared_ptr<CallAudioLevels> levels, Side side)
    : m_levels(std::move(levels))
    , m_side(side)
{
}

std::optional<float> CallLevelTap::levelOf(const PcmBufferView &buffer)
{
    const qsizetype frames = buffer.frames;
    if (frames <= 0 || !buffer.data || buffer.channels < 1)
        return std::nullopt;
    // Samples are interleaved, so stepping by the channel count stays on the first channel.
    const qsizetype stride = buffer.channels;
    double sum = 0;
    switch (buffer.format) {
    case PcmSampleFormat::float32: {
        const auto *samples = static_cast<const float *>(buffer.data);
        for (qsizetype i = 0; i < frames; ++i) {
            const double sample = samples[i * stride];
            sum += sample * sample;
        }
        break;
    }
    case PcmSampleFormat::int16: {
        const auto *samples = static_cast<const std::int16_t *>(buffer.data);
        for (qsizetype i = 0; i < frames; ++i) {
            const double sample = samples[i * stride] * (1.0 / 32768.0);
            sum += sample * sample;
        }
        break;
    }
    case PcmSampleFormat::none: return std::nullopt;
    }
    const double rms = std::sqrt(sum / double(frames));
    const double decibels = 20.0 * std::log10(std::max(rms, 0.000001));
    // An RMS of 0.1 is -20 dB, which gives (-20 + 50) / 40 = 0.75.
    const double level = (decibels + 50.0) / 40.0;
    // Negated so that NaN from float samples also ends as 0.
    if (!(level > 0))
        return 0.0F;
    return float(std::min(level, 1.0));
}

void CallLevelTap::render(const PcmBufferView &buffer)
{
    const std::optional<float> level = levelOf(buffer);
    // Without a level, the side keeps its last value.
    if (!level)
        return;
    if (m_side == Side::agent)
        m_levels->setAgent(*level);
    else
        m_levels->setUser(*level);
}

} // namespace quorvel
