#include "audio/AacFileWriter.h"

#include "audio/FfmpegSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace quorvel {

using namespace ffmpeg;

namespace {

// The M4A flavour of the MPEG-4 muxer ("M4A " brand).
const char *const muxerName = "ipod";

[[noreturn]] void fail(AudioErrorKind kind, const QString &what, int code)
{
    throw AudioError(kind, what + QStringLiteral(" (") + errorText(code) + QStringLiteral(")"));
}

// Copies the packets of a fragmented file into a plain one at `target`.
bool rewritePlain(const QString &source, const QString &target)
{
    AVFormatContext *rawInput = nullptr;
    if (avformat_open_input(&rawInput, fileUrl(source).constData(), nullptr, nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, InputCloser> input(rawInput);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return false;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return false;
    AVStream *inStream = input->streams[index];

    AVFormatContext *rawOutput = nullptr;
    if (avformat_alloc_output_context2(&rawOutput, nullptr, muxerName, nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, OutputCloser> output(rawOutput);
    AVStream *outStream = avformat_new_stream(output.get(), nullptr);
    if (!outStream || avcodec_parameters_copy(outStream->codecpar, inStream->codecpar) < 0)
        return false;
    outStream->codecpar->codec_tag = 0;
    outStream->time_base = inStream->time_base;
    if (avio_open(&output->pb, fileUrl(target).constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(output.get(), nullptr) < 0)
        return false;

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            av_packet_rescale_ts(packet.get(), inStream->time_base, outStream->time_base);
            packet->stream_index = 0;
            packet->pos = -1;
            if (av_interleaved_write_frame(output.get(), packet.get()) < 0) {
                av_packet_unref(packet.get());
                return false;
            }
        }
        av_packet_unref(packet.get());
    }
    if (av_write_trailer(output.get()) < 0)
        return false;
    avio_flush(output->pb);
    return true;
}

void syncToDisk(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        ::fsync(file.handle());
}

} // namespace

struct AacFileWriter::Private
{
    QString path;
    std::unique_ptr<AVFormatContext, OutputCloser> output;
    std::unique_ptr<AVCodecContext, CodecFreer> encoder;
    std::unique_ptr<AVFrame, FrameFreer> frame;
    std::unique_ptr<AVPacket, PacketFreer> packet;
    AVStream *stream = nullptr;
    std::vector<float> pending;
    int64_t nextPts = 0;
    bool finished = false;

    void encode(AVFrame *input)
    {
        int result = avcodec_send_frame(encoder.get(), input);
        if (result < 0)
            fail(AudioErrorKind::encoderFailed, QStringLiteral("The audio encoder refused a frame"), result);
        while ((result = avcodec_receive_packet(encoder.get(), packet.get())) >= 0) {
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            result = av_write_frame(output.get(), packet.get());
            av_packet_unref(packet.get());
            if (result < 0)
                fail(AudioErrorKind::fileFailed, QStringLiteral("The recording file could not be written"), result);
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            fail(AudioErrorKind::encoderFailed, QStringLiteral("The audio encoder failed"), result);
    }

    void encodePending(qsizetype count)
    {
        if (av_frame_make_writable(frame.get()) < 0)
            throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("No memory for an audio frame"));
        frame->nb_samples = int(count);
        std::memcpy(frame->data[0], pending.data(), size_t(count) * sizeof(float));
        frame->pts = nextPts;
        nextPts += count;
        pending.erase(pending.begin(), pending.begin() + count);
        encode(frame.get());
    }
};

AacFileWriter::AacFileWriter(const QString &path, const AudioRecorderSettings &settings)
    : d(std::make_unique<Private>())
{
    quietLogging();
    d->path = path;
    if (settings.channels != 1)
        throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("Only mono recordings are supported"));

    AVFormatContext *rawOutput = nullptr;
    int result = avformat_alloc_output_context2(&rawOutput, nullptr, muxerName, nullptr);
    if (result < 0)
        fail(AudioErrorKind::encoderFailed, QStringLiteral("The MPEG-4 writer is not available"), result);
    d->output.reset(rawOutput);

    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("No AAC encoder is available"));
    d->encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext *encoder = d->encoder.get();
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = settings.sampleRate;
    av_channel_layout_default(&encoder->ch_layout, 1);
    encoder->bit_rate = settings.bitRate;
    encoder->time_base = AVRational{1, settings.sampleRate};
    if (d->output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    result = avcodec_open2(encoder, codec, nullptr);
    if (result < 0)
        fail(AudioErrorKind::encoderFailed, QStringLiteral("The AAC encoder could not be opened"), result);

    d->stream = avformat_new_stream(d->output.get(), nullptr);
    if (!d->stream || avcodec_parameters_from_context(d->stream->codecpar, encoder) < 0)
        throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("The audio track could not be made"));
    d->stream->time_base = encoder->time_base;

    result = avio_open(&d->output->pb, fileUrl(path).constData(), AVIO_FLAG_WRITE);
    if (result < 0)
        fail(AudioErrorKind::fileFailed, QStringLiteral("The recording file could not be created"), result);
    // Every packet reaches the file at once; fragments of about a second keep a killed recording readable.
    d->output->flush_packets = 1;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "movflags", "empty_moov+default_base_moof", 0);
    av_dict_set(&options, "frag_duration", "1000000", 0);
    result = avformat_write_header(d->output.get(), &options);
    av_dict_free(&options);
    if (result < 0)
        fail(AudioErrorKind::fileFailed, QStringLiteral("The recording file could not be started"), result);
    avio_flush(d->output->pb);

    d->frame.reset(av_frame_alloc());
    d->packet.reset(av_packet_alloc());
    d->frame->format = encoder->sample_fmt;
    d->frame->sample_rate = encoder->sample_rate;
    d->frame->nb_samples = encoder->frame_size;
    av_channel_layout_copy(&d->frame->ch_layout, &encoder->ch_layout);
    if (av_frame_get_buffer(d->frame.get(), 0) < 0)
        throw AudioError(AudioErrorKind::encoderFailed, QStringLiteral("No memory for an audio frame"));
}

AacFileWriter::~AacFileWriter() = default;

void AacFileWriter::write(const float *samples, qsizetype count)
{
    if (d->finished || count <= 0)
        return;
    d->pending.insert(d->pending.end(), samples, samples + count);
    const qsizetype frameSize = d->encoder->frame_size;
    while (qsizetype(d->pending.size()) >= frameSize)
        d->encodePending(frameSize);
}

void AacFileWriter::finish()
{
    if (d->finished)
        return;
    d->finished = true;
    if (!d->pending.empty())
        d->encodePending(qsizetype(d->pending.size()));
    d->encode(nullptr);
    const int result = av_write_trailer(d->output.get());
    d->output.reset();
    if (result < 0)
        fail(AudioErrorKind::fileFailed, QStringLiteral("The recording file could not be finished"), result);

    const QFileInfo info(d->path);
    const QString plain = info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".part"));
    if (rewritePlain(d->path, plain)) {
        syncToDisk(plain);
        // rename() replaces the fragmented file in one step, so a crash leaves one or the other whole.
        if (std::rename(QFile::encodeName(plain).constData(), QFile::encodeName(d->path).constData()) == 0)
            return;
    }
    QFile::remove(plain);
}

} // namespace quorvel
