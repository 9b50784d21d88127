#include "StartupSequence.h"
#include "LaunchEntries.h"
#include "editing/OwedEdits.h"
#include "ProbeFrame.h"

#include "GoogleRunEndpoint.h"
#include "processes/ChildRunWatch.h"
#include "processes/ChildSubreaper.h"
#include "processes/LeftoverChildRuns.h"

#include "AppToolTip.h"
#include "CrashReporting.h"
#include "EntryPageDemo.h"
#include "HotKeyHandlers.h"
#include "RelocationOffer.h"
#include "SandboxMigration.h"
#include "StartCleanups.h"

#include "MacActionsSignals.h"
#include "MacNotificationDelegate.h"
#include "MacReminderScheduler.h"
#include "account/TimeZoneSync.h"
#include "analytics/AppOpenedAnalytics.h"
#include "analytics/ConsentAnalyticsService.h"
#include "AppCaptureUploadQueue.h"
#include "TuvoCallCoordinator.h"
#include "VoiceCaptureCoordinator.h"
#include "AppDictationKey.h"
#include "AppWatchDictations.h"
#include "dictation/RecentDictationsStore.h"
#include "QuickNoteChordTrigger.h"
#include "X11ShortcutRegistry.h"
#include "session/DesktopSession.h"
#include "PortalShortcutRegistry.h"
#include "LaunchKind.h"
#include "RecordingConsentAlert.h"
#include "capture/RecordingConsentGate.h"
#include "gateway/SupabaseService.h"
#include "ClaudeCodeBridge.h"
#include "localnotifications/NotificationCategoryRegistry.h"
#include "meetings/CallDetectionService.h"
#include "meetings/MeetingAlertCoordinator.h"
#include "meetings/UpcomingMeetingService.h"
#include "AppNotificationCenter.h"
#include "inbox/NotificationsService.h"
#include "notifications/UserNotificationCenter.h"
#include "preferences/SettingsPreferences.h"
#include "EntryOpenRequest.h"
#include "MainWindowActivator.h"
#include "support/Clock.h"
#include "WindowSnapshot.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/Logger.h"
#include "support/QuorvelError.h"
#include "tasks/TaskStore.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

namespace quorvel {

Q_LOGGING_CATEGORY(lcStartup, "quorvel.startup", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStartupTimes, "quorvel.startup.times", QtInfoMsg)

namespace {

const QString skippedSuffix = QStringLiteral(" (skipped: demo or probe launch)");

// A step whose service is not in this build yet.
void notInThisBuild() {}

// The registry over X11 grabs when the display is X11, made once; the in-memory one otherwise.
GlobalShortcutRegistry &startupShortcutRegistry()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        // On Wayland, X11 grabs reach us only while our own window has focus: the desktop portal binds instead.
        if (DesktopSession::isWayland()) {
            auto *portal = new PortalShortcutRegistry(SettingsPreferences::standard(), QDBusConnection::sessionBus(),
                                                      QCoreApplication::instance());
            GlobalShortcutRegistry::setShared(portal);
            portal->start();
        } else if (X11ShortcutRegistry *x11 = X11ShortcutRegistry::createForApplication(SettingsPreferences::standard(),
                                                                                 QCoreApplication::instance()))
            GlobalShortcutRegistry::setShared(x11);
    }
    return GlobalShortcutRegistry::shared();
}

void whenActive(QObject *context, std::function<void()> action)
{
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::applicationStateChanged, context,
                         [action = std::move(action)](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 action();
                         });
}

} // namespace

StartupSequence::StartupSequence(QStringList arguments, QObject *parent)
    : QObject(parent)
    , m_arguments(std::move(arguments))
    , m_normalLaunch(quorvel::isNormalLaunch(m_arguments))
{
    // The day last opened is the user's: a demonstration or probe neither counts as an opening nor writes it.
    if (m_normalLaunch)
        m_activation.appOpenedOnActivation = [] {
            MacAnalytics::appOpenedOnActivation(SupabaseService::shared().analytics(), SettingsPreferences::standard(),
                                                QDateTime::currentDateTimeUtc());
        };
    m_activation.reloadTasksIfStale = [] { return TaskStore::shared().reloadIfStale(); };
    addSteps();
}

StartupSequence::~StartupSequence() = default;

void StartupSequence::add(QString name, std::function<void()> action, bool normalLaunchOnly)
{
    m_steps.append({std::move(name), std::move(action), normalLaunchOnly});
}

void StartupSequence::addLaunchEntry(const QString &name)
{
    add(name, [name, arguments = m_arguments] { LaunchEntries::run(name, arguments); });
}

bool StartupSequence::replaceAction(const QString &name, std::function<void()> action)
{
    for (Step &step : m_steps) {
        if (step.name == name) {
            step.action = std::move(action);
            return true;
        }
    }
    return false;
}

void StartupSequence::addSteps()
{
    const QStringList &arguments = m_arguments;
    add(QStringLiteral("startCrashReporting"), [] { startCrashReporting(CrashReportingSettings::fromBuild()); });
    add(QStringLiteral("migrateSandboxContainer"), [] { migrateSandboxContainer(SettingsPreferences::standard()); });
    // What ended processes left in the shared folders (StartCleanups): each folder's lock tells a live
    // process's apart. A demonstration or probe launch leaves the transcriptions' to the user's own starts.
    add(QStringLiteral("TranscriptionChunkFolders.removeLeftOvers"),
        [] { StartCleanups::runFor(QStringLiteral("TranscriptionChunkFolders.removeLeftOvers")); }, true);
    add(QStringLiteral("DemoScratchFolders.removeLeftOvers"),
        [] { StartCleanups::runFor(QStringLiteral("DemoScratchFolders.removeLeftOvers")); });
    add(QStringLiteral("NaturalSpeechEngine.removeLeftovers"),
        [] { StartCleanups::runFor(QStringLiteral("NaturalSpeechEngine.removeLeftovers")); });
    // Before the queue starts: the queue asks it which files are being written and reports uploads to it.
    add(QStringLiteral("VoiceCaptureCoordinator.shared"), [] { VoiceCaptureCoordinator::shared(); });
    add(QStringLiteral("CaptureUploadQueue.start"), [] { AppCaptureUploadQueue::shared().queue().start(); });
    addLaunchEntry(pendingCapturesEntry);
    // Before the window loads: the Actions page and its rows take the demonstration's tasks.
    addLaunchEntry(actionsTaskViewsEntry);
    add(QStringLiteral("RecordingConsentGate.setPresenter"),
        [] { RecordingConsentGate::shared().installPresenter(&presentRecordingConsentAlert); });
    add(QStringLiteral("NSInitialToolTipDelay"), [] { AppToolTip::registerDefaultDelay(toolTipDelayMs); });
    add(QStringLiteral("QuickNoteChordTrigger.start"), [] { QuickNoteChordTrigger::shared().start(); });
    // A combination given to cancelDictation lasts until the next launch: dictation binds Escape itself.
    add(QStringLiteral("cancelDictation.clear"),
        [] { startupShortcutRegistry().setShortcut(GlobalShortcutName::cancelDictation, std::nullopt); });
    // Only names with something to do get a handler: a grab without one would take the keys from every other
    // program for nothing. Read aloud, polish and link saving add theirs when they exist.
    add(QStringLiteral("hotKeyHandlers.register"), [] { HotKeyHandlers::install(startupShortcutRegistry()); });
    // Follows sign-in from here on: the call hot key is live only while someone is signed in.
    add(QStringLiteral("TuvoCallCoordinator.shared"), [] { TuvoCallCoordinator::shared(); });
    add(QStringLiteral("MacAnalytics.appOpened"), [normal = m_normalLaunch] {
        ConsentAnalyticsService::shared().bootstrap(AnalyticsBootstrap::fromBuild());
        if (normal)
            MacAnalytics::appOpened(SupabaseService::shared().analytics(), SettingsPreferences::standard(),
                                    QDateTime::currentDateTimeUtc());
    });
    add(QStringLiteral("sharedServices.create"), [this] {
        // Follows the signed-in state from here on: a sign-out empties it and deletes the local history.
        RecentDictationsStore::shared();
        // The inbox follows the signed-in user from here on; demonstration and probe launches leave it be.
        if (m_normalLaunch) {
            NotificationsService::shared();
            // Edits a previous run could not save are sent from here on, for whoever signs in.
            OwedEdits::shared();
        }
        TimeZoneSync &sync = TimeZoneSync::shared();
        whenActive(&sync, [&sync] { sync.applicationBecameActive(); });
    });
    add(QStringLiteral("MacActionsSignals.shared"), [] { MacActionsSignals::shared(); }, true);
    // Before the bridge claims anything: orphans of what the app starts come back to it, and what a killed
    // run of the app left alive (coding jobs' processes, their tools' configurations) is ended and removed.
    // On every launch: a probe launch may start the bridge too, and its recovery reports what this ended.
    add(QStringLiteral("ChildRuns.endLeftovers"), [] {
        ChildSubreaper::become();
        // From here on a kill of the app is met by the run watch, which outlives it.
        ChildRunWatch::start();
        LeftoverChildRuns::shared().start();
        StartCleanups::runFor(QStringLiteral("ChildRuns.endLeftovers"));
        // Once the quit's clean-up has ended the runs, nothing of theirs stays in the runtime folder.
        if (QCoreApplication *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, [] { GoogleRunEndpoint::removeAtQuit(); });
    });
    add(QStringLiteral("ClaudeCodeBridge.start"), [] { ClaudeCodeBridge::shared().start(false); }, true);
    addLaunchEntry(claudeCodeProbeEntry);
    add(QStringLiteral("MacNotificationDelegate.shared"), [] {
        MacNotificationDelegate::Collaborators collaborators;
        collaborators.completeTask = [](QUuid taskId, QString title, std::optional<QUuid> entryId) {
            return MacReminderScheduler::shared().completeTask(taskId, std::move(title), entryId);
        };
        collaborators.snooze = [](QUuid taskId, QString title, std::optional<QUuid> entryId, int minutes) {
            return MacReminderScheduler::shared().snooze(taskId, std::move(title), entryId, minutes);
        };
        collaborators.hasMainWindow = [] { return MainWindowActivator::shared().mainWindow() != nullptr; };
        collaborators.openMainWindow = [] { MainWindowActivator::shared().openMainWindow(); };
        collaborators.activate = [] { MainWindowActivator::shared().activate(); };
        collaborators.postOpenEntryRequest = [](QUuid entryId, std::optional<QUuid> taskId) {
            return postOpenEntryRequest(NotificationCenter::shared(), Clock::system(), entryId, taskId);
        };
        collaborators.postOpenActions = [] { NotificationCenter::shared().post(QStringLiteral("Quorvel.OpenActions")); };
        MacNotificationDelegate::configureShared(std::move(collaborators));
        UserNotificationCenter &center = appNotificationCenter();
        center.setDelegate(&MacNotificationDelegate::shared());
        NotificationCategoryRegistry::registerOn(center);
    });
    add(QStringLiteral("MacReminderScheduler.start"), [] { MacReminderScheduler::startShared(); }, true);
    add(QStringLiteral("backgroundServices.start"), [this] {
        UpcomingMeetingService::shared().start();
        MeetingAlertCoordinator::shared().start();
        startDictationKey([this](std::function<void()> action) { whenActive(this, std::move(action)); });
        startWatchDictations();
    });
    addLaunchEntry(launchSwitchEntries);
    add(QStringLiteral("EntryPageDemo.requestedMode"), [this, arguments] {
        // The same reading as EntryPageDemo::requestedMode, over this sequence's arguments.
        m_entryPageMode = EntryPageDemo::modeIn(arguments);
        if (!m_entryPageMode)
            return;
        if (!EntryPageDemo::hasScript(*m_entryPageMode)) {
            Logger(QStringLiteral("QuorvelMacApp"))
                .info(u"🧪", QStringLiteral("note-page demonstration \"%1\" is not part of this build")
                                 .arg(EntryPageDemo::toString(*m_entryPageMode)));
            return;
        }
        if (m_startEntryPageDemo)
            m_startEntryPageDemo(*m_entryPageMode);
        else
            LaunchEntries::run(entryPageDemoEntry, arguments);
    });
    addLaunchEntry(notePageClicksEntry);
    add(QStringLiteral("CallDetectionService.start"), [] { CallDetectionService::shared().start(); });
    // The demonstration panels are windows: they open on the first turn of the event loop, once the
    // window engine is there.
    add(QStringLiteral("VoiceCaptureCoordinator.demoPanels"), [this, arguments] {
        const bool companion = hasLaunchSwitch(arguments, QStringLiteral("--demo-companion-panel"));
        const bool silence = hasLaunchSwitch(arguments, QStringLiteral("--demo-silence-warning"));
        if (!companion && !silence)
            return;
        QTimer::singleShot(0, this, [companion, silence, arguments] {
            if (companion) {
                VoiceCaptureCoordinator::shared().demoCompanionPanel();
                // A demonstration shows no main window: "--snapshot-window meetingCompanionPanel" pictures the
                // companion itself.
                WindowSnapshot::scheduleIfRequested(nullptr, arguments, Clock::system());
            }
            if (silence)
                VoiceCaptureCoordinator::shared().demoSilenceWarning();
        });
    });
    add(QStringLiteral("demoStopNote"), [arguments] {
        if (hasLaunchSwitch(arguments, QStringLiteral("--demo-stop-note")))
            VoiceCaptureCoordinator::shared().limitReachedStop(recordingLimitSeconds);
    });
    add(QStringLiteral("observeActivation"), [this] { whenActive(this, [this] { handleDidBecomeActive(); }); });
    // The first turn of the event loop is the end of launching.
    add(QStringLiteral("observeFinishedLaunching"),
        [this] { QTimer::singleShot(0, this, &StartupSequence::handleDidFinishLaunching); });
    // The scenes bind the shared backend, capture, meetings, focus and update services on first use.
    add(QStringLiteral("stateBindings"), notInThisBuild);
}

void StartupSequence::run()
{
    if (m_ran)
        return;
    m_ran = true;
    const qsizetype count = m_steps.size();
    QStringList times;
    QElapsedTimer whole;
    whole.start();
    for (qsizetype index = 0; index < count; ++index) {
        const Step &step = m_steps[index];
        const bool skipped = step.normalLaunchOnly && !m_normalLaunch;
        const QString line = step.name + (skipped ? skippedSuffix : QString());
        m_trace.append(line);
        qCDebug(lcStartup).noquote() << QStringLiteral("startup %1/%2 %3").arg(index + 1).arg(count).arg(line);
        QElapsedTimer took;
        took.start();
        if (!skipped && step.action)
            runStep(step);
        times.append(QStringLiteral("%1 %2").arg(step.name).arg(double(took.nsecsElapsed()) / 1e6, 0, 'f', 1));
    }
    qCDebug(lcStartupTimes).noquote() << QStringLiteral("startup step times (ms), %1 in all: %2")
                                             .arg(double(whole.nsecsElapsed()) / 1e6, 0, 'f', 1)
                                             .arg(times.join(QStringLiteral(", ")));
}

void StartupSequence::runStep(const Step &step)
{
    // A service that cannot start logs why; the launch goes on with the next step.
    try {
        step.action();
    } catch (...) {
        Logger(QStringLiteral("QuorvelMacApp"))
            .warning(u"⚠️", QStringLiteral("%1 could not start: %2").arg(step.name, describeError(std::current_exception())));
    }
}

void StartupSequence::handleDidBecomeActive()
{
    // Each activation runs on its own; one still reloading does not hold the next back.
    fireAndForget(runActivation(QPointer(this), m_activation), QStringLiteral("QuorvelMacApp"));
}

QCoro::Task<> StartupSequence::runActivation(QPointer<StartupSequence> self, ActivationHooks hooks)
{
    if (hooks.appOpenedOnActivation)
        hooks.appOpenedOnActivation();
    if (hooks.reloadTasksIfStale) {
        QCoro::Task<> reloading = hooks.reloadTasksIfStale();
        co_await std::move(reloading);
    }
    if (self) {
        ++self->m_activationsHandled;
        Q_EMIT self->activationHandled();
    }
}

void StartupSequence::handleDidFinishLaunching()
{
    offerMoveToApplications();
}

} // namespace quorvel
