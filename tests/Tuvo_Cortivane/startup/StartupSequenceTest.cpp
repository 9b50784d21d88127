#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "AppToolTip.h"
#include "StartupSequence.h"

#include "analytics/AnalyticsService.h"
#include "recorder/voice/VoiceCaptureCoordinator.h"
#include "analytics/AppOpenedAnalytics.h"
#include "preferences/InMemoryPreferences.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

const QString program = QStringLiteral("/usr/bin/tuvo-cortivane");

// The order of the 33 steps; the normal-launch-only ones are marked.
const QStringList allSteps{
    QStringLiteral("startCrashReporting"), QStringLiteral("migrateSandboxContainer"),
    QStringLiteral("TranscriptionChunkFolders.removeLeftOvers"), QStringLiteral("DemoScratchFolders.removeLeftOvers"),
    QStringLiteral("NaturalSpeechEngine.removeLeftovers"), QStringLiteral("VoiceCaptureCoordinator.shared"), QStringLiteral("CaptureUploadQueue.start"),
    QStringLiteral("PendingCapturesDemo.seedIfRequested"), QStringLiteral("ActionsDemo.installTaskViews"),
    QStringLiteral("RecordingConsentGate.setPresenter"),
    QStringLiteral("NSInitialToolTipDelay"), QStringLiteral("QuickNoteChordTrigger.start"),
    QStringLiteral("cancelDictation.clear"), QStringLiteral("hotKeyHandlers.register"),
    QStringLiteral("TuvoCallCoordinator.shared"), QStringLiteral("MacAnalytics.appOpened"),
    QStringLiteral("sharedServices.create"), QStringLiteral("MacActionsSignals.shared"),
    QStringLiteral("ChildRuns.endLeftovers"), QStringLiteral("ClaudeCodeBridge.start"), QStringLiteral("claudeCodeProbe"),
    QStringLiteral("MacNotificationDelegate.shared"), QStringLiteral("MacReminderScheduler.start"),
    QStringLiteral("backgroundServices.start"), QStringLiteral("launchSwitchEntries"),
    QStringLiteral("EntryPageDemo.requestedMode"), QStringLiteral("runNotePageClicksProbeIfRequested"),
    QStringLiteral("CallDetectionService.start"), QStringLiteral("VoiceCaptureCoordinator.demoPanels"),
    QStringLiteral("demoStopNote"), QStringLiteral("observeActivation"), QStringLiteral("observeFinishedLaunching"),
    QStringLiteral("stateBindings")};
const QStringList normalOnly{QStringLiteral("TranscriptionChunkFolders.removeLeftOvers"),
                             QStringLiteral("MacActionsSignals.shared"), QStringLiteral("ClaudeCodeBridge.start"),
                             QStringLiteral("MacReminderScheduler.start")};

// The sequence with every step's work replaced by a line in `ran`.
struct RecordedSequence
{
    explicit RecordedSequence(QStringList arguments)
        : sequence(std::move(arguments))
    {
        for (const StartupSequence::Step &step : sequence.steps()) {
            const QString name = step.name;
            sequence.replaceAction(name, [this, name] { ran.append(name); });
        }
    }

    StartupSequence sequence;
    QStringList ran;
};

struct TraceCase
{
    const char *name;
    QStringList arguments;
    bool normal;
};

class StartupTraceTest : public ::testing::TestWithParam<TraceCase>
{
};

TEST_P(StartupTraceTest, RunsTheStepsInOrderAndSkipsFiveOnDemoAndProbeLaunches)
{
    const TraceCase &c = GetParam();
    RecordedSequence recorded(c.arguments);
    ASSERT_EQ(recorded.sequence.steps().size(), allSteps.size());
    recorded.sequence.run();
    recorded.sequence.run(); // once per process

    EXPECT_EQ(recorded.sequence.isNormalLaunch(), c.normal);
    QStringList expectedTrace;
    QStringList expectedRan;
    for (const QString &step : allSteps) {
        const bool skipped = !c.normal && normalOnly.contains(step);
        expectedTrace.append(skipped ? step + QStringLiteral(" (skipped: demo or probe launch)") : step);
        if (!skipped)
            expectedRan.append(step);
    }
    EXPECT_EQ(recorded.sequence.trace(), expectedTrace);
    EXPECT_EQ(recorded.ran, expectedRan);
    if (!c.normal) {
        // Shortcuts, the queue, the meeting services and call detection still start.
        for (const QString &step : {QStringLiteral("hotKeyHandlers.register"), QStringLiteral("CaptureUploadQueue.start"),
                                    QStringLiteral("backgroundServices.start"), QStringLiteral("CallDetectionService.start")})
            EXPECT_TRUE(recorded.ran.contains(step)) << step.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Launches, StartupTraceTest,
    ::testing::Values(TraceCase{"normal", {program}, true},
                      TraceCase{"probe_later_in_argv", {program, QStringLiteral("--verbose"), QStringLiteral("--probe-upload-queue")}, false},
                      TraceCase{"probe_as_program_path", {QStringLiteral("--probe-x")}, true},
                      TraceCase{"demo_stop_note", {program, QStringLiteral("--demo-stop-note")}, false},
                      TraceCase{"snapshot", {program, QStringLiteral("--snapshot=main")}, false},
                      TraceCase{"spike", {program, QStringLiteral("--spike-system-audio")}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StartupSequenceTest, DemoStopNoteShowsTheFourHourStopNoteWithoutARecording)
{
    StartupSequence sequence({program, QStringLiteral("--demo-stop-note")});
    for (const StartupSequence::Step &step : sequence.steps())
        if (step.name != u"demoStopNote")
            sequence.replaceAction(step.name, [] {});
    sequence.run();
    EXPECT_EQ(VoiceCaptureCoordinator::shared().lastStopNote(), QStringLiteral("Stopped at the 4-hour limit — saved"));
}

TEST(StartupSequenceTest, DemoEntryPageTodosIsReadOnceAsTodos)
{
    StartupSequence sequence({program, QStringLiteral("--demo-entry-page"), QStringLiteral("todos")});
    for (const StartupSequence::Step &step : sequence.steps())
        if (step.name != u"EntryPageDemo.requestedMode")
            sequence.replaceAction(step.name, [] {});
    EXPECT_EQ(sequence.entryPageMode(), std::nullopt) << "read by its step, not before";
    QList<EntryPageDemo::Mode> started;
    sequence.setEntryPageDemoStarter([&started](EntryPageDemo::Mode mode) { started.append(mode); });
    LogCapture log;
    sequence.run();
    EXPECT_FALSE(sequence.isNormalLaunch());
    EXPECT_EQ(sequence.entryPageMode(), EntryPageDemo::Mode::todos);
    EXPECT_EQ(started, QList<EntryPageDemo::Mode>{EntryPageDemo::Mode::todos});
    EXPECT_FALSE(log.contains(QStringLiteral("is not part of this build")));
}

TEST(StartupSequenceTest, TheToolTipDelayIsRegisteredForTheWholeApp)
{
    AppToolTip::registerDefaultDelay(0);
    StartupSequence sequence({program});
    for (const StartupSequence::Step &step : sequence.steps())
        if (step.name != u"NSInitialToolTipDelay")
            sequence.replaceAction(step.name, [] {});
    sequence.run();
    EXPECT_EQ(AppToolTip::registeredDelay(), 500);
    EXPECT_EQ(AppToolTip().delay(), 500);
}

TEST(StartupSequenceTest, AStepThatThrowsIsLoggedAndTheNextStepsRun)
{
    RecordedSequence recorded({program});
    recorded.sequence.replaceAction(QStringLiteral("MacReminderScheduler.start"),
                                    [] { throw QuorvelError(QStringLiteral("No backend is configured.")); });
    LogCapture log;
    recorded.sequence.run();
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ [QuorvelMacApp] MacReminderScheduler.start could not start: No backend is configured.")));
    EXPECT_EQ(recorded.ran.size(), 32);
    EXPECT_EQ(recorded.ran.last(), QStringLiteral("stateBindings"));
}

TEST(StartupSequenceTest, TheTraceIsOneDebugCategory)
{
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.startup.debug=true"));
    QStringList lines;
    static QStringList *captured = nullptr;
    captured = &lines;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
        if (QByteArrayView(context.category) == "quorvel.startup")
            captured->append(message);
    });
    RecordedSequence recorded({program, QStringLiteral("--probe-upload-queue")});
    recorded.sequence.run();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(lines.size(), 33);
    EXPECT_EQ(lines.first(), QStringLiteral("startup 1/33 startCrashReporting"));
    EXPECT_EQ(lines[17], QStringLiteral("startup 18/33 MacActionsSignals.shared (skipped: demo or probe launch)"));
    EXPECT_EQ(lines.last(), QStringLiteral("startup 33/33 stateBindings"));
}

// What each step took comes in one line of its own category after the last step, every step named in order
// (a skipped one too), and leaves the one-line-per-step trace as it is.
TEST(StartupSequenceTest, EachStepsTimeIsInOneLineAfterTheLastStep)
{
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.startup*.debug=true"));
    static QStringList *times = nullptr;
    static int traceLines = 0;
    QStringList lines;
    times = &lines;
    traceLines = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
        if (QByteArrayView(context.category) == "quorvel.startup.times")
            times->append(message);
        else if (QByteArrayView(context.category) == "quorvel.startup")
            ++traceLines;
    });
    RecordedSequence recorded({program, QStringLiteral("--probe-upload-queue")});
    recorded.sequence.replaceAction(QStringLiteral("MacAnalytics.appOpened"),
                                    [] { throw QuorvelError(QStringLiteral("No backend is configured.")); });
    recorded.sequence.run();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_EQ(traceLines, 33);
    ASSERT_EQ(lines.size(), 1);
    const QString &line = lines.first();
    static const QRegularExpression head(QStringLiteral("^startup step times \\(ms\\), \\d+\\.\\d in all: "));
    ASSERT_TRUE(head.match(line).hasMatch()) << line.toStdString();
    const QStringList entries = line.mid(line.indexOf(QStringLiteral(": ")) + 2).split(QStringLiteral(", "));
    ASSERT_EQ(entries.size(), recorded.sequence.steps().size()) << line.toStdString();
    static const QRegularExpression entry(QStringLiteral("^(\\S+) \\d+\\.\\d$"));
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QRegularExpressionMatch match = entry.match(entries[index]);
        ASSERT_TRUE(match.hasMatch()) << entries[index].toStdString();
        EXPECT_EQ(match.captured(1), recorded.sequence.steps()[index].name);
    }
}

// Activation over a real task list and analytics in virtual time; the activation observer is the real step.
class StartupActivationTest : public ::testing::Test
{
protected:
    StartupActivationTest()
    {
        data.userId = QUuid::fromString(QStringLiteral("11111111-0000-4000-8000-000000000001"));
        for (const StartupSequence::Step &step : sequence.steps())
            if (step.name != u"observeActivation")
                sequence.replaceAction(step.name, [] {});
        sequence.setActivationHooks(
            {[this] { MacAnalytics::appOpenedOnActivation(analytics, preferences, clock.now(), QTimeZone("Europe/Berlin")); },
             [this] { return store.reloadIfStale(); }});
        sequence.run();
        MacAnalytics::appOpened(analytics, preferences, clock.now());
    }

    void activate()
    {
        QSignalSpy handled(&sequence, &StartupSequence::activationHandled);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        ASSERT_TRUE(handled.size() == 1 || handled.wait(5000)) << "the activation did not finish";
    }

    qsizetype fetches() const { return data.calls.count(QStringLiteral("fetchTasks")); }
    qsizetype appOpened() const { return analytics.tracked(QStringLiteral("app_opened")).size(); }

    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(21, 0), Qt::UTC)}; // 22:00 in Berlin
    InMemoryTaskDataStore data{clock};
    SequentialUuidSource uuids;
    InMemoryAnalyticsService analytics;
    InMemoryPreferences preferences;
    TaskStore store{TaskStore::Collaborators{data, clock, uuids, analytics}};
    StartupSequence sequence{{program}};
};

TEST_F(StartupActivationTest, ReloadsOnlyALoadedListOlderThanTenSeconds)
{
    activate();
    EXPECT_EQ(fetches(), 0) << "a list that never loaded is not loaded by an activation";

    runTask(store.load(false));
    ASSERT_EQ(fetches(), 1);
    clock.advance(9s);
    activate();
    EXPECT_EQ(fetches(), 1);
    clock.advance(2s);
    activate();
    EXPECT_EQ(fetches(), 2) << "11 s after the last load";
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QCoreApplication::processEvents();
    EXPECT_EQ(sequence.activationsHandled(), 3) << "only becoming active counts";
}

TEST_F(StartupActivationTest, AppOpenedOnceADayBesidesTheColdLaunch)
{
    activate();
    EXPECT_EQ(appOpened(), 1) << "the first activation on the day of the launch reports nothing";
    clock.advance(1h + 30min); // 23:30 in Berlin
    activate();
    EXPECT_EQ(appOpened(), 1);
    clock.advance(31min); // 00:01 the next day
    activate();
    activate();
    ASSERT_EQ(appOpened(), 2);
    EXPECT_EQ(analytics.tracked(QStringLiteral("app_opened")).last().properties,
              (QVariantMap{{QStringLiteral("is_cold_launch"), false}}));
}

} // namespace
} // namespace quorvel::test
