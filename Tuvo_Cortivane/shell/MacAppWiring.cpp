#include "MacAppWiring.h"

#include "BrowserFlows.h"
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
    co_await sharedOAuthSignIn().handleOAuthCallback(std::move(url));
}

QCoro::Task<> sharedCalendarAuthorization()
{
    co_await sharedCalendarGateway().authorizeGoogleCalendar();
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

    auto updateLabel = [&app, &meetings] {
        if (MenuBarExtra *extra = app.menuBarExtra())
            extra->setLabel(MenuBarLabel::from({.recording = false, .meetingLabel = meetings.menuBarLabel()}));
    };
    QObject::connect(&meetings, &UpcomingMeetingService::menuBarLabelChanged, &app, updateLabel);
    updateLabel();

    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &meetings, [&meetings](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            meetings.applicationBecameActive();
        else if (state == Qt::ApplicationInactive)
            meetings.applicationResignedActive();
    });
}

} // namespace quorvel
