/*
 * Drives the speech engine step by step without network, sound or real waiting. Requests go to a
 * fake service that answers at once or, while held, when the test releases them; players come from
 * a scripted factory, and time moves only when a test advances the clock. The engine's callbacks
 * write into the events and progress lists, so the tests can check order as well as content. A
 * unit goes from request to a unit-N.mp3 file in the scratch folder, then to a player, whose end
 * starts the next unit.
 */
#include "FakeSpeech.h"
#include "FolderOwners.h"
#include "ManualClock.h"

#include "NaturalSpeechEngine.h"
#include "audio/ScriptedAudioPlayer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The natural engine over the fake speech service, scripted players and virtual time, recording what it reports.
class NaturalSpeechEngineTest : public ::testing::Test
{
protected:
    NaturalSpeechEngineTest()
    {
        // Ten seconds make the fractions easy to follow: position 2.0 reads as 0.2.
        players.duration = 10.0;
        engine.onUnitChange = [this](int index) { events << u"unit %1"_s.arg(index); };
        engine.onUnitProgress = [this](double fraction) { progress << fraction; };
        engine.onBuffering = [this](bool buffering) { events << (buffering ? u"buffering"_s : u"ready"_s); };
        engine.onFinish = [this] { events << u"finish"_s; };
        engine.onFailure = [this](const QString &message) { events << u"failure: "_s + message; };
    }

    // The number in each text is its unit's index, so texts(3) gives u0, u1 and u2.
    static QStringList texts(int count)
    {
        QStringList units;
        for (int i = 0; i < count; ++i)
            units << u"u%1"_s.arg(i);
        return units;
    }

    // Ends the unit now playing.
    void endUnit()
    {
        ASSERT_NE(players.last(), nullptr);
        players.last()->end();
        // Lets work queued by the end run before the test looks at the next unit.
        QCoreApplication::processEvents();
    }

    QTemporaryDir root;
    FakeSpeech speech;
    ScriptedAudioPlayerFactory players;
    ManualClock clock;
    QString voice = u"nova"_s;
    // Declared after the speech, players, clock, voice and root it is built from, so they exist
    // before it and are destroyed after it.
    NaturalSpeechEngine engine{NaturalSpeechEngine::Setup{
        .synthesize = speech.function(),
        .players = &players,
        .clock = &clock,
        .voiceProvider = [this] { return voice; },
        .scratchRoot = root.path(),
    }};
    QStringList events;
    QList<double> progress;
};

TEST_F(NaturalSpeechEngineTest, FetchesTwoUnitsAheadAndPlaysEachFromItsFile)
{
    // Holding the answers keeps the engine waiting, so the buffering state and the order of
    // requests can be seen.
    speech.hold = true;
    engine.prepare(texts(5), std::nullopt);
    engine.play(0, 1.25);
    EXPECT_EQ(speech.requests, (QStringList{u"u0"_s, u"u1"_s, u"u2"_s}));
    EXPECT_EQ(events, (QStringList{u"unit 0"_s, u"buffering"_s}));
    EXPECT_EQ(players.createdCount(), 0);

    speech.release(u"u0"_s);
    // No events are processed after the release, so the player must exist as soon as the audio has
    // arrived.
    ASSERT_EQ(players.createdCount(), 1);
    ScriptedAudioPlayer *first = players.last();
    EXPECT_TRUE(first->playing);
    EXPECT_FLOAT_EQ(first->rate, 1.25f);
    EXPECT_EQ(QFileInfo(first->url.toLocalFile()).fileName(), u"unit-0.mp3"_s);
    QFile file(first->url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("mp3:u0"));

    // Unit 1 joins its running prefetch; only unit 3 is new.
    speech.release(u"u1"_s);
    speech.release(u"u2"_s);
    endUnit();
    EXPECT_EQ(speech.requests, (QStringList{u"u0"_s, u"u1"_s, u"u2"_s, u"u3"_s}));
    speech.release(u"u3"_s);
    EXPECT_EQ(QFileInfo(players.last()->url.toLocalFile()).fileName(), u"unit-1.mp3"_s);
    // Unit 2 starts and u4 is asked for, still held; the next end starts unit 3. Then u4 is
    // released so that the last unit has its audio when its turn comes.
    endUnit();
    endUnit();
    speech.release(u"u4"_s);
    endUnit();
    // At the last unit there is nothing left to fetch.
    EXPECT_EQ(speech.requests.size(), 5);
    endUnit();
    EXPECT_EQ(events.filter(u"finish"_s).size(), 1);
    EXPECT_EQ(events.last(), u"finish"_s);
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_EQ(speech.voices, QStringList(5, u"nova"_s));
}

TEST_F(NaturalSpeechEngineTest, AReplayedUnitPlaysItsKeptFileWithoutANewRequest)
{
    engine.prepare(texts(4), std::nullopt);
    engine.play(0, 1.0);
    endUnit();
    endUnit();
    endUnit();
    // Three ends have brought the reading to unit 3, and all four texts were asked for. A larger
    // count after going back could only mean that a kept file was fetched again.
    const qsizetype asked = speech.requests.size();
    engine.play(2, 1.0);
    EXPECT_EQ(speech.requests.size(), asked);
    EXPECT_EQ(QFileInfo(players.last()->url.toLocalFile()).fileName(), u"unit-2.mp3"_s);
    EXPECT_TRUE(players.last()->playing);
}

TEST_F(NaturalSpeechEngineTest, AFailedPrefetchIsAskedAgainAndOnlyItsOwnFailureIsReported)
{
    // While unit 0 plays, u1 is only a prefetch, so its failure stays silent until the unit is
    // needed.
    speech.failing.insert(u"u1"_s);
    engine.prepare(texts(3), std::nullopt);
    engine.play(0, 1.0);
    EXPECT_EQ(events.filter(u"failure"_s).size(), 0) << "a failed prefetch reports nothing";

    speech.failing.clear();
    // Unit 1 is now the one to play and has no file, so it is asked for a second time, and this
    // time it succeeds.
    endUnit();
    EXPECT_EQ(speech.requests.count(u"u1"_s), 2);
    EXPECT_EQ(events.filter(u"failure"_s).size(), 0);
    EXPECT_EQ(QFileInfo(players.last()->url.toLocalFile()).fileName(), u"unit-1.mp3"_s);

    speech.failing.insert(u"u0"_s);
    // Preparing again starts a new text even with the same strings: u0 is requested anew, and as
    // the current unit its failure is reported.
    engine.prepare(texts(3), std::nullopt);
    engine.play(0, 1.0);
    // Buffering ends before the failure is told, so a listener is not left showing a wait.
    EXPECT_EQ(events.mid(events.size() - 2),
              (QStringList{u"ready"_s, u"failure: Speech request failed (500): the voice is down"_s}));
}

// A player that cannot be made (GStreamer or its elements missing) is failed before anything listens to it.
TEST_F(NaturalSpeechEngineTest, APlayerThatFailedAsItWasMadeReportsTheFailure)
{
    players.failWith = u"GStreamer could not be opened"_s;
    engine.prepare(texts(2), std::nullopt);
    engine.play(0, 1.0);
    // The report may come through the event loop. Its wording is the engine's own, not the
    // player's text.
    QCoreApplication::processEvents();
    EXPECT_EQ(events.filter(u"failure"_s), QStringList{u"failure: The voice's audio could not be played."_s});
}

TEST_F(NaturalSpeechEngineTest, ProgressIsReportedEveryFifthOfASecondOfTheClock)
{
    engine.prepare(texts(2), std::nullopt);
    engine.play(0, 1.0);
    players.last()->position = 2.0;
    // One millisecond short of the 200 ms step nothing is reported; the next one brings 2.0 / 10.0
    // = 0.2.
    clock.advance(199ms);
    EXPECT_TRUE(progress.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(progress, (QList<double>{0.2}));
    players.last()->position = 12.0; // past the end still reads as the end
    // 12.0 of 10.0 seconds would be 1.2, and is capped at 1.0.
    clock.advance(200ms);
    EXPECT_EQ(progress.last(), 1.0);

    // A player of an older reading reports nothing.
    ScriptedAudioPlayer *old = players.last();
    engine.play(1, 1.0);
    const qsizetype before = progress.size();
    old->end();
    EXPECT_EQ(progress.size(), before);
}

TEST_F(NaturalSpeechEngineTest, PauseAndSpeedActOnThePlayerAndAPauseBeforeTheAudioHoldsIt)
{
    engine.prepare(texts(2), std::nullopt);
    engine.play(0, 1.0);
    ScriptedAudioPlayer *player = players.last();
    engine.pause();
    EXPECT_FALSE(player->playing);
    engine.setSpeed(1.5); // paused: only kept
    EXPECT_FALSE(player->playing);
    engine.resume(1.5);
    EXPECT_TRUE(player->playing);
    EXPECT_FLOAT_EQ(player->rate, 1.5f);
    engine.setSpeed(2.0);
    EXPECT_FLOAT_EQ(player->rate, 2.0f);

    // Paused while the first unit's audio of a new text is still on its way: it arrives but waits for resume.
    speech.hold = true;
    engine.prepare(texts(2), std::nullopt);
    engine.play(0, 1.0);
    engine.pause();
    // The arriving audio must not raise this count: the player is made at resume, from the file
    // already saved.
    const int made = players.createdCount();
    speech.release(u"u0"_s);
    EXPECT_EQ(players.createdCount(), made);
    const qsizetype asked = speech.requests.size();
    engine.resume(1.0);
    EXPECT_EQ(players.createdCount(), made + 1);
    EXPECT_TRUE(players.last()->playing);
    EXPECT_EQ(speech.requests.size(), asked) << "the held audio is the kept file";
}

TEST_F(NaturalSpeechEngineTest, VolumeZeroMutesWithTheSameReports)
{
    // Set before any player exists, so the engine has to carry it over to the one it makes later.
    engine.setVolume(0);
    engine.prepare(texts(1), std::nullopt);
    engine.play(0, 1.0);
    EXPECT_TRUE(players.last()->muted);
    endUnit();
    // Buffering and ready are reported even when the audio comes at once.
    EXPECT_EQ(events, (QStringList{u"unit 0"_s, u"buffering"_s, u"ready"_s, u"finish"_s}));
}

TEST_F(NaturalSpeechEngineTest, EachTextHasAPrivateFolderThatStopAndLeftoverCleaningRemove)
{
    engine.stop(); // never prepared: nothing to delete, nothing fails
    engine.prepare(texts(3), std::nullopt);
    const QString folder = engine.scratchFolder();
    ASSERT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    engine.play(0, 1.0);
    // Nothing is held, so play has already fetched and saved the two units ahead.
    EXPECT_TRUE(QFile::exists(folder + u"/unit-2.mp3"_s));

    engine.stop();
    EXPECT_FALSE(QFileInfo::exists(folder));

    // A request still under way when the text is dropped does not make the folder again.
    speech.hold = true;
    engine.prepare(texts(1), std::nullopt);
    const QString second = engine.scratchFolder();
    EXPECT_NE(second, folder);
    engine.play(0, 1.0);
    engine.stop();
    // The answer arrives after stop: it must neither write a file nor report a failure.
    speech.release(u"u0"_s);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(events.filter(u"failure"_s).size(), 0);

    // What a run that died left goes; a live engine's folder (this process's here, another login's alike) stays.
    ASSERT_FALSE(FolderOwners::ofADeadOwner(root.path(), u"read-aloud-LEFT-OVER"_s).isEmpty());
    // A folder that is not a reading's own must survive the cleaning, whoever made it.
    QDir(root.path()).mkdir(u"kept"_s);
    NaturalSpeechEngine live(NaturalSpeechEngine::Setup{
        .synthesize = speech.function(), .players = &players, .clock = &clock, .scratchRoot = root.path()});
    live.prepare(texts(1), std::nullopt);
    NaturalSpeechEngine::removeLeftovers(root.path());
    // QDir sorts by name, so the expected list depends on that order.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{u"kept"_s, QFileInfo(live.scratchFolder()).fileName()}));
}

TEST_F(NaturalSpeechEngineTest, DestructionRemovesTheFolder)
{
    // Kept outside the block so the path can be checked after the engine is gone. There is no
    // stop() here: the destructor alone must clean up.
    QString folder;
    {
        NaturalSpeechEngine other(NaturalSpeechEngine::Setup{
            .synthesize = speech.function(), .players = &players, .clock = &clock, .scratchRoot = root.path()});
        other.prepare(texts(1), std::nullopt);
        folder = other.scratchFolder();
        ASSERT_TRUE(QFileInfo(folder).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
} // namespace quorvel::test
