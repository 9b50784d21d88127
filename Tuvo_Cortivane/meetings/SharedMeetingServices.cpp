// The process-wide meeting services. They are built here, not in the core, because meeting links open
// through the app's SafeLinkOpener.
#include "SendNotetakerSheetState.h"
#include "UpcomingMeetingsSectionState.h"
#include "AppAccountServices.h"
#include "SafeLinkOpener.h"

#include "capture/RecordingConsentGate.h"
#include "gateway/RecordingsBucket.h"
#include "gateway/SupabaseService.h"
#include "meetings/CalendarGateway.h"
#include "meetings/MeetingAlertCoordinator.h"
#include "meetings/MeetingBotGateway.h"
#include "meetings/NotetakerSettingsStore.h"
#include "meetings/UpcomingMeetingService.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Both statics are built on the first call and kept for later ones. `bucket` has to come first
// because the gateway is constructed from it. Neither is ever deleted, so the returned reference
// stays valid even while other statics are being destroyed at exit.
MeetingBotGateway &sharedMeetingBotGateway()
{
    static RecordingsBucket *const bucket = new RecordingsBucket(SupabaseService::shared(), UuidSource::system());
    static MeetingBotGateway *const gateway = new MeetingBotGateway(SupabaseService::shared(), *bucket);
    return *gateway;
}

// A coroutine with by-value parameters: the two strings live in its own frame, so they outlast the
// caller's arguments while the request is suspended.
QCoro::Task<> sendRecallBot(QString meetingUrl, QString title)
{
    co_await sharedMeetingBotGateway().sendBotToMeeting(std::move(meetingUrl), std::move(title));
}

} // namespace

UpcomingMeetingService &UpcomingMeetingService::shared()
{
    // The initializer runs once and connects the account signals before any caller gets the
    // service. The backend's lambdas outlive it; `gateway` is itself a reference, so what they
    // hold refers to the SupabaseService object and not to a local of this lambda.
    static UpcomingMeetingService *const instance = [] {
        SupabaseService &gateway = SupabaseService::shared();
        auto *service = new UpcomingMeetingService(
            Backend{
                .isAuthenticated = [&gateway] { return gateway.isAuthenticated(); },
                .fetchConnectionStatus = [] { return appCalendarGateway().fetchCalendarConnectionStatus(); },
                .fetchEvents = [](QDateTime start, QDateTime end) { return appCalendarGateway().fetchCalendarEvents(start, end); },
                .createRecallBot = sendRecallBot,
                .openUrl = [](const QUrl &url) { SafeLinkOpener::shared().open(url); },
                .account = [&gateway]() -> std::optional<QString> {
                    // Read at each call, so the answer follows the current sign-in: the bare id
                    // without the braces QUuid adds by default, or nullopt when there is no user.
                    const std::optional<QUuid> id = gateway.currentUserId();
                    return id ? std::optional<QString>(id->toString(QUuid::WithoutBraces)) : std::nullopt;
                },
            },
            NotetakerSettingsStore::shared(), Clock::system(), NotificationCenter::shared());
        // `service` is the context object of both connections. A sign-in that emits both signals
        // calls authenticationChanged twice.
        QObject::connect(&gateway, &SupabaseService::isAuthenticatedChanged, service,
                         &UpcomingMeetingService::authenticationChanged);
        // Another account can sign in without the flag changing.
        QObject::connect(&gateway, &SupabaseService::currentUserIdChanged, service,
                         [service] { service->authenticationChanged(); });
        return service;
    }();
    return *instance;
}

SendNotetakerSheetState::Backend SendNotetakerSheetState::appBackend()
{
    return Backend{
        .createRecallBot = [](QString meetingUrl, std::optional<QString> title) {
            // Returns the gateway's result to the sheet, unlike sendRecallBot, which awaits its
            // call and yields nothing.
            return sharedMeetingBotGateway().createRecallBot(std::move(meetingUrl), std::move(title));
        },
        .consent = &RecordingConsentGate::shared(),
        .notifications = &NotificationCenter::shared(),
    };
}

UpcomingMeetingsSectionState::Collaborators UpcomingMeetingsSectionState::appCollaborators()
{
    return Collaborators{
        .service = &UpcomingMeetingService::shared(),
        .clock = &Clock::system(),
        .requireConsent = [](std::function<void()> action) { RecordingConsentGate::shared().gate(std::move(action)); },
        .authorizeGoogleCalendar = []() -> QCoro::Task<> { co_await appCalendarGateway().authorizeGoogleCalendar(); },
    };
}

MeetingAlertCoordinator &MeetingAlertCoordinator::shared()
{
    // Evaluating the arguments builds the shared meeting service first if nothing has used it yet.
    // The program arguments are read just this once, so the first call must come after the
    // QCoreApplication exists.
    static MeetingAlertCoordinator *const instance = new MeetingAlertCoordinator(
        UpcomingMeetingService::shared(), NotetakerSettingsStore::shared(), Clock::system(), QCoreApplication::arguments());
    return *instance;
}

} // namespace quorvel
