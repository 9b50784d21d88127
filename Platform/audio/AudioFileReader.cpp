/*
 * Reads audio files through FFmpeg, either decoding them or measuring them from their packets
 * alone. openAudioTrack() opens the file and a decoder for its best track, and decodeFrames()
 * pumps packets through decoder and converter, handing each run of floats to a callback that can
 * stop it. decodeInPieces() and readLeading() supply such callbacks, and decode() collects the
 * pieces of the former. measure() and duration() need only the opened container.
 */
#include "audio/AudioFileReader.h"

#include "audio/AudioInput.h"
#include "audio/FfmpegSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel::AudioFileReader {

using namespace ffmpeg;

namespace {

std::unique_ptr<AVFormatContext, InputCloser> openInput(const QString &path)
{
    // Without FFmpeg no file is audio; the reason is logged once.
    if (!libraries())
        return {};
    AVFormatContext *raw = nullptr;
    // On failure FFmpeg frees the context itself, so there is nothing to close.
    if (av().avformat_open_input(&raw, fileUrl(path).constData(), nullptr, nullptr) < 0)
        return {};
    std::unique_ptr<AVFormatContext, InputCloser> input(raw);
    // A track without packets leaves its details unknown; it is still a track (of no audio).
    av().avformat_find_stream_info(input.get(), nullptr);
    return input;
}

// The file's best audio track with its decoder open, or nothing.
struct AudioTrack
{
    // Members are destroyed in reverse order, so the decoder goes before the input it was set up
    // from.
    std::unique_ptr<AVFormatContext, InputCloser> input;
    std::unique_ptr<AVCodecContext, CodecFreer> decoder;
    int index = -1;
};

std::optional<AudioTrack> openAudioTrack(const QString &path)
{
    AudioTrack track;
    track.input = openInput(path);
    if (!track.input)
        return std::nullopt;
    const AVCodec *codec = nullptr;
    // Passing `codec` makes the search skip tracks that no available decoder can handle.
    track.index = av().av_find_best_stream(track.input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (track.index < 0 || !codec)
        return std::nullopt;
    track.decoder.reset(av().avcodec_alloc_context3(codec));
    if (av().avcodec_parameters_to_context(track.decoder.get(), track.input->streams[track.index]->codecpar) < 0
        || av().avcodec_open2(track.decoder.get(), codec, nullptr) < 0)
        return std::nullopt;
    return track;
}

// Packed float frames with the decoder's own channels and rate; nothing when that cannot be set up.
std::unique_ptr<SwrContext, ResamplerFreer> packedFloatResampler(AVCodecContext &decoder, int outputChannels)
{
    // A count above 0 asks for the default layout of that many channels, so 1 mixes down to mono;
    // 0 keeps the decoder's layout. The sample rate is the same on both sides.
    AVChannelLayout layout{};
    if (outputChannels > 0)
        av().av_channel_layout_default(&layout, outputChannels);
    else if (av().av_channel_layout_copy(&layout, &decoder.ch_layout) < 0)
        return {};
    SwrContext *raw = nullptr;
    const bool made = av().swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLT, decoder.sample_rate, &decoder.ch_layout,
                                          decoder.sample_fmt, decoder.sample_rate, 0, nullptr)
            >= 0
        && av().swr_init(raw) >= 0;
    // The converter has its own copy of the layout, so this one is released whether or not the
    // setup worked.
    av().av_channel_layout_uninit(&layout);
    if (!made) {
        // Needed when the allocation worked and swr_init() failed; swr_free() accepts null for the
        // other case.
        av().swr_free(&raw);
        return {};
    }
    return std::unique_ptr<SwrContext, ResamplerFreer>(raw);
}

} // namespace

namespace {

// Decodes the track into packed float frames of `outputChannels` (0: the track's own), handing each run
// to `take` until it answers false. False when the audio does not decode.
bool decodeFrames(AudioTrack &track, int outputChannels, const std::function<bool(const float *, qsizetype)> &take)
{
    AVFormatContext *input = track.input.get();
    AVCodecContext *decoder = track.decoder.get();
    std::unique_ptr<SwrContext, ResamplerFreer> resampler = packedFloatResampler(*decoder, outputChannels);
    if (!resampler)
        return false;
    const int channels = outputChannels > 0 ? outputChannels : decoder->ch_layout.nb_channels;

    std::vector<float> piece;
    std::unique_ptr<AVPacket, PacketFreer> packet(av().av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av().av_frame_alloc());
    bool wantsMore = true;

    // Takes the frames the decoder has ready, as one packet may yield none or several. EAGAIN
    // (send another packet) and EOF (drained) are normal ends, and so is a callback that wants no
    // more; another error gives false.
    auto drainFrames = [&]() -> bool {
        int result = 0;
        while (wantsMore && (result = av().avcodec_receive_frame(decoder, frame.get())) >= 0) {
            // This is an upper bound in samples per channel, so 1024 for stereo needs room for
            // 2048 floats. swr_convert() returns the true count.
            const int capacity = av().swr_get_out_samples(resampler.get(), frame->nb_samples);
            piece.resize(size_t(std::max(capacity, 0)) * size_t(channels));
            auto *out = reinterpret_cast<uint8_t *>(piece.data());
            const int converted = av().swr_convert(resampler.get(), &out, capacity,
                                              const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
            // The callback's count is also per channel: a stereo run of 1024 comes with 2048
            // floats.
            if (converted > 0)
                wantsMore = take(piece.data(), converted);
            av().av_frame_unref(frame.get());
        }
        return !wantsMore || result == AVERROR(EAGAIN) || result == AVERROR_EOF;
    };

    while (wantsMore && av().av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == track.index) {
            // A damaged packet is skipped, as a player would.
            av().avcodec_send_packet(decoder, packet.get());
            if (!drainFrames()) {
                av().av_packet_unref(packet.get());
                return false;
            }
        }
        av().av_packet_unref(packet.get());
    }
    // A null packet makes the decoder give out the frames it still holds back. An error in this
    // last drain does not undo the audio already delivered. After an early stop the rest is not
    // wanted, so the step is skipped.
    if (wantsMore) {
        av().avcodec_send_packet(decoder, nullptr);
        drainFrames();
    }
    return true;
}

} // namespace

bool decodeInPieces(const QString &path, const std::function<void(int, const float *, qsizetype)> &take)
{
    std::optional<AudioTrack> track = openAudioTrack(path);
    if (!track)
        return false;
    const int sampleRate = track->decoder->sample_rate;
    // With one output channel, frames and samples are the same number. The callback keeps
    // answering true, so the track is read to its end.
    const bool decoded = decodeFrames(*track, 1, [&](const float *samples, qsizetype count) {
        take(sampleRate, samples, count);
        return true;
    });
    if (!decoded)
        return false;
    // A file without a single decoded sample still names its rate.
    take(sampleRate, nullptr, 0);
    return true;
}

InterleavedAudio readLeading(const QString &path, double maxSeconds)
{
    std::optional<AudioTrack> track = openAudioTrack(path);
    if (!track)
        throw AudioError(AudioErrorKind::fileFailed, QStringLiteral("The recording can't be opened as audio."));
    InterleavedAudio audio;
    audio.sampleRate = track->decoder->sample_rate;
    audio.channels = track->decoder->ch_layout.nb_channels;
    // Without a rate or channels no frame count can be worked out, so the answer has no samples
    // and nothing is decoded.
    if (audio.sampleRate <= 0 || audio.channels <= 0)
        return InterleavedAudio{audio.sampleRate, audio.channels, {}};
    // Rounded down to whole frames: 0.5 s at 44100 Hz is 22050. A negative length counts as 0.
    const qsizetype maxFrames = qsizetype(std::floor(double(audio.sampleRate) * std::max(maxSeconds, 0.0)));
    const bool decoded = decodeFrames(*track, 0, [&](const float *samples, qsizetype count) {
        // With a limit of 22050 and runs of 1024, 21 runs give 21504 frames; the next adds the
        // remaining 546 and stops the decoding. With a limit of 0 the first run adds nothing and
        // stops it.
        const qsizetype room = maxFrames - audio.frames();
        const qsizetype taken = std::min(count, room);
        const qsizetype start = audio.samples.size();
        audio.samples.resize(start + taken * audio.channels);
        std::copy_n(samples, taken * audio.channels, audio.samples.begin() + start);
        return audio.frames() < maxFrames;
    });
    if (!decoded)
        throw AudioError(AudioErrorKind::fileFailed, QStringLiteral("The recording's audio can't be decoded."));
    return audio;
}

std::optional<DecodedAudio> decode(const QString &path)
{
    DecodedAudio audio;
    const bool decoded = decodeInPieces(path, [&audio](int sampleRate, const float *samples, qsizetype count) {
        audio.sampleRate = sampleRate;
        // The closing call brings a null pointer and a count of 0. It still sets the rate, so a
        // track without samples gives an empty result with its rate, not nullopt.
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
    // Returned as it stands when the file cannot be opened, which keeps "not measurable" apart
    // from a measured zero.
    AudioFileMeasure result;
    auto input = openInput(path);
    if (!input)
        return result;
    const AVCodec *codec = nullptr;
    const int index = av().av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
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
    std::unique_ptr<AVPacket, PacketFreer> packet(av().av_packet_alloc());
    while (av().av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            ++packets;
            // Sizes and durations below zero count as nothing, so they cannot lower the sums.
            bytes += quint64(std::max(packet->size, 0));
            duration += std::max<int64_t>(packet->duration, 0);
        }
        av().av_packet_unref(packet.get());
    }
    result.packets = packets;
    result.payloadBytes = bytes;
    // The durations are in ticks of the stream's time base: 100 packets of 1024 ticks at 1/48000
    // are 102400 / 48000, about 2.13 s.
    if (codec && stream->time_base.den > 0)
        result.decodableSeconds = double(duration) * av_q2d(stream->time_base);
    return result;
}

std::optional<double> duration(const QString &path)
{
    auto input = openInput(path);
    if (!input)
        return std::nullopt;
    const int index = av().av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream *stream = input->streams[index];
        // The track's own length comes first, since the container's covers other tracks as well.
        // Both have to be known and above zero to count.
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && stream->time_base.den > 0)
            return double(stream->duration) * av_q2d(stream->time_base);
    }
    // The container's duration is in units of AV_TIME_BASE, millionths of a second: 90000000 is 90
    // s.
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        return double(input->duration) / AV_TIME_BASE;
    return std::nullopt;
}

} // namespace quorvel::AudioFileReader
