#include "HeifLibrary.h"
#include "OcrLibraries.h"
#include "QrencodeLibrary.h"
#include "audio/FfmpegLibraries.h"
#include "audio/PulseLibrary.h"
#include "audio/SndfileLibrary.h"
#include "sound/CanberraLibrary.h"
#include "speech/SpeechdLibrary.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// The libraries the app opens on first use instead of linking: each table names every function its feature
// calls, so a soname that moved or a function a library no longer has shows here, not as a sound, a voice or a
// code that silently never comes.
TEST(OnDemandLibrariesTest, EveryTableFindsEachOfItsFunctionsInTheInstalledLibrary)
{
    struct Table
    {
        const char *library;
        std::function<QString()> problem;
    };
    const auto wholeOrNot = [](const void *functions) { return functions ? QString() : u"not whole (see the log)"_s; };
    const Table tables[] = {
        {"FFmpeg", [] { return ffmpeg::loadProblem(); }},
        {"libcanberra", [] { return canberra::opened().problem; }},
        {"libpulse", [] { return pulse::opened().problem; }},
        {"libsndfile", [] { return sndfile::opened().problem; }},
        {"libspeechd", [] { return speechd::opened().problem; }},
        {"libqrencode", [] { return qrencode::opened().problem; }},
        {"libheif", [&] { return wholeOrNot(heif::functions()); }},
        {"Tesseract", [&] { return wholeOrNot(ocr::functions()); }},
    };
    for (const Table &table : tables) {
        const QString problem = table.problem();
        EXPECT_TRUE(problem.isEmpty()) << table.library << ": " << problem.toStdString();
    }
}

} // namespace
} // namespace quorvel
