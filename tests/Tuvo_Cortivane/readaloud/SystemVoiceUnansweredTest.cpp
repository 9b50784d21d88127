#include "ChildRun.h"
#include "EventWait.h"
#include "InMemoryShortcutRegistry.h"
#include "ManualClock.h"
#include "PrivateSpeechDispatcher.h"
#include "PulseServer.h"
#include "QmlHarness.h"
#include "ReadAloudSettingsPageState.h"
#include "ShortcutRecorderState.h"
#include "SpeechReader.h"
#include "SpeechServiceStandIn.h"
#include "SystemSpeechEngine.h"
#include "../settings/ReadAloudSettingsPageWindow.h"
#include "preferences/InMemoryPreferences.h"
#include "speech/SpeechDispatcherSynthesizer.h"
#include "speech/SpeechdLibrary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The user-interface thread's budget for one call.
constexpr qint64 uiBudgetMs = 50;

// Ends a test held by the service rather than let it hang: past the ceiling `fire` runs on a thread of its own.
class ServiceWatchdog
{
public:
    ServiceWatchdog(std::chrono::seconds ceiling, std::function<void()> fire)
        : m_thread([this, ceiling, fire = std::move(fire)] {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_for(lock, ceiling, [this] { return m_disarmed; }))
                fire();
        })
    {
    }
    ~ServiceWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_disarmed = false;
    std::thread m_thread;
};

// How long each call held this (the user-interface) thread.
class HeldCalls
{
public:
    template<typename Call>
    void measure(const char *name, Call &&call, qint64 budgetMs = uiBudgetMs)
    {
        QElapsedTimer timer;
        timer.start();
        call();
        m_held.append({QString::fromLatin1(name), timer.elapsed(), budgetMs});
    }
    // "name: ms" of every call over its budget.
    QStringList overBudget() const
    {
        QStringList over;
        for (const Held &held : m_held)
            if (held.ms >= held.budgetMs)
                over << u"%1: %2 ms"_s.arg(held.name).arg(held.ms);
        return over;
    }
    qsizetype count() const { return m_held.size(); }

private:
    struct Held
    {
        QString name;
        qint64 ms;
        qint64 budgetMs;
    };
    QList<Held> m_held;
};

// A page opened builds its items too (some 40 ms in the ci build): its budget is that of the window showing up, far
// below a wait on the service.
constexpr qint64 pageOpenBudgetMs = 1000;

// The longest the event loop went without coming round, while it lives: a 5 ms timer's longest wait.
class LongestTurn
{
public:
    LongestTurn()
    {
        m_since.start();
        m_ticks.setInterval(5);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_ticks.start();
    }
    qint64 longestMs() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_ticks;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Every function of the synthesizer's libspeechd table (the list the table itself is made of) wrapped while it
// lives, each call counted by whether it ran on the user-interface thread.
class SpeechdCallThreads
{
public:
    SpeechdCallThreads()
        : m_table(const_cast<speechd::Functions &>(*speechd::opened().whole()))
    {
        kept() = m_table;
        current() = this;
#define TUVO_SPEECHD_WRAP(name)                                                                                       \
    m_table.name = &Wrapped<decltype(m_table.name)>::template call<&SpeechdCallThreads::kept_##name,                   \
                                                                   &SpeechdCallThreads::name_##name>;
        QUORVEL_SPEECHD_FUNCTIONS(TUVO_SPEECHD_WRAP)
#undef TUVO_SPEECHD_WRAP
    }
    ~SpeechdCallThreads()
    {
        m_table = kept();
        current() = nullptr;
    }

    // Calls by function name, on the UI thread and off it.
    QMap<QString, int> onUiThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_onUi;
    }
    int offUiThread(const QString &name) const
    {
        std::lock_guard lock(m_mutex);
        return m_offUi.value(name);
    }

private:
    template<typename Pointer>
    struct Wrapped;
    template<typename Result, typename... Arguments>
    struct Wrapped<Result (*)(Arguments...)>
    {
        template<Result (*(*Kept)())(Arguments...), const char *(*Name)()>
        static Result call(Arguments... arguments)
        {
            if (SpeechdCallThreads *self = current())
                self->count(Name());
            return Kept()(arguments...);
        }
    };

#define TUVO_SPEECHD_KEPT(name)                                                                                       \
    static decltype(speechd::Functions::name) kept_##name() { return kept().name; }                                   \
    static const char *name_##name() { return #name; }
    QUORVEL_SPEECHD_FUNCTIONS(TUVO_SPEECHD_KEPT)
#undef TUVO_SPEECHD_KEPT

    static SpeechdCallThreads *&current()
    {
        static SpeechdCallThreads *one = nullptr;
        return one;
    }
    // The library's own functions; kept after the wrapping ends, for a call still under way then.
    static speechd::Functions &kept()
    {
        static speechd::Functions functions;
        return functions;
    }
    void count(const char *name)
    {
        const bool onUi = QThread::currentThread() == QCoreApplication::instance()->thread();
        std::lock_guard lock(m_mutex);
        (onUi ? m_onUi : m_offUi)[QString::fromLatin1(name)] += 1;
    }

    speechd::Functions &m_table;
    mutable std::mutex m_mutex;
    QMap<QString, int> m_onUi;
    QMap<QString, int> m_offUi;
};

// The Read Aloud page and the reader over the app's speech-dispatcher synthesizer (on a manual clock), pointed at a
// service through SPEECHD_ADDRESS as a user's environment would.
class SpeechServiceFixture : public ::testing::Test
{
protected:
    void usesService(const QByteArray &address)
    {
        qputenv("SPEECHD_ADDRESS", address);
        synthesizer = std::make_shared<SpeechDispatcherSynthesizer>(SpeechDispatcherSynthesizer::Setup{.clock = &clock});
        reader = std::make_unique<SpeechReader>(SpeechReader::Setup{.preferences = &preferences, .makeSystem = [this] {
                                                                        return std::make_unique<SystemSpeechEngine>(
                                                                            SystemSpeechEngine::Setup{.synthesizer = synthesizer});
                                                                    }});
    }

    void TearDown() override
    {
        pages.clear();
        reader.reset();
        synthesizer.reset();
        qunsetenv("SPEECHD_ADDRESS");
    }

    ReadAloudSettingsPageState &openPageState()
    {
        pages.push_back(std::make_unique<ReadAloudSettingsPageState>(ReadAloudSettingsPageState::Collaborators{
            *reader, preferences, shortcuts, synthesizer, [] { return false; }, [] {}, [] { return true; },
            [] { return std::optional<bool>(); }}));
        return *pages.back();
    }

    QQuickWindow *show(QmlHarness &harness, ReadAloudSettingsPageState &page)
    {
        return showReadAloudSettingsPage(harness, &page, &recorder);
    }

    static QString shownNote(QmlHarness &harness)
    {
        QQuickItem *note = harness.findItem(u"systemVoicesNote"_s);
        return note && note->isVisible() ? note->property("text").toString() : QString();
    }

    // Reads every property the page binds to, as often as a page's bindings would.
    static void readEverything(HeldCalls &held, ReadAloudSettingsPageState &page)
    {
        for (int round = 0; round < 20; ++round) {
            held.measure("systemVoices", [&] { page.systemVoices(); });
            held.measure("onlyCompactVoices", [&] { page.onlyCompactVoices(); });
            held.measure("systemVoicesNote", [&] { page.systemVoicesNote(); });
            held.measure("engine", [&] { page.engine(); });
            held.measure("engineNote", [&] { page.engineNote(); });
            held.measure("isBuffering", [&] { page.isBuffering(); });
        }
    }

    QTemporaryDir folder;
    ManualClock clock;
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts{preferences};
    ShortcutRecorderState recorder{shortcuts};
    std::shared_ptr<SpeechDispatcherSynthesizer> synthesizer;
    std::unique_ptr<SpeechReader> reader;
    std::vector<std::unique_ptr<ReadAloudSettingsPageState>> pages;
};

// A service that takes the connection and never answers (speech-dispatcher stopped, or still starting on a busy
// machine).
class SystemVoiceUnansweredTest : public SpeechServiceFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        standIn = std::make_unique<SpeechServiceStandIn>(folder.filePath(u"speechd.sock"_s));
        ASSERT_TRUE(standIn->listening());
        usesService(standIn->address());
    }

    void TearDown() override
    {
        SpeechServiceFixture::TearDown();
        // The worker held by it gets its error and ends.
        standIn.reset();
    }

    std::unique_ptr<SpeechServiceStandIn> standIn;
};

TEST_F(SystemVoiceUnansweredTest, ThePageAndTheReaderNeverWaitForIt)
{
    // A call held by the service would hold this test for good: past the ceiling the service hangs up and stops
    // listening, and the call comes back with its time.
    ServiceWatchdog watchdog(20s, [this] { standIn->close(); });
    HeldCalls held;
    ReadAloudSettingsPageState *page = nullptr;
    held.measure("the page's state made", [&] { page = &openPageState(); });
    std::optional<QmlHarness> shown(std::in_place);
    QmlHarness &harness = *shown;
    ASSERT_NE(show(harness, *page), nullptr);
    held.measure("System (offline) clicked", [&] {
        QMetaObject::invokeMethod(harness.find(u"systemEngine"_s), "clicked");
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(reader->preferredEngine(), ReadAloudVoiceEngine::system);
    EXPECT_EQ(shownNote(harness), u"Checking voices…"_s);
    EXPECT_TRUE(harness.findItem(u"systemVoicePicker"_s)->isVisible());
    EXPECT_FALSE(harness.findItem(u"compactVoicesWarning"_s)->isVisible());
    EXPECT_FALSE(harness.findItem(u"freeVoicesCaption"_s)->isVisible());
    ASSERT_TRUE(waitUntil([&] { return standIn->connections() == 1; }, 10000)) << "the connection is asked off the thread";

    readEverything(held, *page);
    held.measure("Test voice", [&] { page->testVoice(); });
    held.measure("reader.load", [&] { reader->load({u"One two three."_s, u"Four five six."_s}); });
    held.measure("reader.play", [&] { reader->play(); });
    held.measure("pause", [&] { reader->togglePause(); });
    held.measure("resume", [&] { reader->togglePause(); });
    held.measure("reader.stop", [&] { reader->stop(); });
    held.measure("reader.play again", [&] { reader->play(); });
    // The page shown again, over the same connection.
    held.measure("the page's state made again", [&] { openPageState(); });
    readEverything(held, *pages.back());

    // Past the bound the page and the reading say the service isn't answering, and the page lists what it can.
    const QString notAnswering = u"The system voice service isn't answering. Read aloud will use it once it starts."_s;
    held.measure("the bound passed", [&] { clock.advance(5s); });
    EXPECT_EQ(synthesizer->availability(), SynthesizerAvailability::notAnswering);
    EXPECT_EQ(page->systemVoicesNote(), notAnswering);
    EXPECT_EQ(shownNote(harness), notAnswering);
    EXPECT_EQ(harness.find(u"systemVoicePicker"_s)->property("count"), 1);
    EXPECT_EQ(reader->engineNoteText(), notAnswering);
    EXPECT_EQ(harness.find(u"engineNote"_s)->property("text").toString(), notAnswering);
    EXPECT_FALSE(harness.saveGrab(u"read-aloud-settings-not-answering"_s).isEmpty());
    readEverything(held, *page);
    {
        // Opened again with the system voice chosen, it says so at once.
        QmlHarness again;
        held.measure("the page opened with the system voice", [&] { ASSERT_NE(show(again, *page), nullptr); },
                     pageOpenBudgetMs);
        EXPECT_EQ(shownNote(again), notAnswering);
    }
    held.measure("reader.play while it isn't answering", [&] { reader->play(); });
    held.measure("reader.stop while it isn't answering", [&] { reader->stop(); });
    held.measure("the page left", [&] { page->leave(); });
    EXPECT_EQ(standIn->connections(), 1) << "one connection however often the page reads";

    // Nothing waits on the held worker when the synthesizer goes either.
    shown.reset();
    held.measure("the pages gone", [&] { pages.clear(); });
    held.measure("the reader gone", [&] { reader.reset(); });
    held.measure("the synthesizer gone", [&] { synthesizer.reset(); });
    EXPECT_GT(held.count(), 300);
    EXPECT_TRUE(held.overBudget().isEmpty()) << held.overBudget().join(u"; "_s).toStdString();
}

TEST_F(SystemVoiceUnansweredTest, AServiceThatHangsUpIsAskedAgainWhenThePageIsShownAgain)
{
    ServiceWatchdog watchdog(20s, [this] { standIn->close(); });
    reader->setPreferredEngine(ReadAloudVoiceEngine::system);
    ReadAloudSettingsPageState &page = openPageState();
    EXPECT_EQ(page.systemVoicesNote(), u"Checking voices…"_s);
    ASSERT_TRUE(waitUntil([&] { return standIn->connections() == 1; }, 10000));
    standIn->hangUp();
    ASSERT_TRUE(waitUntil([&] { return synthesizer->availability() == SynthesizerAvailability::unavailable; }, 10000));
    EXPECT_EQ(page.systemVoicesNote(), SystemSpeechEngine::missingMessage);
    EXPECT_EQ(standIn->connections(), 1) << "reads do not ask again";

    ReadAloudSettingsPageState &again = openPageState();
    EXPECT_EQ(again.systemVoicesNote(), u"Checking voices…"_s);
    EXPECT_EQ(page.systemVoicesNote(), u"Checking voices…"_s);
    EXPECT_TRUE(waitUntil([&] { return standIn->connections() == 2; }, 10000)) << "asked again, off the thread";
}

// A real speech-dispatcher speaking into a private sound server (one without a sound server may never answer a
// cancel), stopped with SIGSTOP while the app asks it (its socket still takes connections) and reached through a
// stand-in that counts the connections.
class SystemVoiceStoppedServiceTest : public SpeechServiceFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(sound.running()) << sound.problem().toStdString();
        // scripts/setup installs speech-dispatcher: a machine without it fails here rather than passing a skip.
        ASSERT_TRUE(dispatcher.skipReason.isEmpty()) << dispatcher.skipReason.toStdString();
        ASSERT_TRUE(dispatcher.problem.isEmpty()) << dispatcher.problem.toStdString();
        relay = std::make_unique<SpeechServiceStandIn>(folder.filePath(u"relay.sock"_s), dispatcher.socket);
        ASSERT_TRUE(relay->listening());
    }

    void TearDown() override
    {
        SpeechServiceFixture::TearDown();
        relay.reset();
    }

    // Before the dispatcher, which plays into it.
    PulseServer sound;
    PrivateSpeechDispatcher dispatcher;
    std::unique_ptr<SpeechServiceStandIn> relay;
};

TEST_F(SystemVoiceStoppedServiceTest, TheVoicesComeOnceItAnswers)
{
    dispatcher.stop();
    usesService(relay->address());
    reader->setPreferredEngine(ReadAloudVoiceEngine::system);
    HeldCalls held;
    // Each answer of the synthesizer as the page takes it, and each change of the page as its bindings take it (the
    // 13,000 voices too): from a slot connected before theirs to one connected after the page was shown.
    QElapsedTimer taking;
    QList<qint64> takes;
    QObject::connect(synthesizer.get(), &SpeechSynthesizer::changed, [&taking] { taking.start(); });
    ReadAloudSettingsPageState *page = nullptr;
    held.measure("the page's state made", [&] { page = &openPageState(); });
    QObject::connect(page, &ReadAloudSettingsPageState::systemVoicesChanged, [&taking] { taking.start(); });
    QmlHarness harness;
    held.measure("the page opened with the system voice", [&] { ASSERT_NE(show(harness, *page), nullptr); },
                 pageOpenBudgetMs);
    QObject::connect(synthesizer.get(), &SpeechSynthesizer::changed, [&taking, &takes] { takes << taking.elapsed(); });
    QObject::connect(page, &ReadAloudSettingsPageState::systemVoicesChanged, [&taking, &takes] { takes << taking.elapsed(); });
    EXPECT_EQ(shownNote(harness), u"Checking voices…"_s);
    ASSERT_TRUE(waitUntil([&] { return relay->connections() == 1; }, 10000));
    clock.advance(5s);
    EXPECT_EQ(shownNote(harness), SystemSpeechEngine::notAnsweringMessage);

    dispatcher.resume();
    LongestTurn turns;
    ASSERT_TRUE(waitUntil([&] { return page->systemVoicesNote().isEmpty(); }, 30000)) << page->systemVoicesNote().toStdString();
    EXPECT_TRUE(waitUntil([&] { return harness.find(u"systemVoicePicker"_s)->property("count").toInt() > 1; }, 10000));
    EXPECT_LT(turns.longestMs(), uiBudgetMs) << "the voices' arrival held the UI thread";
    EXPECT_EQ(synthesizer->availability(), SynthesizerAvailability::ready);
    const QList<SynthesisVoice> installed = synthesizer->voices().value_or(QList<SynthesisVoice>());
    ASSERT_GT(installed.size(), 100) << "espeak-ng's voices";
    EXPECT_EQ(page->systemVoices().size(), installed.size() + 1);
    EXPECT_EQ(page->systemVoices().at(1).toMap().value(u"value"_s),
              ReadAloudSettingsPageState::sortedVoices(installed).at(0).name);
    EXPECT_EQ(shownNote(harness), QString());
    EXPECT_EQ(harness.find(u"systemVoicePicker"_s)->property("count"), installed.size() + 1);
    // Debian's espeak-ng comes without MBROLA voices.
    EXPECT_TRUE(harness.findItem(u"compactVoicesWarning"_s)->isVisible());

    // Not answering, checking, ready (each with the page's note), and the voices shown.
    EXPECT_GE(takes.size(), 4);
    for (const qint64 ms : takes)
        EXPECT_LT(ms, uiBudgetMs) << "an answer of the synthesizer taken on the UI thread";
    readEverything(held, *page);
    held.measure("the page's state made again", [&] { openPageState(); });
    // The voices read once, sorted and labelled again off the thread.
    EXPECT_TRUE(waitUntil([&] { return pages.back()->systemVoicesNote().isEmpty(); }, 10000));
    EXPECT_EQ(pages.back()->systemVoices(), page->systemVoices());
    readEverything(held, *pages.back());
    EXPECT_EQ(relay->connections(), 1) << "one connection however often the page reads";
    EXPECT_TRUE(held.overBudget().isEmpty()) << held.overBudget().join(u"; "_s).toStdString();
}

// Every libspeechd function the synthesizer can call, over a real dispatcher: connecting, listing the voices,
// speaking, cancelling and closing all run off the UI thread, whatever the page, the reader and the engine do.
TEST_F(SystemVoiceStoppedServiceTest, NoLibspeechdCallRunsOnTheUiThread)
{
    ASSERT_NE(speechd::opened().whole(), nullptr) << speechd::opened().problem.toStdString();
    SpeechdCallThreads calls;
    usesService(dispatcher.address());
    reader->setPreferredEngine(ReadAloudVoiceEngine::system);
    ReadAloudSettingsPageState &page = openPageState();
    std::optional<QmlHarness> shown(std::in_place);
    ASSERT_NE(show(*shown, page), nullptr);
    ASSERT_TRUE(waitUntil([&] { return page.systemVoicesNote().isEmpty(); }, 30000)) << page.systemVoicesNote().toStdString();
    page.testVoice();
    reader->load({u"One two three."_s, u"Four five six."_s});
    reader->play();
    reader->togglePause();
    reader->togglePause();
    reader->stop();
    page.leave();
    EXPECT_TRUE(waitUntil([&] { return calls.offUiThread(u"spd_say"_s) >= 3 && calls.offUiThread(u"spd_cancel"_s) >= 3; }, 30000));
    shown.reset();
    pages.clear();
    reader.reset();
    // Its end closes the connection on the worker.
    synthesizer.reset();
    EXPECT_TRUE(waitUntil([&] { return calls.offUiThread(u"spd_close"_s) == 1; }, 10000));
    for (const char *name : {"spd_open2", "spd_set_notification_on", "spd_set_data_mode", "spd_list_synthesis_voices",
                             "free_spd_voices", "spd_set_voice_rate", "spd_say", "spd_cancel", "spd_close"})
        EXPECT_GT(calls.offUiThread(QString::fromLatin1(name)), 0) << name << " is called by the worker";
    EXPECT_TRUE(calls.onUiThread().isEmpty()) << QStringList(calls.onUiThread().keys()).join(u", "_s).toStdString();
}

// The app's own synthesizer in a process of its own: the app quits at once over a speech-dispatcher stopped while
// it speaks.
TEST_F(SystemVoiceStoppedServiceTest, QuittingOverAStoppedServiceEndsAtOnce)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"SPEECHD_ADDRESS"_s, QString::fromUtf8(dispatcher.address()));
    environment.insert(u"TUVO_TEST_SPEECH_DISPATCHER"_s, QString::number(dispatcher.processId()));
    QElapsedTimer running;
    running.start();
    const ChildRun run = runChild(QCoreApplication::applicationFilePath(), environment,
                                  {u"--gtest_also_run_disabled_tests"_s,
                                   u"--gtest_filter=SystemVoiceQuitChild.DISABLED_TheAppQuitsOverAStoppedService"_s},
                                  30000);
    ASSERT_TRUE(run.finished) << "the app did not end within 30 s: " << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(u'\n').toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.lines.contains(u"stopped and spoken"_s)) << run.lines.join(u'\n').toStdString();
}

TEST(SystemVoiceQuitChild, DISABLED_TheAppQuitsOverAStoppedService)
{
    const qint64 dispatcherId = qEnvironmentVariableIntValue("TUVO_TEST_SPEECH_DISPATCHER");
    ASSERT_GT(dispatcherId, 0) << "run by QuittingOverAStoppedServiceEndsAtOnce";
    const std::shared_ptr<SpeechDispatcherSynthesizer> shared = SpeechDispatcherSynthesizer::shared();
    SystemSpeechEngine engine(SystemSpeechEngine::appSetup([] { return QString(); }));
    shared->ask();
    ASSERT_TRUE(waitUntil([&] { return shared->availability() == SynthesizerAvailability::ready; }, 20000));
    ::kill(static_cast<pid_t>(dispatcherId), SIGSTOP);
    HeldCalls held;
    held.measure("prepare", [&] { engine.prepare({u"One two three."_s}, u"en"_s); });
    held.measure("play", [&] { engine.play(0, 1.0); });
    held.measure("stop", [&] { engine.stop(); });
    EXPECT_TRUE(held.overBudget().isEmpty()) << held.overBudget().join(u"; "_s).toStdString();
    std::printf("stopped and spoken\n");
    std::fflush(stdout);
    // The process ends with the shared synthesizer: its close is left once the bound passes.
}

} // namespace
} // namespace quorvel::test
