/*
 * Decodes one time range of an audio file, mixes it to mono and encodes it again as AAC. Packets
 * go from the input through the decoder and the resampler to an AacFileWriter, and a running
 * position in output samples decides which part of each converted run is kept. Reading stops once
 * that position reaches the end of the range. exportRange wraps the whole run so that an exception
 * leaves no output file behind.
 */
#include "audio/AudioRangeExport.h"

#include "audio/AacFileWriter.h"
#include "audio/AudioInput.h"
#include "audio/FfmpegSupport.h"

#include <QtCore/QFile>

#include <cmath>
#include <memory>
#include <vector>

namespace quorvel::AudioRangeExport {

using namespace ffmpeg;

namespace {

// A code of 0 means FFmpeg gave no error number, so the message names only the step, as in "(no
// audio)".
[[noreturn]] void failExport(const QString &step, int code = 0)
{
    throw AudioError(AudioErrorKind::fileFailed,
                     code ? QStringLiteral("Couldn't export the audio (%1: %2).").arg(step, errorText(code))
                          : QStringLiteral("Couldn't export the audio (%1).").arg(step));
}

bool aacTakesRate(int rate)
{
    for (int allowed : {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350}) {
        if (rate == allowed)
            return true;
    }
    return false;
}

void run(const QString &inputPath, const QString &outputPath, double startSeconds, double lengthSeconds)
{
    AVFormatContext *rawInput = nullptr;
    // The raw pointer gets an owner only after a successful open, because FFmpeg itself frees the
    // context when opening fails.
    if (const int code = av().avformat_open_input(&rawInput, fileUrl(inputPath).constData(), nullptr, nullptr); code < 0)
        failExport(QStringLiteral("open"), code);
    std::unique_ptr<AVFormatContext, InputCloser> input(rawInput);
    av().avformat_find_stream_info(input.get(), nullptr);
    const AVCodec *codec = nullptr;
    const int index = av().av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        failExport(QStringLiteral("no audio"));
    AVStream *stream = input->streams[index];
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(av().avcodec_alloc_context3(codec));
    if (av().avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 || av().avcodec_open2(decoder.get(), codec, nullptr) < 0)
        failExport(QStringLiteral("decoder"));

    // A 48000 Hz source keeps its rate, while 192000 Hz is not in the list and is resampled to
    // 44100 Hz.
    const int outputRate = aacTakesRate(decoder->sample_rate) ? decoder->sample_rate : 44100;
    AVChannelLayout mono;
    av().av_channel_layout_default(&mono, 1);
    SwrContext *rawResampler = nullptr;
    if (av().swr_alloc_set_opts2(&rawResampler, &mono, AV_SAMPLE_FMT_FLT, outputRate, &decoder->ch_layout,
                            decoder->sample_fmt, decoder->sample_rate, 0, nullptr)
            < 0
        || av().swr_init(rawResampler) < 0) {
        // No smart pointer owns the resampler yet and failExport throws, so it has to be freed by
        // hand first.
        av().swr_free(&rawResampler);
        failExport(QStringLiteral("resampler"));
    }
    std::unique_ptr<SwrContext, ResamplerFreer> resampler(rawResampler);

    if (startSeconds > 0) {
        const int64_t target = av().av_rescale_q(int64_t(startSeconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
        // The backward seek lands at or before the start, and take() trims the surplus. A failed
        // seek is no error: decoding then begins earlier and more is trimmed. The flush drops
        // decoder state from before the jump.
        if (av().av_seek_frame(input.get(), index, target, AVSEEK_FLAG_BACKWARD) >= 0)
            av().avcodec_flush_buffers(decoder.get());
    }

    // The range is half open, counted in output samples. At 44100 Hz, a start of 1.5 s and a
    // length of 2 s give 66150 and 154350, so 88200 samples are kept.
    const qint64 firstSample = std::llround(startSeconds * outputRate);
    const qint64 endSample = std::llround((startSeconds + lengthSeconds) * outputRate);
    AacFileWriter writer(outputPath, AudioRecorderSettings{outputRate, 1, 96000});
    std::unique_ptr<AVPacket, PacketFreer> packet(av().av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av().av_frame_alloc());
    std::vector<float> converted;
    // Output position of the next converted sample; set from the first frame's time, then counted.
    qint64 position = -1;
    bool done = false;

    auto take = [&](const uint8_t **data, int count) {
        // An upper bound that includes samples the resampler still holds from earlier calls; the
        // real number is what swr_convert returns.
        const int capacity = av().swr_get_out_samples(resampler.get(), count);
        if (capacity <= 0)
            return;
        converted.resize(size_t(capacity));
        auto *out = reinterpret_cast<uint8_t *>(converted.data());
        const int made = av().swr_convert(resampler.get(), &out, capacity, data, count);
        if (made <= 0)
            return;
        // With position 66000, 1024 samples made and a range starting at 66150, from is 66150 and
        // to is 67024, so 874 samples are written from offset 150. A run wholly before the range
        // gives to <= from and writes nothing.
        const qint64 from = std::max(position, firstSample);
        const qint64 to = std::min(position + made, endSample);
        if (to > from)
            writer.write(converted.data() + (from - position), to - from);
        position += made;
        done = position >= endSample;
    };
    auto drain = [&] {
        while (!done && av().avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            // The timestamp is in stream time base units: 1480 at 1/1000 s and 44100 Hz gives
            // position 65268. It is needed because after a seek the first frame is not the file's
            // first.
            if (position < 0) {
                const int64_t pts = frame->best_effort_timestamp;
                position = pts == AV_NOPTS_VALUE ? 0 : std::llround(double(pts) * av_q2d(stream->time_base) * outputRate);
            }
            take(const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
            av().av_frame_unref(frame.get());
        }
    };

    while (!done && av().av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            av().avcodec_send_packet(decoder.get(), packet.get()); // a damaged packet is skipped, as a player would
            drain();
        }
        av().av_packet_unref(packet.get());
    }
    if (!done) {
        // A null packet tells the decoder that the input has ended, which releases the frames it
        // was holding back.
        av().avcodec_send_packet(decoder.get(), nullptr);
        drain();
        if (!done && position >= 0)
            take(nullptr, 0); // what the resampler still holds
    }
    if (position < 0)
        failExport(QStringLiteral("nothing decoded"));
    writer.finish();
}

} // namespace

void exportRange(const QString &inputPath, const QString &outputPath, double startSeconds, double lengthSeconds)
{
    // The old output goes before the input is opened, so the two paths must name different files.
    QFile::remove(outputPath);
    try {
        run(inputPath, outputPath, startSeconds, lengthSeconds);
    } catch (...) {
        // run() has unwound by now, so its writer is already destroyed when the partial file is
        // removed.
        QFile::remove(outputPath);
        throw;
    }
}

} // namespace quorvel::AudioRangeExport
