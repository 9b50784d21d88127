#include "MacAppWiring.h"

#include "account/AppAccountServices.h"
#include "focus/FocusTimerService.h"
#include "menubar/MenuBarExtra.h"
#include "menubar/MenuBarLabel.h"
#include "menubar/MenuBarWindowState.h"

#include "account/OAuthSignIn.h"
#include "capture/RecordingConsentGate.h"
#include "dictation/DictationCoordinator.h"
#include "gateway/SupabaseService.h"
#include "meetings/CalendarGateway.h"
#include "meetings/UpcomingMeetingService.h"
#include "notes/NoteRowGateway.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

namespace quorvel {

namespace {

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
        .notifications = NotificationCenter::shared(),
    };
}

MenuBarWindowState &sharedMenuBarWindowState()
{
    static MenuBarWindowState *const state = new MenuBarWindowState(
        UpcomingMeetingService::shared(), Clock::system(),
        MenuBarWindowState::Actions{
            .activateMainWindow =
                [] {
                    if (QuorvelMacApp *app = QuorvelMacApp::instance())
                        app->activateMainWindow();
                },
            .openSettings =
                [] {
                    if (QuorvelMacApp *app = QuorvelMacApp::instance())
                        app->openSettings();
                },
            .quit = [] { QCoreApplication::quit(); },
            .requireRecordingConsent = [](std::function<void()> action) { RecordingConsentGate::shared().gate(std::move(action)); },
            .authorizeGoogleCalendar = sharedCalendarAuthorization,
        });
    return *state;
}

void followSharedServices(QuorvelMacApp &app)
{
    SupabaseService &gateway = SupabaseService::shared();
    UpcomingMeetingService &meetings = UpcomingMeetingService::shared();
    MenuBarWindowState &window = sharedMenuBarWindowState();

    auto updateWindow = [&gateway, &window] {
        MenuBarWindowState::CaptureState state = window.captureState();
        state.signedIn = gateway.isAuthenticated();
        state.dictationRunning = DictationCoordinator::isBusy(DictationCoordinator::shared().phase());
        window.setCaptureState(state);
    };
    QObject::connect(&gateway, &SupabaseService::isAuthenticatedChanged, &window, updateWindow);
    QObject::connect(&DictationCoordinator::shared(), &DictationCoordinator::phaseChanged, &window, updateWindow);
    updateWindow();

    FocusTimerService &focus = FocusTimerService::shared();
    auto updateLabel = [&app, &meetings, &focus] {
        MenuBarLabel::FocusState focusState = MenuBarLabel::FocusState::idle;
        switch (focus.state()) {
        case FocusTimerService::State::idle: focusState = MenuBarLabel::FocusState::idle; break;
        case FocusTimerService::State::running: focusState = MenuBarLabel::FocusState::running; break;
        case FocusTimerService::State::paused: focusState = MenuBarLabel::FocusState::paused; break;
        case FocusTimerService::State::completed: focusState = MenuBarLabel::FocusState::completed; break;
        }
        if (MenuBarExtra *extra = app.menuBarExtra())
            extra->setLabel(MenuBarLabel::from({.recording = false,
                                                .focus = focusState,
                                                .focusRemainingText = focus.remainingText(),
                                                .meetingLabel = meetings.menuBarLabel()}));
    };
    QObject::connect(&meetings, &UpcomingMeetingService::menuBarLabelChanged, &app, updateLabel);
    QObject::connect(&focus, &FocusTimerService::stateChanged, &app, updateLabel);
    QObject::connect(&focus, &FocusTimerService::remainingSecondsChanged, &app, updateLabel);
    updateLabel();

    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &meetings, [&meetings](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            meetings.applicationBecameActive();
        else if (state == Qt::ApplicationInactive)
            meetings.applicationResignedActive();
    });
}

} // namespace quorvel
