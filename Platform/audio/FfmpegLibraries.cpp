#include "audio/FfmpegLibraries.h"

#include "audio/AudioInput.h"
#include "support/Logger.h"

#include <QtCore/QLibrary>

#include <array>

namespace quorvel::ffmpeg {

namespace {

struct Opened
{
    Libraries functions;
    QString problem;
};

Opened open()
{
    Opened opened;
    // Never unloaded: a QLibrary that goes out of scope leaves its library loaded.
    std::array<QLibrary, 4> files{QLibrary(QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR),
                                  QLibrary(QStringLiteral("swresample"), LIBSWRESAMPLE_VERSION_MAJOR),
                                  QLibrary(QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR),
                                  QLibrary(QStringLiteral("avformat"), LIBAVFORMAT_VERSION_MAJOR)};
    for (QLibrary &file : files) {
        if (!file.load()) {
            opened.problem = file.errorString();
            return opened;
        }
    }
    QStringList missing;
    const auto find = [&](const char *name) -> QFunctionPointer {
        for (QLibrary &file : files)
            if (const QFunctionPointer function = file.resolve(name))
                return function;
        missing.append(QString::fromLatin1(name));
        return nullptr;
    };
#define QUORVEL_FFMPEG_RESOLVE(name) opened.functions.name = reinterpret_cast<decltype(&::name)>(find(#name));
    QUORVEL_FFMPEG_FUNCTIONS(QUORVEL_FFMPEG_RESOLVE)
#undef QUORVEL_FFMPEG_RESOLVE
    if (!missing.isEmpty()) {
        opened.problem = QStringLiteral("FFmpeg lacks %1").arg(missing.join(QStringLiteral(", ")));
        return opened;
    }
    // FFmpeg's own console chatter (encoder statistics, muxer hints) is kept to real errors.
    opened.functions.av_log_set_level(AV_LOG_ERROR);
    return opened;
}

const Opened &opened()
{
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
