/*
 * Joins the application object, the tray and the menu-bar window to the process-wide services.
 * Calls go out through two tables of functions, one for the application object and one for the
 * window's actions, which mostly look up their service when invoked. State comes back through
 * followSharedServices(), where service signals run small update functions that work out the state
 * afresh from current values instead of from the signal's arguments. The same function registers
 * the work done at exit: stopping a running recording and sending the last analytics.
 */
#include "MacAppWiring.h"

#include "account/AppAccountServices.h"
#include "crashreporting/CrashReporting.h"
#include "focus/FocusAudioService.h"
#include "focus/FocusTimerPillState.h"
#include "focus/FocusTimerService.h"
#include "menubar/MenuBarExtra.h"
#include "menubar/MenuBarLabel.h"
#include "menubar/MenuBarWindowState.h"
#include "menubar/TrayHostAnswer.h"
#include "calls/TuvoCallCoordinator.h"
#include "shell/EntryOpenRequest.h"
#include "shell/SessionLockCurtain.h"
#include "shortcuts/GlobalShortcutRegistry.h"
#include "updates/UpdaterService.h"

#include "account/OAuthSignIn.h"
#include "analytics/ConsentAnalyticsService.h"
#include "capture/island/QuickActionsCoordinator.h"
#include "capture/RecordingConsentGate.h"
#include "recorder/voice/VoiceCaptureCoordinator.h"
#include "dictation/DictationCoordinator.h"
#include "gateway/SupabaseService.h"
#include "meetings/CalendarGateway.h"
#include "meetings/UpcomingMeetingService.h"
#include "notes/NoteRowGateway.h"
#include "support/Clock.h"
#include "support/ExitWork.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/SignalWake.h"
#include "support/WithTimeout.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

namespace quorvel {

namespace {

// The id is taken by value because the coroutine may outlive its caller's arguments. The gateway
// object is a local of the coroutine, so it stays alive across the wait.
QCoro::Task<bool> sharedNoteIsAvailable(QUuid entryId)
{
    NoteRowGateway notes(SupabaseService::shared());
    const std::optional<JournalEntry> entry = co_await notes.fetchEntryIfPresent(entryId);
    co_return entry.has_value();
}

QCoro::Task<> sharedOAuthCallback(QUrl url)
{
    co_await appOAuthSignIn().handleOAuthCallback(std::move(url));
}

// Uploading counts as busy too, so the wait at exit does not end at the moment the recording stops
// but goes on until the coordinator has left both phases.
bool recordingOrStopping(const VoiceCaptureCoordinator &voice)
{
    const VoiceCaptureCoordinator::PhaseState phase = voice.phaseState();
    return phase == VoiceCaptureCoordinator::PhaseState::recording || phase == VoiceCaptureCoordinator::PhaseState::uploading;
}

// A running recording is stopped and handed to the upload queue (on disk) before the process ends; the
// stop's own checks run as they would for the Stop button.
// Answers whether the coordinator was still there at the end.
QCoro::Task<bool> stopAndQueueRecording()
{
    VoiceCaptureCoordinator &voice = VoiceCaptureCoordinator::shared();
    // The call below is a toggle, so it is made only in the recording phase. If the upload phase
    // has already begun, there is nothing to stop and only the wait remains.
    if (voice.phaseState() == VoiceCaptureCoordinator::PhaseState::recording) {
        Logger(QStringLiteral("QuorvelMacApp")).info(u"⏹️", QStringLiteral("Stopping the recording before quitting"));
        voice.toggleVoiceNote();
    }
    // The phase is tested before each wait, so an idle coordinator ends this at once, and again
    // after each signal, since one change need not be the last: recording to uploading wakes the
    // loop and it waits again, uploading to idle wakes it and it ends. A false wake means the
    // coordinator is gone, so the function returns without touching `voice` again.
    while (recordingOrStopping(voice))
        if (!co_await SignalWake(&voice, &VoiceCaptureCoordinator::phaseChanged))
            co_return false;
    co_return true;
}

// Drops the answer, giving the exit step a task without a result.
QCoro::Task<> stopRecordingBeforeExit()
{
    co_await stopAndQueueRecording();
}

// The last batch of product events goes out at quit, for 5 s at most; after that it is lost.
QCoro::Task<> flushAnalyticsAtQuit()
{
    try {
        co_await withTimeout<bool>(&Clock::system(), 5, ConsentAnalyticsService::shared().flush());
    } catch (const TimeoutError &) {
    }
}

QCoro::Task<> sharedCalendarAuthorization()
{
    co_await appCalendarGateway().authorizeGoogleCalendar();
}

} // namespace

QuorvelMacApp::Collaborators sharedMacAppCollaborators()
{
    return QuorvelMacApp::Collaborators{
        .handleOAuthCallback = sharedOAuthCallback,
        .noteIsAvailable = sharedNoteIsAvailable,
        .postOpenEntryRequest = [](QUuid entryId) -> QCoro::Task<> {
            // This lambda is no coroutine itself; it passes on the task of the function it calls,
            // so nothing depends on the lambda object living until the task ends.
            return postOpenEntryRequest(NotificationCenter::shared(), Clock::system(), entryId);
        },
        .checkForUpdates = [] { UpdaterService::shared().checkForUpdates(); },
        .toggleVoiceNote = [] { VoiceCaptureCoordinator::shared().toggleVoiceNote(); },
        .notifications = NotificationCenter::shared(),
        .trayAvailable = [] { return TrayHostAnswer::shared().trayAvailable(); },
    };
}

MenuBarWindowState &sharedMenuBarWindowState()
{
    static MenuBarWindowState *const state = new MenuBarWindowState(
        UpcomingMeetingService::shared(), Clock::system(),
        MenuBarWindowState::Actions{
            .toggleDictation = [] { DictationCoordinator::shared().toggle(); },
            .toggleCapture = [](bool voiceNote) { VoiceCaptureCoordinator::shared().toggleCapture(voiceNote); },
            .showCompanion = [] { VoiceCaptureCoordinator::shared().showCompanion(); },
            .startCall = [] { TuvoCallCoordinator::shared().startCall(TuvoCallCoordinator::Source::menuBar); },
            .endCall = [] { TuvoCallCoordinator::shared().endCall(); },
            .activateMainWindow =
                [] {
                    // The application object is looked up at each call and may be absent; then the
                    // action does nothing.
                    if (QuorvelMacApp *app = QuorvelMacApp::instance())
                        app->activateMainWindow();
                },
            .showIsland = [] { QuickActionsCoordinator::shared().show(); },
            .hideIsland = [] { QuickActionsCoordinator::shared().hide(); },
            .resetIslandPosition = [] { QuickActionsCoordinator::shared().resetPosition(); },
            .openSettings =
                [] {
                    if (QuorvelMacApp *app = QuorvelMacApp::instance())
                        app->openSettings();
                },
            .quit =
                [] {
                    // Unlike the two actions above, quitting has a fallback, so the menu's Quit
                    // still works without an application object.
                    if (QuorvelMacApp *app = QuorvelMacApp::instance())
                        app->quit();
                    else
                        QCoreApplication::quit();
                },
            .requireRecordingConsent = [](std::function<void()> action) { RecordingConsentGate::shared().gate(std::move(action)); },
            .authorizeGoogleCalendar = sharedCalendarAuthorization,
        });
    // Also made once and kept for the life of the process, because the window state refers to it.
    // Setting it again on later calls passes the same pointer.
    static FocusTimerPillState *const focusPill = new FocusTimerPillState(
        FocusTimerService::shared(), FocusAudioService::shared(), GlobalShortcutRegistry::shared());
    state->setFocusPill(focusPill);
    return *state;
}

// Call this once per process: a second call would register the exit steps again and double each
// connection, as Qt cannot recognise two lambdas as the same slot.
void followSharedServices(QuorvelMacApp &app)
{
    // A stop that never ends is cut short by the exit's bound: its file stays in the capture folder and the
    // next start offers it.
    ExitWork::shared().addStep(&app, ExitWork::Kind::recording, stopRecordingBeforeExit);
    ExitWork::shared().addStep(&app, ExitWork::Kind::analytics, flushAnalyticsAtQuit);
    // Nothing the app floats (a card showing dictated words) stays over a locked screen.
    SessionLockCurtain::install();
    SupabaseService &gateway = SupabaseService::shared();
    app.followAccount(gateway);
    // Crash reports mask the signed-in profile's names in their log lines.
    auto maskProfile = [&gateway] {
        // While no profile is loaded nothing is passed on, so signing out does not by itself send
        // new names to mask.
        if (const std::optional<UserProfile> &profile = gateway.userProfile())
            maskInCrashReports(profile->fullName.value_or(QString()), profile->username.value_or(QString()));
    };
    QObject::connect(&gateway, &SupabaseService::userProfileChanged, &app, maskProfile);
    // The signal reports only later changes, so a profile loaded before this point needs a direct
    // call. The window, menu and label updates below are each run once for the same reason.
    maskProfile();
    UpcomingMeetingService &meetings = UpcomingMeetingService::shared();
    MenuBarWindowState &window = sharedMenuBarWindowState();

    VoiceCaptureCoordinator &voice = VoiceCaptureCoordinator::shared();
    auto recording = [&voice] { return voice.phaseState() == VoiceCaptureCoordinator::PhaseState::recording; };

    // `recording` is copied because it is a local that ends with this function, while the lambda
    // lives on in the connections. The services are captured by reference, which holds because
    // they are shared objects and not locals.
    auto updateWindow = [&gateway, &window, &voice, recording] {
        // Starts from the window's current state, so fields not set here keep their values.
        MenuBarWindowState::CaptureState state = window.captureState();
        state.signedIn = gateway.isAuthenticated();
        state.dictationRunning = DictationCoordinator::isBusy(DictationCoordinator::shared().phase());
        // At most one of these two flags is true. A meeting being recorded gives true and false, a
        // voice note false and true, and any other phase, uploading included, gives false for
        // both.
        state.meetingRecording = recording() && voice.isMeeting();
        state.voiceNoteRecording = recording() && !voice.isMeeting();
        state.islandVisible = QuickActionsCoordinator::shared().isVisible();
        state.callAvailable = TuvoCallCoordinator::shared().offersCall();
        state.callActive = TuvoCallCoordinator::shared().isCallActive();
        window.setCaptureState(state);
    };
    QObject::connect(&gateway, &SupabaseService::isAuthenticatedChanged, &window, updateWindow);
    QObject::connect(&DictationCoordinator::shared(), &DictationCoordinator::phaseChanged, &window, updateWindow);
    QObject::connect(&voice, &VoiceCaptureCoordinator::phaseChanged, &window, updateWindow);
    // Phase and kind are signalled separately and the recording flags depend on both, so both
    // signals are followed.
    QObject::connect(&voice, &VoiceCaptureCoordinator::captureKindChanged, &window, updateWindow);
    QObject::connect(&QuickActionsCoordinator::shared(), &QuickActionsCoordinator::isVisibleChanged, &window, updateWindow);
    QObject::connect(&TuvoCallCoordinator::shared(), &TuvoCallCoordinator::callStateChanged, &window, updateWindow);
    updateWindow();

    auto updateMenu = [&app, recording] { app.setVoiceRecording(recording()); };
    QObject::connect(&voice, &VoiceCaptureCoordinator::phaseChanged, &app, updateMenu);
    updateMenu();

    FocusTimerService &focus = FocusTimerService::shared();
    auto updateLabel = [&app, &meetings, &focus, recording] {
        MenuBarLabel::FocusState focusState = MenuBarLabel::FocusState::idle;
        // Translates the timer's states one by one into the label's own enum, so neither type has
        // to know the other. With no default case, a compiler that checks enum switches can report
        // a state added later.
        switch (focus.state()) {
        case FocusTimerService::State::idle: focusState = MenuBarLabel::FocusState::idle; break;
        case FocusTimerService::State::running: focusState = MenuBarLabel::FocusState::running; break;
        case FocusTimerService::State::paused: focusState = MenuBarLabel::FocusState::paused; break;
        case FocusTimerService::State::completed: focusState = MenuBarLabel::FocusState::completed; break;
        }
        // The tray item may not exist. It is looked up at each update, so one made later gets its
        // label with the next signal.
        if (MenuBarExtra *extra = app.menuBarExtra())
            extra->setLabel(MenuBarLabel::from({.recording = recording(),
                                                .focus = focusState,
                                                .focusRemainingText = focus.remainingText(),
                                                .meetingLabel = meetings.menuBarLabel()}));
    };
    QObject::connect(&meetings, &UpcomingMeetingService::menuBarLabelChanged, &app, updateLabel);
    QObject::connect(&focus, &FocusTimerService::stateChanged, &app, updateLabel);
    // The label carries the remaining time as text, so it has to be rebuilt as the seconds change,
    // not only when the timer changes state.
    QObject::connect(&focus, &FocusTimerService::remainingSecondsChanged, &app, updateLabel);
    QObject::connect(&voice, &VoiceCaptureCoordinator::phaseChanged, &app, updateLabel);
    updateLabel();

    // Needs a QGuiApplication to exist already. Only the active and inactive states are passed on;
    // hidden and suspended leave the meetings service as it was.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &meetings, [&meetings](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            meetings.applicationBecameActive();
        else if (state == Qt::ApplicationInactive)
            meetings.applicationResignedActive();
    });
}

} // namespace quorvel
