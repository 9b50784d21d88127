#pragma once

// FFmpeg's libraries are opened on the first encode or decode, not at start: with the codec libraries they
// bring they are a third of what the app would otherwise link before its first window. Only the audio .cpp
// files of this folder include this (through FfmpegSupport.h).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QtCore/QString>

namespace quorvel::ffmpeg {

// Every FFmpeg function the audio files call.
#define QUORVEL_FFMPEG_FUNCTIONS(X)                                                                                   \
    X(av_channel_layout_copy) X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_dict_free)               \
    X(av_dict_set) X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer)                  \
    X(av_frame_make_writable) X(av_frame_unref) X(av_free) X(av_freep) X(av_interleaved_write_frame)                  \
    X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) X(av_packet_unref) \
    X(av_read_frame) X(av_rescale_q) X(av_seek_frame) X(av_strerror) X(av_write_frame) X(av_write_trailer)            \
    X(avcodec_alloc_context3) X(avcodec_find_encoder) X(avcodec_flush_buffers) X(avcodec_free_context)               \
    X(avcodec_open2) X(avcodec_parameters_copy) X(avcodec_parameters_from_context)                                   \
    X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_receive_packet) X(avcodec_send_frame)        \
    X(avcodec_send_packet) X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info)    \
    X(avformat_free_context) X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header)                  \
    X(avio_alloc_context) X(avio_closep) X(avio_context_free) X(avio_flush) X(avio_open) X(swr_alloc_set_opts2)      \
    X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init)

struct Libraries
{
#define QUORVEL_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVEL_FFMPEG_FUNCTIONS(QUORVEL_FFMPEG_MEMBER)
#undef QUORVEL_FFMPEG_MEMBER
};

// Opens the libraries once (from any thread); nothing when one is missing or lacks a function, with why in
// loadProblem().
const Libraries *libraries();
QString loadProblem();

// The opened libraries; AudioError (fileFailed) when they cannot be opened.
const Libraries &av();

} // namespace quorvel::ffmpeg
