/*
 * Loads FFmpeg's libraries at run time and fills a table of function pointers, which the rest of
 * the audio code calls through. One static result holds the table and the problem text; an empty
 * problem means the table may be used, and both accessors decide by that.
 */
#include "audio/FfmpegLibraries.h"

#include "audio/AudioInput.h"
#include "support/LibraryFunctions.h"
#include "support/Logger.h"

namespace quorvel::ffmpeg {

namespace {

struct Opened
{
    Libraries functions;
    QString problem;
};

Opened open()
{
    // The major versions come from the headers compiled against, since FFmpeg's struct layouts may
    // change between majors.
    LibraryFunctions files{{QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR},
                           {QStringLiteral("swresample"), LIBSWRESAMPLE_VERSION_MAJOR},
                           {QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR},
                           {QStringLiteral("avformat"), LIBAVFORMAT_VERSION_MAJOR}};
    Opened opened;
#define QUORVEL_FFMPEG_RESOLVE(name) opened.functions.name = files.find<decltype(::name)>(#name);
    QUORVEL_FFMPEG_FUNCTIONS(QUORVEL_FFMPEG_RESOLVE)
#undef QUORVEL_FFMPEG_RESOLVE
    opened.problem = files.problem();
    // FFmpeg's own console chatter (encoder statistics, muxer hints) is kept to real errors.
    if (opened.problem.isEmpty())
        opened.functions.av_log_set_level(AV_LOG_ERROR);
    return opened;
}

const Opened &opened()
{
    // The static initialiser runs once even when several threads arrive together. A failure is
    // kept too, so it is logged once and not tried again until the process restarts.
    static const Opened once = [] {
        Opened result = open();
        if (!result.problem.isEmpty())
            Logger(QStringLiteral("Audio")).warning(u"⚠️", QStringLiteral("No audio file can be read or written: ") + result.problem);
        return result;
    }();
    return once;
}

} // namespace

const Libraries *libraries()
{
    return opened().problem.isEmpty() ? &opened().functions : nullptr;
}

QString loadProblem()
{
    return opened().problem;
}

const Libraries &av()
{
    if (const Libraries *loaded = libraries())
        return *loaded;
    throw AudioError(AudioErrorKind::fileFailed,
                     QStringLiteral("Tuvo couldn't open its audio libraries (FFmpeg): %1.").arg(loadProblem()));
}

} // namespace quorvel::ffmpeg
