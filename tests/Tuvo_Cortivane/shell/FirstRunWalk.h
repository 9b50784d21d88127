#pragma once

// A new account's whole first run walked with the desktop's own pointer (ControlWalkTest on weston,
// DesktopSessionsLaunchTest on GNOME Shell and KWin): the walk that presses each beat's own buttons in turn, the
// backend's side of the practice dictation and note, and what the run must have done. The island hovered and its
// Next pressed; the dictation and the practice voice note each started and stopped by the card's button and ended by
// its Next once the words or the note show; system audio allowed on the meeting's card and its Next; the wizard's
// steps after the island by their own button, and its last page's first note opened. Nothing of the island skipped.
#include "ControlWalkRun.h"
#include "RowTableDouble.h"
#include "WalkAccounts.h"

#include <gtest/gtest.h>

#include <optional>

namespace first_run_walk {

using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::ControlWalkPlan;
using quorvel::test::ControlWalkResult;
using quorvel::test::RecordedRequest;
using quorvel::test::RowTableDouble;
using quorvel::test::ScriptedReply;

inline const QByteArray recordings = QByteArrayLiteral("/storage/v1/object/journal-recordings/");

// The dictation's words, and the practice note's way: its recording stored, its row kept, and the transcription it
// asks for finishing the note as the backend's processing does. Lives as long as the run.
struct Backend
{
    explicit Backend(BackendDouble &backend)
        : backend(backend)
        , entries(backend, "journal_entries")
    {
        backend.on("POST", "/functions/v1/transcribe-dictation",
                   ScriptedReply::json(200, {{"raw_text", "remind me to call sam about the venue"},
                                             {"text", "Remind me to call Sam about the venue."}}));
        backend.onPrefix("POST", recordings, [](const RecordedRequest &request) {
            return ScriptedReply::json(200, {{"Key", request.path.mid(int(qstrlen("/storage/v1/object/"))).toStdString()}});
        });
        backend.on("POST", "/functions/v1/transcribe-audio", [this](const RecordedRequest &request) {
            const QString id = QString::fromStdString(request.json().value("entry_id", std::string()));
            if (entries.row(id))
                entries.changeElsewhere(id, {{"processing_status", "completed"},
                                             {"raw_content", "Call Sam about the venue before Friday."},
                                             {"content", "Call Sam about the venue before Friday."},
                                             {"title", "Venue call with Sam"},
                                             {"ai_summary", "Sam needs a call about the venue before Friday."}});
            return ScriptedReply::json(200, {{"accepted", true}});
        });
    }

    BackendDouble &backend;
    RowTableDouble entries;
};

// Every press through the desktop's pointer (`seatDisplay`: the X server a compositor takes its seat from, empty
// for XTEST through XWayland). The card's button waits while a take is on its way (it reads "Start" again then),
// and the wizard's own button while the island's beats are on.
inline ControlWalkPlan plan(QString seatDisplay)
{
    using namespace Qt::StringLiterals;
    return ControlWalkPlan{.seed = 1,
                           .presses = 80,
                           .script = {u"hover:quickActionsIslandSurface"_s, u"press:cardPrimary\"Next\""_s,
                                      u"press:cardFallbackButton!cardSpinner!cardResult"_s, u"press:cardAllowSystemAudio"_s,
                                      u"press:cardPrimary\"Next\""_s, u"press:readyOpenNote"_s,
                                      u"press:firstRunWizardFinish!islandBeatStep"_s,
                                      u"press:firstRunWizardFinish!islandBeatStep"_s},
                           .onlyScript = true,
                           .ceilingMs = 180000,
                           .cycle = true,
                           .stepTurns = 8,
                           .xOnly = true,
                           .seatDisplay = std::move(seatDisplay),
                           .restEvery = 0};
}

// Waits until the walk opened the last page's note (or the app ended), then reads what the walk found so far (it
// would go on hovering the island). `dictationSent`: whether a recording was sent to be transcribed after the
// dictation's button was pressed through the desktop (a press the walk made with Qt's events, the card still
// moving under the island, does not count).
inline ControlWalkResult walkToTheEnd(AppLaunch &launch, const Backend &backend, const ControlWalkPlan &walk,
                                      bool *dictationSent)
{
    using namespace Qt::StringLiterals;
    const auto walked = [&] { return AppLaunch::contents(launch.homeFile(u"walk.txt"_s)); };
    const auto dictations = [&] { return backend.backend.requestsTo("POST", "/functions/v1/transcribe-dictation").size(); };
    std::optional<qsizetype> beforePress;
    *dictationSent = false;
    const bool ended = quorvel::test::waitUntil([&] {
        if (!beforePress && walked().contains(u"cardFallbackButton \"Start\" (X)"_s))
            beforePress = dictations();
        *dictationSent = *dictationSent || (beforePress && dictations() > *beforePress);
        return walked().contains(u"readyOpenNote \"Open\""_s) || launch.app().state() == QProcess::NotRunning;
    }, walk.ceilingMs);
    EXPECT_TRUE(ended) << "the first run did not reach its last page's first note";
    ControlWalkPlan read = walk;
    read.ceilingMs = 0;
    return finishControlWalk(launch, read);
}

inline void expectDone(AppLaunch &launch, const Backend &backend, const ControlWalkResult &result, bool dictationSent)
{
    using namespace Qt::StringLiterals;
    const QString walked = AppLaunch::contents(launch.homeFile(u"walk.txt"_s));
    const QString output = launch.output();
    // The app's last lines first and the walk's first rounds: a run that stopped going on repeats its rounds.
    const std::string trail = (u"--- app:\n"_s + quorvel::test::lastLines(output, 60) + u"\n--- walk:\n"_s
                               + walked.split(u'\n').mid(0, 40).join(u'\n'))
                                  .toStdString();
    EXPECT_TRUE(dictationSent) << "no recording was sent after the dictation's button was pressed through the desktop\n" << trail;
    EXPECT_TRUE(output.contains(u"island beat delivered"_s)) << "the island's beat was not delivered by hovering\n" << trail;
    for (const char *beat : {"dictate", "quickNote", "meeting"})
        EXPECT_TRUE(output.contains(u"[IslandOnboarding] begin "_s + QLatin1String(beat))) << beat << '\n' << trail;
    // Each beat ended by its card's Next through the desktop, in turn: four of them, the meeting's after system audio.
    const QStringList pressed = walked.split(u'\n').filter(u" press "_s);
    const QStringList cardPresses = pressed.filter(u" press onboarding-card "_s);
    EXPECT_TRUE(cardPresses.filter(u"cardSkip"_s).isEmpty()) << "a beat was skipped\n" << trail;
    EXPECT_TRUE(cardPresses.filter(u"cardPrimary \"Continue\""_s).isEmpty()) << "the meeting went on without system audio\n" << trail;
    EXPECT_EQ(cardPresses.filter(u"cardPrimary \"Next\" (X)"_s).size(), 4) << trail;
    EXPECT_EQ(cardPresses.filter(u"cardFallbackButton \"Stop\" (X)"_s).size(), 2) << "the dictation and the note each stopped\n" << trail;
    EXPECT_FALSE(cardPresses.filter(u"cardAllowSystemAudio"_s).isEmpty()) << trail;
    // The practice note through the backend, and the last page offering it finished.
    const QList<RecordedRequest> uploads = backend.backend.requestsUnder("POST", recordings);
    EXPECT_EQ(uploads.size(), 1) << "the recording was not uploaded once\n" << trail;
    for (const RecordedRequest &upload : uploads)
        EXPECT_TRUE(upload.path.toLower().contains(QByteArray(walk_accounts::userId) + '/')) << upload.path.toStdString();
    EXPECT_EQ(backend.entries.inserts, 1) << trail;
    EXPECT_EQ(backend.backend.requestsTo("POST", "/functions/v1/transcribe-audio").size(), 1) << trail;
    EXPECT_FALSE(pressed.filter(u"readyOpenNote \"Open\" (X)"_s).isEmpty()) << "the finished note was not offered on the last page\n" << trail;
    QSettings preferences(launch.homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s), QSettings::IniFormat);
    EXPECT_TRUE(preferences.value(u"mac.firstRun.completed.v1"_s).toBool()) << "the first run did not end\n" << trail;
    EXPECT_TRUE(result.appAlive) << result.tail.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'\n').toStdString();
}

} // namespace first_run_walk
