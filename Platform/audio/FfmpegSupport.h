#pragma once

// FFmpeg helpers shared by the audio .cpp files of this folder only; never include from a header.

#include "audio/FfmpegLibraries.h"

#include <QtCore/QString>

namespace quorvel::ffmpeg {

inline QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// FFmpeg reads "name:rest" as a protocol; the file protocol keeps a path a path.
inline QByteArray fileUrl(const QString &path)
{
    return QByteArrayLiteral("file:") + path.toUtf8();
}

struct InputCloser
{
    void operator()(AVFormatContext *context) const { av().avformat_close_input(&context); }
};
struct OutputCloser
{
    void operator()(AVFormatContext *context) const
    {
        if (context && context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            av().avio_closep(&context->pb);
        av().avformat_free_context(context);
    }
};
struct CodecFreer
{
    void operator()(AVCodecContext *context) const { av().avcodec_free_context(&context); }
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const { av().av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket *packet) const { av().av_packet_free(&packet); }
};
struct ResamplerFreer
{
    void operator()(SwrContext *context) const { av().swr_free(&context); }
};

} // namespace quorvel::ffmpeg
