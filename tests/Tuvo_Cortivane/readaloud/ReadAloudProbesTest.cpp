/*
 * Runs the read-aloud probes, small self-checks that write a text report, and compares those
 * reports line by line. Two tests call the report formatters directly with fixed values. The
 * others start a probe by name with the fixture's setup, let it run, and read the file it leaves.
 * The long read and the placement probe need the manual clock moved on, while the voice and
 * recognition probes only need the event loop to turn. Since a report's existence is the usual
 * sign that a probe is done, a test that runs one twice must remove the old report or wait for
 * different content.
 */
#include "FakeSpeech.h"
#include "ManualClock.h"

#include "DesktopScreenTextCapture.h"
#include "NaturalSpeechEngine.h"
#include "ReadAloudCoordinator.h"
#include "ReadAloudProbes.h"
#include "audio/ScriptedAudioPlayer.h"
#include "preferences/InMemoryPreferences.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The probes over fakes: reports into a temporary folder, the speech service and players scripted, virtual time.
class ReadAloudProbesTest : public ::testing::Test
{
public:
    ReadAloudProbesTest()
    {
        players.duration = 3.0;
        // setup keeps plain pointers to the fixture's clock and players and lambdas that capture
        // `this`, so it must not be used after the fixture is gone.
        setup.clock = &clock;
        setup.reportFolder = root.filePath(u"snapshots"_s);
        setup.scratchFolder = root.filePath(u"scratch"_s);
        // The voice probes get the fake directly and finish without any virtual time. Only engines
        // from makeNatural go through slowSpeech() and wait for the clock.
        setup.synthesize = speech.function();
        setup.naturalVoice = [] { return u"sage"_s; };
        setup.makeNatural = [this] {
            return std::make_unique<NaturalSpeechEngine>(NaturalSpeechEngine::Setup{
                .synthesize = [this](QString text, QString voice) { return slowSpeech(text, voice); },
                .players = &players,
                .clock = &clock,
                .voiceProvider = setup.naturalVoice,
                .scratchRoot = root.path(),
            });
        };
    }

    // The texts are taken by value because the coroutine is suspended in the sleep, and references
    // to the caller's strings could be dead when it resumes. The sleep ends only when a test
    // advances the clock by speechDelay.
    QCoro::Task<QByteArray> slowSpeech(QString text, QString voice)
    {
        co_await clock.sleep(speechDelay);
        co_return co_await speech.function()(std::move(text), std::move(voice));
    }

    // A report that cannot be opened reads as an empty string. Splitting that gives one line, so
    // the line counts asserted in the tests also catch a report that was never written.
    QString report(const QString &name) const
    {
        QFile file(QDir(setup.reportFolder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool hasReport(const QString &name) const { return QFile::exists(QDir(setup.reportFolder).filePath(name)); }

    // Moves virtual time on in quarter seconds, ending each unit once it plays, until the report is written.
    void playUntilReport(const QString &name, bool endUnits)
    {
        // The limit is 2000 steps of 250 ms, or 500 virtual seconds, well past the 90 at which a
        // stalled read is given up. A probe that never reports therefore ends the loop and fails
        // the test instead of hanging it.
        for (int step = 0; step < 2000 && !hasReport(name); ++step) {
            clock.advance(250ms);
            // Advancing the clock only makes work due. Queued continuations need the event loop to
            // run, once after the time step and once more after a unit has ended.
            QCoreApplication::processEvents();
            if (endUnits && players.last() && players.last()->playing) {
                players.last()->end();
                QCoreApplication::processEvents();
            }
        }
    }

    // Declared first and so destroyed last: the folder outlives the players and the setup that
    // work with files in it.
    QTemporaryDir root;
    ManualClock clock;
    FakeSpeech speech;
    std::chrono::milliseconds speechDelay = 600ms;
    ScriptedAudioPlayerFactory players;
    ReadAloudProbes::Setup setup;
};

TEST(ReadAloudProbeReportTest, PlacementIsMeasuredInScreenCoordinatesWithYDown)
{
    const QRectF button(1180, 40, 28, 28);
    const QList<QRectF> screens{QRectF(0, 0, 1920, 1080)};
    // Gap 0: the card's top (window top + 34) at the button's bottom.
    const QRectF touching(1180 + 14 - 200 - 34, 68 - 34, 400 + 68, 300 + 68);
    EXPECT_EQ(ReadAloudProbes::placementReport(button, touching, screens),
              (QStringList{u"button   x=1180 y=40 w=28 h=28"_s, u"card     x=994 y=68 w=400 h=300"_s,
                           u"gap below button = 0pt"_s, u"horizontal offset from button centre = 0pt"_s,
                           u"PASS — hangs under the button and fits on screen"_s}));

    struct Case
    {
        const char *name;
        std::optional<QRectF> anchor;
        std::optional<QRectF> frame;
        QString last;
    };
    // The verdict names each condition by itself. One point up puts the card's top at 67, above
    // the button's bottom at 68. Moving down by 800 gives a card from 868 to 1168, past the
    // screen's 1080. With no panel, the anchor is still printed, with its fractions.
    const QList<Case> cases{
        {"no anchor", std::nullopt, touching, u"FAIL — no toolbar anchor or no panel (anchor=nil)"_s},
        {"no panel", button, std::nullopt,
         u"FAIL — no toolbar anchor or no panel (anchor=Optional((1180.0, 40.0, 28.0, 28.0)))"_s},
        {"fractions kept", QRectF(10.5, 2.25, 28, 28), std::nullopt,
         u"FAIL — no toolbar anchor or no panel (anchor=Optional((10.5, 2.25, 28.0, 28.0)))"_s},
        {"one point too high", button, touching.translated(0, -1), u"FAIL — below=false onScreen=true"_s},
        {"below but off the screen's bottom", button, touching.translated(0, 800), u"FAIL — below=true onScreen=false"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadAloudProbes::placementReport(c.anchor, c.frame, screens).last(), c.last) << c.name;
    EXPECT_EQ(ReadAloudProbes::placementReport(button, touching.translated(30, 10), screens).mid(2, 2),
              (QStringList{u"gap below button = 10pt"_s, u"horizontal offset from button centre = 30pt"_s}));
}

TEST(ReadAloudProbeReportTest, RecognitionLinesCountCharactersAndQuoteTheStart)
{
    using Kind = TextRecognitionResult::Kind;
    // The family emoji is several code points joined together but counts as one character, which
    // makes the total 52; QString::size() would be larger. The quoted start stops after 40
    // characters, in the middle of "love".
    const QString longText = u"Promise, progression, payoff. People love 👩‍👩‍👧 to talk."_s;
    struct Case
    {
        TextRecognitionResult result;
        QString line;
    };
    // The thumb with its skin tone also counts once, so the first text has 12 characters. The time
    // is printed with two decimals for text and for no text, and left out for unreadable and
    // failed results.
    const QList<Case> cases{
        {{Kind::text, u"Short 👍🏽 text"_s, {}}, u"cold: 12 chars in 1.25s — starts “Short 👍🏽 text”"_s},
        {{Kind::text, longText, {}}, u"cold: 52 chars in 1.25s — starts “Promise, progression, payoff. People lov”"_s},
        {{Kind::noText, {}, {}}, u"cold: NO TEXT in 1.25s"_s},
        {{Kind::unreadable, {}, {}}, u"cold: UNREADABLE"_s},
        {{Kind::failed, {}, u"the text recognition data is not installed"_s},
         u"cold: FAILED the text recognition data is not installed"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadAloudProbes::recognitionLine(u"cold"_s, c.result, 1.25), c.line);
}

TEST_F(ReadAloudProbesTest, ALongReadPlaysEveryUnitSilentlyAndTimesItsWaits)
{
    // This probe needs no coordinator, hence the null; it reads through the engine that
    // makeNatural builds.
    ReadAloudProbes::start(u"longread"_s, nullptr, setup);
    playUntilReport(u"longread.txt"_s, true);
    const QStringList lines = report(u"longread.txt"_s).split(u'\n');
    ASSERT_EQ(lines.size(), 3) << report(u"longread.txt"_s).toStdString();
    // Four units (the first cut after its first sentence); each new unit waited for its audio once.
    EXPECT_TRUE(lines[0].startsWith(u"units=4 played=[0, 1, 2, 3] finished=true seconds="_s)) << lines[0].toStdString();
    // The first wait is the delay that slowSpeech() adds, as the probe measures it. Changing
    // speechDelay or the step in playUntilReport() can change this figure.
    EXPECT_TRUE(lines[1].startsWith(u"waits=[0.8, "_s)) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(u"FAILURE"_s));
    EXPECT_EQ(lines[2], u"PASS — every unit played in order"_s);
    ASSERT_GT(players.createdCount(), 0);
    // Entries can be null once their player is gone, so only the remaining ones are checked.
    // Muting is what lets the probe run without a sound.
    for (const auto &player : players.players)
        if (player)
            EXPECT_TRUE(player->muted);
    EXPECT_EQ(speech.voices.value(0), u"sage"_s);
}

TEST_F(ReadAloudProbesTest, ALongReadThatStallsIsStoppedAfterNinetySecondsAndAFailureEndsItAtOnce)
{
    ReadAloudProbes::start(u"longread"_s, nullptr, setup);
    // With endUnits false the first unit starts and never ends, so only unit 0 is listed. As no
    // later unit ever waits for audio, the worst gap after the first stays at 0.0.
    playUntilReport(u"longread.txt"_s, false);
    QStringList lines = report(u"longread.txt"_s).split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], u"units=4 played=[0] finished=false seconds=90.0"_s);
    EXPECT_EQ(lines[1], u"waits=[0.8] worstGapAfterFirst=0.0s"_s);
    EXPECT_EQ(lines[2], u"FAIL — the read did not reach the end"_s);

    // playUntilReport() returns at once if the file exists, so without this the second half would
    // read the first run's report.
    QFile::remove(QDir(setup.reportFolder).filePath(u"longread.txt"_s));
    // The first unit's own text fails, so nothing is ever played. The report must come after about
    // one second, not after the 90 second limit.
    speech.failing.insert(u"Promise, progression, payoff."_s);
    ReadAloudProbes::start(u"longread"_s, nullptr, setup);
    playUntilReport(u"longread.txt"_s, false);
    lines = report(u"longread.txt"_s).split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(u"finished=false seconds=1.0"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u" FAILURE="_s)) << lines[1].toStdString();
    EXPECT_EQ(lines[2], u"FAIL — the read did not reach the end"_s);
}

TEST_F(ReadAloudProbesTest, VoiceSamplesAreKeptPerVoiceAndOfflineEveryVoiceFails)
{
    ReadAloudProbes::start(u"voicesamples"_s, nullptr, setup);
    // This waits in real time, up to ten seconds, and leaves the manual clock alone, because the
    // samples are requested through the fake without its delay.
    EXPECT_TRUE(test::waitUntil([this] { return hasReport(u"voicesamples.txt"_s); }, 10000));
    const QString sentence = speech.requests.value(0);
    EXPECT_TRUE(sentence.startsWith(u"Hi "_s) && sentence.contains(u"three o'clock slot?"_s));
    // The fake answers with "mp3:" followed by the text, so the size is 4 plus the sentence in
    // UTF-8. arg() fills in each %1, which gives the four voices the same count.
    const QString bytes = QString::number(QByteArray("mp3:").size() + sentence.toUtf8().size());
    EXPECT_EQ(report(u"voicesamples.txt"_s), u"OK nova bytes=%1\nOK sage bytes=%1\nOK echo bytes=%1\nOK alloy bytes=%1"_s.arg(bytes));
    EXPECT_EQ(speech.voices, (QStringList{u"nova"_s, u"sage"_s, u"echo"_s, u"alloy"_s}));
    QFile sample(QDir(setup.reportFolder).filePath(u"voice-echo.mp3"_s));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    EXPECT_EQ(sample.readAll(), QByteArray("mp3:") + sentence.toUtf8());

    // Removes the old report and the samples together. The wait below then sees only the new
    // report, and the closing check for mp3 files is not upset by the first run.
    QDir(setup.reportFolder).removeRecursively();
    // The same sentence is sent for each voice, so failing this one text fails all four. The probe
    // must still go through the whole list and give one line per voice.
    speech.failing.insert(sentence);
    ReadAloudProbes::start(u"voicesamples"_s, nullptr, setup);
    EXPECT_TRUE(test::waitUntil([this] { return hasReport(u"voicesamples.txt"_s); }, 10000));
    const QStringList lines = report(u"voicesamples.txt"_s).split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith(u"FAIL "_s) && line.endsWith(u"Speech request failed (500): the voice is down"_s))
            << line.toStdString();
    EXPECT_TRUE(QDir(setup.reportFolder).entryList({u"*.mp3"_s}).isEmpty());
}

TEST_F(ReadAloudProbesTest, TheVoiceCheckNamesTheNaturalVoiceOrTheError)
{
    ReadAloudProbes::start(u"voicecheck"_s, nullptr, setup);
    EXPECT_TRUE(test::waitUntil([this] { return hasReport(u"voicecheck.txt"_s); }, 10000));
    // The 38 bytes are 4 for "mp3:" and 34 for the sentence. The time is 0.00 because nothing
    // advances the manual clock.
    EXPECT_EQ(report(u"voicecheck.txt"_s), u"OK voice=sage bytes=38 seconds=0.00"_s);
    EXPECT_EQ(speech.requests, QStringList{u"Testing the natural reading voice."_s});

    speech.failing.insert(u"Testing the natural reading voice."_s);
    ReadAloudProbes::start(u"voicecheck"_s, nullptr, setup);
    // The first report is still in place, so its existence proves nothing here. The wait is for
    // the new content to replace it.
    EXPECT_TRUE(test::waitUntil([this] { return report(u"voicecheck.txt"_s).startsWith(u"FAIL"_s); }, 10000));
    EXPECT_EQ(report(u"voicecheck.txt"_s), u"FAIL Speech request failed (500): the voice is down"_s);
}

TEST_F(ReadAloudProbesTest, TheRecognitionProbeReadsItsPageTwiceAndRemovesIt)
{
    const QStringList languages{u"en-US"_s};
    // Here the desktop recognizer itself runs on the page that the probe draws, not a fake, which
    // is why the wait below allows five minutes. The languages are captured by value, so the
    // function stays valid wherever the setup is copied.
    setup.recognizeImage = [languages](const QString &file) {
        return DesktopScreenTextCapture::recognizeImage(file, languages);
    };
    setup.preflight = [] { return false; };
    // The two permission checks are made to disagree. The report shows both answers, and the
    // window probe's true decides hasPermission although the preflight said false.
    setup.windowProbe = [] { return std::optional<bool>(true); };
    ReadAloudProbes::start(u"ocrcheck"_s, nullptr, setup);
    EXPECT_TRUE(test::waitUntil([this] { return hasReport(u"ocrcheck.txt"_s); }, 300000));
    const QStringList lines = report(u"ocrcheck.txt"_s).split(u'\n');
    ASSERT_EQ(lines.size(), 4) << report(u"ocrcheck.txt"_s).toStdString();
    EXPECT_EQ(lines[0], u"test page 1728×1117 px"_s);
    EXPECT_TRUE(lines[1].startsWith(u"cold: "_s) && lines[1].contains(u"— starts “Promise, progression, payoff."_s))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"warm: "_s)) << lines[2].toStdString();
    EXPECT_EQ(lines[3], u"preflight=false windowProbe=Optional(true) hasPermission=true"_s);
    // The page must be gone once the report is there, and the folder that held it must not be
    // readable by the group or by others.
    EXPECT_TRUE(QDir(setup.scratchFolder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QFile(setup.scratchFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A page that cannot be written is the one FAIL line.
    QFile::remove(QDir(setup.reportFolder).filePath(u"ocrcheck.txt"_s));
    setup.scratchFolder.clear();
    ReadAloudProbes::start(u"ocrcheck"_s, nullptr, setup);
    EXPECT_TRUE(test::waitUntil([this] { return hasReport(u"ocrcheck.txt"_s); }, 10000));
    EXPECT_EQ(report(u"ocrcheck.txt"_s), u"FAIL — could not write the test page"_s);
}

TEST_F(ReadAloudProbesTest, ThePlacementProbeOpensTheChooserAndWithoutAnAnchorSaysNil)
{
    // The coordinator gets bare pointers to these objects, and startProbe refers to `started`, so
    // all of them are declared before it and outlive it.
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    QStringList started;
    ReadAloudCoordinator::Services services;
    services.shortcuts = &shortcuts;
    services.preferences = &preferences;
    services.clock = &clock;
    // The probe receives the coordinator that started it, since it has to open that coordinator's
    // chooser itself.
    services.startProbe = [this, &started](const QString &mode, ReadAloudCoordinator &coordinator) {
        started << mode;
        ReadAloudProbes::start(mode, &coordinator, setup);
    };
    ReadAloudCoordinator coordinator(std::move(services));
    coordinator.runDemo({u"app"_s, u"--demo-read-aloud"_s, u"dropdown"_s});
    EXPECT_EQ(started, QStringList{u"dropdown"_s});
    // The chooser opens at exactly five virtual seconds: at 4.9 s the phase is still idle, and the
    // next 0.1 s changes it. Stepping to either side of the moment pins the delay down.
    clock.advance(4900ms);
    EXPECT_EQ(coordinator.phase(), ReadAloudCoordinator::Phase::idle);
    clock.advance(100ms);
    EXPECT_EQ(coordinator.phase(), ReadAloudCoordinator::Phase::choosing);
    EXPECT_TRUE(coordinator.openedFromToolbar());
    // The measurement follows within two more seconds. No panel or toolbar button exists in this
    // test, so the report has to say nil, and the chooser stays open afterwards.
    clock.advance(2s);
    EXPECT_EQ(report(u"dropdown.txt"_s), u"FAIL — no toolbar anchor or no panel (anchor=nil)"_s);
    EXPECT_EQ(coordinator.phase(), ReadAloudCoordinator::Phase::choosing);

    // A probe name in another case starts nothing.
    coordinator.runDemo({u"app"_s, u"--demo-read-aloud"_s, u"Dropdown"_s});
    EXPECT_EQ(started.size(), 1);
}

} // namespace
} // namespace quorvel::test
