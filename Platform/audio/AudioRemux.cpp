/*
 * Converts a recording into another file, either by moving its encoded packets into a new
 * container or by decoding it and encoding it again. The copy talks to FFmpeg directly, while the
 * second way streams samples from AudioFileReader into an AacFileWriter. Both delete the output
 * path first and again on an exception, which they pass on to the caller.
 */
#include "audio/AudioRemux.h"

#include "audio/AacFileWriter.h"
#include "audio/AudioFileReader.h"
#include "audio/AudioInput.h"
#include "audio/FfmpegSupport.h"

#include <QtCore/QFile>

#include <memory>

namespace quorvel {

namespace {

using ffmpeg::av;

[[noreturn]] void fail(const QString &step, int code)
{
    throw AudioError(AudioErrorKind::fileFailed, QStringLiteral("Couldn't convert the recording (%1: %2).").arg(step, ffmpeg::errorText(code)));
}

void copy(const QString &inputPath, const QString &outputPath)
{
    const QByteArray inputUrl = ffmpeg::fileUrl(inputPath);
    AVFormatContext *rawInput = nullptr;
    if (const int code = av().avformat_open_input(&rawInput, inputUrl.constData(), nullptr, nullptr); code < 0)
        fail(QStringLiteral("open"), code);
    std::unique_ptr<AVFormatContext, ffmpeg::InputCloser> input(rawInput);
    if (const int code = av().avformat_find_stream_info(input.get(), nullptr); code < 0)
        fail(QStringLiteral("read"), code);
    const int audio = av().av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0)
        fail(QStringLiteral("no audio"), audio);
    AVStream *source = input->streams[audio];

    const QByteArray outputUrl = ffmpeg::fileUrl(outputPath);
    const QByteArray outputName = outputPath.toUtf8();
    AVFormatContext *rawOutput = nullptr;
    // "ipod" is FFmpeg's name for its .m4a muxer. For other extensions the null format lets FFmpeg
    // choose from the file name.
    const char *format = outputPath.endsWith(QStringLiteral(".m4a"), Qt::CaseInsensitive) ? "ipod" : nullptr;
    if (const int code = av().avformat_alloc_output_context2(&rawOutput, nullptr, format, outputName.constData()); code < 0)
        fail(QStringLiteral("container"), code);
    std::unique_ptr<AVFormatContext, ffmpeg::OutputCloser> output(rawOutput);
    AVStream *target = av().avformat_new_stream(output.get(), nullptr);
    if (!target)
        fail(QStringLiteral("stream"), AVERROR(ENOMEM));
    if (const int code = av().avcodec_parameters_copy(target->codecpar, source->codecpar); code < 0)
        fail(QStringLiteral("stream"), code);
    // The tag belongs to the source container and may not be valid in the new one; 0 lets the
    // muxer pick its own.
    target->codecpar->codec_tag = 0;
    target->time_base = source->time_base;
    if (const int code = av().avio_open(&output->pb, outputUrl.constData(), AVIO_FLAG_WRITE); code < 0)
        fail(QStringLiteral("create"), code);
    // The header needs the stream's parameters and the open file, so it comes after both. It may
    // also replace the time base set above, which is why packets are rescaled to target->time_base
    // below.
    if (const int code = av().avformat_write_header(output.get(), nullptr); code < 0)
        fail(QStringLiteral("header"), code);

    std::unique_ptr<AVPacket, ffmpeg::PacketFreer> packet(av().av_packet_alloc());
    for (;;) {
        const int read = av().av_read_frame(input.get(), packet.get());
        if (read == AVERROR_EOF)
            break;
        // Only a true end of file ends the loop normally; another read error fails the copy, so a
        // shortened file is not taken for a complete one.
        if (read < 0)
            fail(QStringLiteral("read"), read);
        if (packet->stream_index == audio) {
            // Timestamps count in time base units: 1024 at 1/48000 s becomes 21 at 1/1000 s.
            av().av_packet_rescale_ts(packet.get(), source->time_base, target->time_base);
            // The output has a single stream, whatever index the audio had in the input, and the
            // old byte position means nothing there.
            packet->stream_index = 0;
            packet->pos = -1;
            if (const int code = av().av_interleaved_write_frame(output.get(), packet.get()); code < 0)
                fail(QStringLiteral("write"), code);
        }
        // Writing already takes over the reference of an audio packet; this releases the packets
        // of other streams.
        av().av_packet_unref(packet.get());
    }
    // Flushes what the muxer has buffered and completes the container, so it must follow the last
    // packet.
    if (const int code = av().av_write_trailer(output.get()); code < 0)
        fail(QStringLiteral("finish"), code);
}

} // namespace

void AudioRemux::copyStream(const QString &inputPath, const QString &outputPath)
{
    QFile::remove(outputPath);
    try {
        copy(inputPath, outputPath);
    } catch (...) {
        QFile::remove(outputPath);
        throw;
    }
}

void AudioRemux::reencode(const QString &inputPath, const QString &outputPath, int bitRate)
{
    QFile::remove(outputPath);
    try {
        // Declared inside the try block so that the writer is destroyed before the handler removes
        // its file.
        std::unique_ptr<AacFileWriter> writer;
        const bool decoded = AudioFileReader::decodeInPieces(
            inputPath, [&](int sampleRate, const float *samples, qsizetype count) {
                // The sample rate is known only when the first piece arrives, so the writer is
                // created here and then reused for later pieces.
                if (!writer)
                    writer = std::make_unique<AacFileWriter>(outputPath, AudioRecorderSettings{sampleRate, 1, bitRate});
                writer->write(samples, count);
            });
        // No writer means that no piece was ever delivered, so there is no file to finish.
        if (!decoded || !writer)
            throw AudioError(AudioErrorKind::fileFailed, QStringLiteral("Couldn't convert the recording (decode failed)."));
        writer->finish();
    } catch (...) {
        QFile::remove(outputPath);
        throw;
    }
}

} // namespace quorvel
