#include "PrivateSpeechDispatcher.h"
#include "PulseServer.h"

#include "InMemoryShortcutRegistry.h"
#include "ReadAloudSettingsPageState.h"
#include "SpeechReader.h"
#include "SystemSpeechEngine.h"
#include "preferences/InMemoryPreferences.h"
#include "speech/SpeechDispatcherSynthesizer.h"
#include "EventWait.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The loudest sample on the private server's null sink while it was recorded.
class SystemVoiceMonitor
{
public:
    SystemVoiceMonitor()
    {
        m_process.start(u"parec"_s, {u"--device=testsink.monitor"_s, u"--raw"_s, u"--format=float32le"_s,
                                     u"--channels=1"_s, u"--rate=22050"_s});
        m_process.waitForStarted(5000);
    }
    ~SystemVoiceMonitor()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    float stopAndPeak()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        m_bytes += m_process.readAllStandardOutput();
        return peakFrom(0);
    }
    // Seconds recorded so far.
    double recordedSeconds()
    {
        m_bytes += m_process.readAllStandardOutput();
        return double(m_bytes.size()) / sizeof(float) / rate;
    }
    // The loudest sample recorded after the first `seconds`.
    float peakFrom(double seconds) const
    {
        float peak = 0;
        for (qsizetype i = qsizetype(seconds * rate) * qsizetype(sizeof(float)); i + qsizetype(sizeof(float)) <= m_bytes.size();
             i += sizeof(float)) {
            float sample;
            std::memcpy(&sample, m_bytes.constData() + i, sizeof sample);
            peak = std::max(peak, std::abs(sample));
        }
        return peak;
    }

private:
    static constexpr int rate = 22050;
    QProcess m_process;
    QByteArray m_bytes;
};

// A private speech-dispatcher speaking espeak-ng into the private PulseAudio server. One dispatcher serves the
// suite: its start and its first speech (which loads the espeak-ng module) take seconds, and no test changes it.
// The synthesizer is one of the suite's own, opened once as the app opens its one.
class SystemVoicePulseTest : public PulseServerTest
{
protected:
    static void SetUpTestSuite()
    {
        // The sink kept running: on an idle one the dispatcher's first audio waits for the sink's block of up to 2 s.
        server = new PulseServer(PulseServer::Microphone::blockSource, PulseServer::Sink::running);
        if (!server->running())
            return;
        if (QStandardPaths::findExecutable(u"parec"_s).isEmpty()) {
            skipReason = u"parec (pulseaudio-utils) is not installed"_s;
            return;
        }
        dispatcher = new PrivateSpeechDispatcher;
        skipReason = dispatcher->skipReason;
        problem = dispatcher->problem;
        if (!skipReason.isEmpty() || !problem.isEmpty())
            return;
        // One connection for the suite, as the app keeps one: its first voice listing is the slow one.
        qputenv("SPEECHD_ADDRESS", dispatcher->address());
        synthesizer = std::make_shared<SpeechDispatcherSynthesizer>(SpeechDispatcherSynthesizer::Setup{.clock = &Clock::system()});
        QElapsedTimer listing;
        listing.start();
        synthesizer->ask();
        if (!test::waitUntil([] { return synthesizer->availability() == SynthesizerAvailability::ready; }, 30000)) {
            problem = u"speech-dispatcher did not answer with its voices"_s;
            return;
        }
        firstListingMs = listing.elapsed();
    }

    static void TearDownTestSuite()
    {
        synthesizer.reset();
        qunsetenv("SPEECHD_ADDRESS");
        delete dispatcher;
        dispatcher = nullptr;
        skipReason.clear();
        problem.clear();
        PulseServerTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        PulseServerTest::SetUp();
        if (IsSkipped())
            return;
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_TRUE(dispatcher->running()) << "speech-dispatcher stopped";
        engine = std::make_unique<SystemSpeechEngine>(SystemSpeechEngine::Setup{
            .synthesizer = synthesizer,
            .voiceProvider = [] { return QString(); },
            .preferredLanguages = [] { return QStringList{u"en-US"_s}; },
            .guessLanguage = {},
        });
        clock.start();
        engine->onUnitChange = [this](int index) { units << index; };
        engine->onUnitProgress = [this](double fraction) { progress << qMakePair(clock.elapsed(), fraction); };
        engine->onFinish = [this] { ++finishes; };
        engine->onFailure = [this](const QString &message) { failures << message; };
    }

    void TearDown() override
    {
        engine.reset();
        PulseServerTest::TearDown();
    }

    static inline PrivateSpeechDispatcher *dispatcher = nullptr;
    static inline QString skipReason;
    static inline QString problem;
    static inline std::shared_ptr<SpeechDispatcherSynthesizer> synthesizer;
    static inline qint64 firstListingMs = 0;
    std::unique_ptr<SystemSpeechEngine> engine;
    QElapsedTimer clock;
    QList<int> units;
    QList<QPair<qint64, double>> progress;
    int finishes = 0;
    QStringList failures;
};

TEST_F(SystemVoicePulseTest, TwoUnitsAreHeardWithTheWordsFollowingTheSpeech)
{
    SystemVoiceMonitor monitor;
    engine->prepare({u"One two three four five six."_s, u"Seven eight nine ten."_s}, u"en"_s);
    QElapsedTimer playing;
    playing.start();
    engine->play(0, 1.0);
    // The play call runs on the UI thread: it must not list the voices again.
    EXPECT_LT(playing.elapsed(), std::max<qint64>(firstListingMs / 2, 500))
        << "a ceiling under a second listing of the voices (the first took " << firstListingMs
        << " ms); the call itself takes a few ms on a quiet machine";
    ASSERT_TRUE(test::waitUntil([&] { return finishes > 0 || !failures.isEmpty(); }, 30000));
    const float peak = monitor.stopAndPeak();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u' ').toStdString();
    EXPECT_EQ(units, (QList<int>{0, 1}));
    EXPECT_EQ(finishes, 1);
    EXPECT_GT(peak, 0.05f);
    // The highlight moves word by word across the audio, not all at once.
    ASSERT_GE(progress.size(), 8);
    EXPECT_GT(progress.last().first - progress.first().first, 1000);
    EXPECT_DOUBLE_EQ(progress.last().second, 1.0);
}

TEST_F(SystemVoicePulseTest, PauseKeepsTheWordAndStopSilencesLateReports)
{
    engine->prepare({u"One two three four five six seven eight nine ten eleven twelve."_s}, u"en"_s);
    engine->play(0, 1.0);
    ASSERT_TRUE(test::waitUntil([&] { return !progress.isEmpty() && progress.last().second > 0.2; }, 20000));
    engine->pause();
    const double pausedAt = progress.last().second;
    const qsizetype reportsAtPause = progress.size();
    {
        // Heard from the pause on: silent once half a second has passed.
        SystemVoiceMonitor monitor;
        ASSERT_TRUE(test::waitUntil([&] { return monitor.recordedSeconds() >= 1.5; }, 20000));
        EXPECT_LT(monitor.peakFrom(0.5), 0.01f);
    }
    engine->resume(1.0);
    ASSERT_TRUE(test::waitUntil([&] { return progress.size() > reportsAtPause; }, 20000));
    // The resumed reading starts at the paused word, not at the unit's beginning.
    EXPECT_GE(progress.at(reportsAtPause).second, pausedAt);
    engine->stop();
    const qsizetype reportsAtStop = progress.size();
    const int finishesAtStop = finishes;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.size(), reportsAtStop);
    EXPECT_EQ(finishes, finishesAtStop);
}

TEST_F(SystemVoicePulseTest, TheReadAloudPageListsTheDispatchersVoicesAndItsTestVoiceIsHeard)
{
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    SpeechReader reader(SpeechReader::Setup{.preferences = &preferences, .makeSystem = [] {
                                                return std::make_unique<SystemSpeechEngine>(SystemSpeechEngine::Setup{
                                                    .synthesizer = synthesizer,
                                                    .voiceProvider = [] { return QString(); },
                                                    .preferredLanguages = [] { return QStringList{u"en-US"_s}; },
                                                    .guessLanguage = {},
                                                });
                                            }});
    ReadAloudSettingsPageState page({reader, preferences, shortcuts, synthesizer, [] { return false; },
                                     [] {}, [] { return false; }, [] { return std::optional<bool>(); }});
    const QList<SynthesisVoice> installed = synthesizer->voices().value_or(QList<SynthesisVoice>());
    ASSERT_FALSE(installed.isEmpty());
    // Sorted and labelled off the UI thread.
    ASSERT_TRUE(test::waitUntil([&] { return page.systemVoicesNote().isEmpty(); }, 10000));
    const QVariantList listed = page.systemVoices();
    ASSERT_EQ(listed.size(), installed.size() + 1);
    const QList<SynthesisVoice> sorted = ReadAloudSettingsPageState::sortedVoices(installed);
    for (qsizetype i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(listed.at(i + 1).toMap().value(u"value"_s), sorted.at(i).name);

    SystemVoiceMonitor monitor;
    page.setEngine(u"system"_s);
    page.testVoice();
    // Heard on the sink: the sentence's audio arrives within the ceiling.
    EXPECT_TRUE(test::waitUntil([&] { return monitor.recordedSeconds() > 0 && monitor.peakFrom(0) > 0.05f; }, 30000));
    page.leave();
}

} // namespace
} // namespace quorvel::test
