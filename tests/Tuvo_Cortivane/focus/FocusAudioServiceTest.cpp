/*
 * Checks the focus music modes, the lookup of installed loop files and the playback rules of
 * FocusAudioService, with scripted players in place of real sound. The service gets its players
 * from the fixture's factory and its file paths from locate(), so a test can make a file go
 * missing, refuse a start or move a player's status by hand. The tests then compare currentMode()
 * and isPlaying() with the state of the players created. A switch depends on player status: the
 * old loop plays on until the new one reports readyToPlay, and it stays if the new one fails.
 */
#include "FocusAudioService.h"
#include "LogCapture.h"
#include "audio/ScriptedAudioPlayer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using Mode = FocusMusicMode;

class FocusAudioServiceTest : public ::testing::Test
{
protected:
    // Stands in for the file lookup. It reads the set at the time of the call, so a name added to
    // or removed from it counts from the next play() or resume().
    std::optional<QString> locate(const QString &name) const
    {
        if (missing.contains(name))
            return std::nullopt;
        return u"/loops/"_s + name + u".wav"_s;
    }

    // Discarded players go through deferred deletion, and no event loop runs in these tests. Call
    // this before expecting player(n) to be null.
    static void dropDiscarded() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Gives null both for an index past the end and for a player already deleted, so a test can
    // ask for a player that may not exist.
    ScriptedAudioPlayer *player(int index) const { return players.players.value(index).data(); }

    QSet<QString> missing;
    ScriptedAudioPlayerFactory players;
    // Declared after the set and the factory it uses, so it is built after them and destroyed
    // before them.
    FocusAudioService audio{players, [this](const QString &name) { return locate(name); }};
};

TEST(FocusMusicModeTest, EveryModeHasItsRawValueLabelAndLoop)
{
    struct Row
    {
        Mode mode;
        QString raw, label;
        std::optional<QString> loop;
    };
    const QList<Row> rows{
        {Mode::off, u"Off"_s, u"Off"_s, std::nullopt},
        {Mode::light, u"Light"_s, u"Light (12Hz)"_s, u"FocusPad_Calm_12Hz_48k"_s},
        {Mode::balanced, u"Balanced"_s, u"Balanced (16Hz)"_s, u"FocusPad_Balanced_16Hz_48k"_s},
        {Mode::deep, u"Deep"_s, u"Deep (20Hz)"_s, u"FocusPad_Deep_20Hz_48k"_s},
        {Mode::adhdBoost, u"ADHD Boost"_s, u"ADHD Boost"_s, u"Focus_ADHDboost_48k"_s},
        {Mode::calmCoding, u"Calm Coding"_s, u"Calm Coding"_s, u"Focus_CalmCoding_48k"_s},
        {Mode::cafeMask, u"Cafe Mask"_s, u"Cafe Mask"_s, u"Focus_CafeMask_48k"_s},
    };
    // Has to hold before the loop, which uses the row number as an index into the mode list. The
    // loop therefore checks the order of the modes as well as their texts.
    ASSERT_EQ(allFocusMusicModes().size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        EXPECT_EQ(allFocusMusicModes()[i], row.mode) << i;
        EXPECT_EQ(focusMusicModeRawValue(row.mode), row.raw);
        EXPECT_EQ(focusMusicModeLabel(row.mode), row.label);
        EXPECT_EQ(focusMusicModeResourceName(row.mode), row.loop);
        EXPECT_EQ(focusMusicModeFromRawValue(row.raw), row.mode);
    }
    // The lookup wants the exact raw value: a different case is refused, and so is "Calm", which
    // is just the start of "Calm Coding".
    EXPECT_EQ(focusMusicModeFromRawValue(u"light"_s), std::nullopt);
    EXPECT_EQ(focusMusicModeFromRawValue(u"Calm"_s), std::nullopt);
}

TEST(FocusLoopLocationTest, InstalledLoopsAreFoundInTheDataLocationsByTheirResourceName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/quorvel/sounds"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile loop(folder + u"/Focus_CafeMask_48k.wav"_s);
    // An empty file is enough, since the lookup does not depend on the content.
    ASSERT_TRUE(loop.open(QIODevice::WriteOnly));
    loop.close();

    EXPECT_EQ(FocusAudioService::locateInstalledLoop(u"Focus_CafeMask_48k"_s), loop.fileName());
    EXPECT_EQ(FocusAudioService::locateInstalledLoop(u"Focus_Nothing_48k"_s), std::nullopt);
    loop.remove();
}

TEST_F(FocusAudioServiceTest, PlayStartsAnEndlessLoopAtTheVolumeAndTheSameModeAgainChangesNothing)
{
    // No player exists yet, so the service has to remember the volume and hand it to the one that
    // play() creates.
    audio.setVolume(0.4f);
    audio.play(Mode::light);
    ASSERT_EQ(players.createdCount(), 1);
    ScriptedAudioPlayer *light = player(0);
    EXPECT_EQ(light->url.toLocalFile(), u"/loops/FocusPad_Calm_12Hz_48k.wav"_s);
    EXPECT_TRUE(light->playing);
    EXPECT_TRUE(light->looping);
    EXPECT_FLOAT_EQ(light->volume, 0.4f);
    EXPECT_EQ(audio.currentMode(), Mode::light);
    EXPECT_TRUE(audio.isPlaying());

    int changes = 0;
    QObject::connect(&audio, &FocusAudioService::currentModeChanged, [&] { ++changes; });
    QObject::connect(&audio, &FocusAudioService::isPlayingChanged, [&] { ++changes; });
    // Both signals feed one counter, so 0 afterwards means that neither was sent.
    audio.play(Mode::light);
    EXPECT_EQ(players.createdCount(), 1);
    EXPECT_EQ(changes, 0);

    audio.setVolume(2.0f); // applied at once, clamped
    EXPECT_FLOAT_EQ(light->volume, 1.0f);

    // Playing off works as a stop: the player is discarded, and the mode and the playing flag
    // follow.
    audio.play(Mode::off);
    dropDiscarded();
    EXPECT_EQ(player(0), nullptr);
    EXPECT_EQ(audio.currentMode(), Mode::off);
    EXPECT_FALSE(audio.isPlaying());
}

TEST_F(FocusAudioServiceTest, ASwitchStartsTheNewLoopBeforeTheOldOneStops)
{
    audio.play(Mode::balanced);
    player(0)->setStatus(AudioPlayer::Status::readyToPlay);

    bool oldPlayedWhenNewStarted = false;
    // The slot runs inside play(), at the moment the mode changes. It sees whether both loops
    // sound at that point, which a check after play() has returned could not tell.
    QObject::connect(&audio, &FocusAudioService::currentModeChanged, [&] {
        oldPlayedWhenNewStarted = player(0) && player(0)->playing && player(1) && player(1)->playing;
    });
    audio.play(Mode::deep);
    EXPECT_TRUE(oldPlayedWhenNewStarted);
    EXPECT_EQ(audio.currentMode(), Mode::deep);
    EXPECT_TRUE(audio.isPlaying());
    // The old loop is heard until the new one has opened.
    EXPECT_TRUE(player(0)->playing);
    // Opening the new loop ends the overlap: the old player stops at once, but its object is gone
    // only after the deferred delete has been delivered.
    player(1)->setStatus(AudioPlayer::Status::readyToPlay);
    EXPECT_FALSE(player(0)->playing);
    dropDiscarded();
    EXPECT_EQ(player(0), nullptr);
    EXPECT_TRUE(player(1)->playing);
}

TEST_F(FocusAudioServiceTest, ALoopThatCannotStartKeepsTheOneThatPlays)
{
    audio.play(Mode::balanced);
    player(0)->setStatus(AudioPlayer::Status::readyToPlay);

    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        QString line;
    };
    // The cases run in this order on one fixture, and each later one undoes the setup before it:
    // the second clears the missing name, the third clears failWith. A new case has to do the
    // same.
    const QList<Case> cases{
        {"missing file", [&] { missing.insert(u"Focus_CafeMask_48k"_s); },
         u"[FocusAudio] missing WAV file: Focus_CafeMask_48k"_s},
        {"refused at once", [&] {
             missing.clear();
             players.failWith = u"not a WAV file"_s;
         },
         u"[FocusAudio] play failed for Focus_CafeMask_48k: not a WAV file"_s},
        {"failed after play returned", [&] { players.failWith.clear(); },
         u"[FocusAudio] play failed for Focus_CafeMask_48k: playback failed (gst-stream-error-quark 7)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        c.arrange();
        // Tells whether this play() made a player. Without the count, the late failure below could
        // be given to an older one, such as the balanced loop that has to survive.
        const int before = players.createdCount();
        audio.play(Mode::cafeMask);
        // A player that opened reports its failure only after play() returned.
        if (players.createdCount() > before && players.players.last()) {
            ScriptedAudioPlayer *late = players.players.last();
            // The reason is set before the status, because the status change is what the service
            // reacts to and the logged line contains the reason.
            late->failure = u"playback failed (gst-stream-error-quark 7)"_s;
            late->setStatus(AudioPlayer::Status::failed);
        }
        // The whole list is compared, so a second line for the same failure would fail the case
        // too.
        ASSERT_EQ(log.lines(), QStringList{c.line});
        EXPECT_EQ(audio.currentMode(), Mode::balanced);
        EXPECT_TRUE(audio.isPlaying());
        ASSERT_NE(player(0), nullptr);
        EXPECT_TRUE(player(0)->playing);
    }
}

TEST_F(FocusAudioServiceTest, PauseThenResumeContinuesAndPauseThenPlayStartsAgain)
{
    audio.pause();
    audio.resume();
    EXPECT_EQ(players.createdCount(), 0); // silent stays silent

    audio.play(Mode::adhdBoost);
    ScriptedAudioPlayer *first = player(0);
    // A position set by hand serves as a mark: finding 4.5 again after resume() shows that the
    // same player went on from where it stood.
    first->position = 4.5;
    audio.pause();
    EXPECT_FALSE(first->playing);
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_EQ(audio.currentMode(), Mode::adhdBoost);

    audio.resume();
    EXPECT_TRUE(first->playing);
    EXPECT_DOUBLE_EQ(first->position, 4.5);
    EXPECT_EQ(players.createdCount(), 1);

    audio.pause();
    audio.play(Mode::adhdBoost); // a paused loop is not continued by play
    ASSERT_EQ(players.createdCount(), 2);
    EXPECT_TRUE(player(1)->playing);
    dropDiscarded();
    EXPECT_EQ(player(0), nullptr);
}

TEST_F(FocusAudioServiceTest, ResumeRebuildsAPlayerThatFailedAndWaitsWhileTheFileIsMissing)
{
    audio.play(Mode::calmCoding);
    player(0)->failure = u"the device went away"_s;
    player(0)->setStatus(AudioPlayer::Status::failed); // nothing played before it: waiting for a rebuild
    EXPECT_FALSE(audio.isPlaying());
    // With no earlier loop to fall back on, the failed mode is kept although nothing plays. That
    // is how resume() knows which loop to rebuild.
    EXPECT_EQ(audio.currentMode(), Mode::calmCoding);

    // While the file is missing, resume() creates no player and keeps the mode, so a later
    // resume() can try again once the file is back.
    missing.insert(u"Focus_CalmCoding_48k"_s);
    audio.resume();
    EXPECT_EQ(players.createdCount(), 1);
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_EQ(audio.currentMode(), Mode::calmCoding);

    missing.clear();
    audio.resume();
    ASSERT_EQ(players.createdCount(), 2);
    EXPECT_TRUE(player(1)->playing);
    EXPECT_TRUE(audio.isPlaying());

    // Capturing starts only here, after the failures above, so the list covers just the two stops.
    // The second one finds nothing to stop and must stay quiet as well.
    test::LogCapture log;
    audio.stop();
    audio.stop();
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(audio.currentMode(), Mode::off);
}

} // namespace
} // namespace quorvel
