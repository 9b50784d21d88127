#include "audio/AudioFileReader.h"

#include "audio/FfmpegSupport.h"

#include <algorithm>
#include <vector>

namespace quorvel::AudioFileReader {

using namespace ffmpeg;

namespace {

std::unique_ptr<AVFormatContext, InputCloser> openInput(const QString &path)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, fileUrl(path).constData(), nullptr, nullptr) < 0)
        return {};
    std::unique_ptr<AVFormatContext, InputCloser> input(raw);
    // A track without packets leaves its details unknown; it is still a track (of no audio).
    avformat_find_stream_info(input.get(), nullptr);
    return input;
}

} // namespace

bool decodeInPieces(const QString &path, const std::function<void(int, const float *, qsizetype)> &take)
{
    auto input = openInput(path);
    if (!input)
        return false;
    const AVCodec *codec = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return false;
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(decoder.get(), input->streams[index]->codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return false;

    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    SwrContext *rawResampler = nullptr;
    if (swr_alloc_set_opts2(&rawResampler, &mono, AV_SAMPLE_FMT_FLT, decoder->sample_rate, &decoder->ch_layout,
                            decoder->sample_fmt, decoder->sample_rate, 0, nullptr)
            < 0
        || swr_init(rawResampler) < 0) {
        swr_free(&rawResampler);
        return false;
    }
    std::unique_ptr<SwrContext, ResamplerFreer> resampler(rawResampler);

    const int sampleRate = decoder->sample_rate;
    std::vector<float> piece;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());

    auto drainFrames = [&]() -> bool {
        int result;
        while ((result = avcodec_receive_frame(decoder.get(), frame.get())) >= 0) {
            const int capacity = swr_get_out_samples(resampler.get(), frame->nb_samples);
            piece.resize(size_t(std::max(capacity, 0)));
            auto *out = reinterpret_cast<uint8_t *>(piece.data());
            const int converted = swr_convert(resampler.get(), &out, capacity,
                                              const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
            if (converted > 0)
                take(sampleRate, piece.data(), converted);
            av_frame_unref(frame.get());
        }
        return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
    };

    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            // A damaged packet is skipped, as a player would.
            avcodec_send_packet(decoder.get(), packet.get());
            if (!drainFrames()) {
                av_packet_unref(packet.get());
                return false;
            }
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    drainFrames();
    // A file without a single decoded sample still names its rate.
    take(sampleRate, nullptr, 0);
    return true;
}

std::optional<DecodedAudio> decode(const QString &path)
{
    DecodedAudio audio;
    const bool decoded = decodeInPieces(path, [&audio](int sampleRate, const float *samples, qsizetype count) {
        audio.sampleRate = sampleRate;
        if (count > 0) {
            const qsizetype start = audio.samples.size();
            audio.samples.resize(start + count);
            std::copy_n(samples, count, audio.samples.begin() + start);
        }
    });
    if (!decoded)
        return std::nullopt;
    return audio;
}

AudioFileMeasure measure(const QString &path)
{
    AudioFileMeasure result;
    auto input = openInput(path);
    if (!input)
        return result;
    const AVCodec *codec = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0) {
        // A readable container without an audio track holds no audio (a recording stopped before
        // its first sample comes out this way).
        if (index == AVERROR_STREAM_NOT_FOUND) {
            result.packets = 0;
            result.payloadBytes = 0;
            result.decodableSeconds = 0;
        }
        return result;
    }
    const AVStream *stream = input->streams[index];
    quint64 packets = 0;
    quint64 bytes = 0;
    int64_t duration = 0;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            ++packets;
            bytes += quint64(std::max(packet->size, 0));
            duration += std::max<int64_t>(packet->duration, 0);
        }
        av_packet_unref(packet.get());
    }
    result.packets = packets;
    result.payloadBytes = bytes;
    if (codec && stream->time_base.den > 0)
        result.decodableSeconds = double(duration) * av_q2d(stream->time_base);
    return result;
}

std::optional<double> duration(const QString &path)
{
    auto input = openInput(path);
    if (!input)
        return std::nullopt;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream *stream = input->streams[index];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && stream->time_base.den > 0)
            return double(stream->duration) * av_q2d(stream->time_base);
    }
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        return double(input->duration) / AV_TIME_BASE;
    return std::nullopt;
}

} // namespace quorvel::AudioFileReader
