/*
 * Converts a whole recording to mono 16-bit samples with one libswresample converter made for the
 * call. The input goes in at once, then the converter is drained into the rest of the same fixed
 * buffer until it has no more or the buffer is full, and the buffer is cut to what was made.
 */
#include "audio/Pcm16Conversion.h"

#include "audio/AudioInput.h"
#include "audio/FfmpegSupport.h"

#include <QtCore/QSysInfo>
#include <QtCore/QtEndian>

namespace quorvel::Pcm16Conversion {

using namespace ffmpeg;

std::optional<QByteArray> toMono(const InterleavedAudio &audio, int outputRate, qsizetype capacityFrames)
{
    // swresample takes frame counts as int, so larger ones are turned down here, along with rates,
    // channels or a capacity of zero or less.
    if (audio.sampleRate <= 0 || audio.channels <= 0 || outputRate <= 0 || capacityFrames <= 0
        || capacityFrames > INT_MAX || audio.frames() > INT_MAX)
        return std::nullopt;
    AVChannelLayout inputLayout{};
    AVChannelLayout mono{};
    av().av_channel_layout_default(&inputLayout, audio.channels);
    av().av_channel_layout_default(&mono, 1);
    SwrContext *raw = nullptr;
    if (av().swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_S16, outputRate, &inputLayout, AV_SAMPLE_FMT_FLT,
                            audio.sampleRate, 0, nullptr)
            < 0
        || av().swr_init(raw) < 0) {
        av().swr_free(&raw);
        return std::nullopt;
    }
    const std::unique_ptr<SwrContext, ResamplerFreer> converter(raw);

    // Left uninitialised because the truncate below drops the bytes the converter did not write.
    QByteArray samples(capacityFrames * qsizetype(sizeof(qint16)), Qt::Uninitialized);
    auto *out = reinterpret_cast<uint8_t *>(samples.data());
    const auto *in = reinterpret_cast<const uint8_t *>(audio.samples.constData());
    int made = av().swr_convert(converter.get(), &out, int(capacityFrames), &in, int(audio.frames()));
    // The converter's held-back tail, as far as it fits.
    while (made >= 0 && made < capacityFrames) {
        // With 900 of 1000 frames made, the tail starts at byte 1800 and has room for 100 frames.
        uint8_t *tail = out + qsizetype(made) * qsizetype(sizeof(qint16));
        const int flushed = av().swr_convert(converter.get(), &tail, int(capacityFrames) - made, nullptr, 0);
        if (flushed <= 0) {
            // A negative code takes the place of the count, so the check after the loop reports it
            // like a first-pass failure.
            if (flushed < 0)
                made = flushed;
            break;
        }
        made += flushed;
    }
    if (made < 0)
        throw AudioError(AudioErrorKind::fileFailed,
                         QStringLiteral("The recording could not be converted (%1).").arg(errorText(made)));
    samples.truncate(qsizetype(made) * qsizetype(sizeof(qint16)));
    // swresample writes the machine's byte order.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        auto *values = reinterpret_cast<qint16 *>(samples.data());
        for (qsizetype i = 0; i < samples.size() / 2; ++i)
            values[i] = qToLittleEndian(values[i]);
    }
    return samples;
}

} // namespace quorvel::Pcm16Conversion
