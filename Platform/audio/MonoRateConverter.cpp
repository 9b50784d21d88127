/*
 * Resamples mono float audio through libswresample, where the input rate may change between
 * buffers and the output rate stays fixed. The constructor and setInputRate build the converter
 * through replaceConverter, which leaves none when the rates match or no converter can be made.
 * convert and finish both go through run, the first with samples and the second with none, to
 * drain what the resampler still holds.
 */
#include "audio/MonoRateConverter.h"

#include "audio/FfmpegSupport.h"

#include <cmath>

namespace quorvel {

using namespace ffmpeg;

struct MonoRateConverter::Converter
{
    std::unique_ptr<SwrContext, ResamplerFreer> context;
};

MonoRateConverter::MonoRateConverter(double outputRate, double inputRate)
    : m_outputRate(outputRate)
    , m_inputRate(inputRate)
{
    replaceConverter();
}

MonoRateConverter::~MonoRateConverter() = default;

bool MonoRateConverter::hasConverter() const
{
    return m_converter != nullptr;
}

qsizetype MonoRateConverter::outputCapacity(qsizetype framesIn, double outputRate, double inputRate)
{
    // 480 frames from 44100 to 48000 Hz need ceil(522.4) = 523, so room is made for 2571; a drain,
    // with 0 frames in, still gets 2048.
    return qsizetype(std::ceil(double(framesIn) * outputRate / inputRate)) + 2048;
}

void MonoRateConverter::replaceConverter()
{
    m_converter.reset();
    // An undefined comparison (NaN) counts as different; the converter then fails to build and input passes.
    if (m_inputRate == m_outputRate)
        return;
    // Keeps the rounded rates within int; outside this range convert hands buffers back at their
    // own rate.
    if (!(m_inputRate >= 1 && m_outputRate >= 1 && m_inputRate <= INT_MAX && m_outputRate <= INT_MAX))
        return;
    if (!libraries())
        return;
    AVChannelLayout mono;
    av().av_channel_layout_default(&mono, 1);
    SwrContext *raw = nullptr;
    if (av().swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLTP, int(std::lround(m_outputRate)), &mono, AV_SAMPLE_FMT_FLTP,
                            int(std::lround(m_inputRate)), 0, nullptr)
            < 0
        || av().swr_init(raw) < 0) {
        // No smart pointer owns the context yet, so the failure path frees it by hand.
        av().swr_free(&raw);
        return;
    }
    m_converter = std::make_unique<Converter>();
    m_converter->context.reset(raw);
}

std::optional<MonoAudioBuffer> MonoRateConverter::run(const MonoAudioBuffer *input)
{
    const qsizetype framesIn = input ? input->samples.size() : 0;
    const qsizetype capacity = outputCapacity(framesIn, m_outputRate, m_inputRate);
    if (capacity > INT_MAX)
        return std::nullopt;
    MonoAudioBuffer output;
    output.sampleRate = m_outputRate;
    output.frameCapacity = capacity;
    output.samples.resize(capacity);
    auto *out = reinterpret_cast<uint8_t *>(output.samples.data());
    const auto *in = input ? reinterpret_cast<const uint8_t *>(input->samples.constData()) : nullptr;
    const int produced = av().swr_convert(m_converter->context.get(), &out, int(capacity), input ? &in : nullptr,
                                     int(framesIn));
    // Zero is ordinary early on, while the resampler is still filling its delay, and gives nullopt
    // just as an error does.
    if (produced <= 0)
        return std::nullopt;
    output.samples.resize(produced);
    return output;
}

std::optional<MonoAudioBuffer> MonoRateConverter::convert(const MonoAudioBuffer &buffer)
{
    if (!m_converter)
        return buffer;
    return run(&buffer);
}

std::optional<MonoAudioBuffer> MonoRateConverter::finish()
{
    if (!m_converter)
        return std::nullopt;
    auto tail = run(nullptr);
    // After a drain the resampler takes input again only once re-initialised.
    av().swr_init(m_converter->context.get());
    return tail;
}

std::optional<MonoAudioBuffer> MonoRateConverter::setInputRate(double rate)
{
    if (rate == m_inputRate)
        return std::nullopt;
    // Must come before the new rate is stored: run sizes its output from m_inputRate, and the tail
    // belongs to the old converter.
    std::optional<MonoAudioBuffer> tail = finish();
    m_inputRate = rate;
    replaceConverter();
    return tail;
}

} // namespace quorvel
