/*
 * Turns the meeting service's published values into the strings and row maps that the section's
 * QML binds to. The service's change signal and the clock's tick both end in rebuildMeetings,
 * which recreates the rows and emits the one signal the properties share. User actions run the
 * other way, to the service through fire-and-forget tasks, with the notetaker passing the consent
 * hook first. Collaborators come from setCollaborators or, on first appearance, from the app's own
 * set; until there is a service the section reads as loading.
 */
#include "UpcomingMeetingsSectionState.h"

#include "MeetingPlatformStyle.h"
#include "MeetingStartTimeText.h"

#include "meetings/UpcomingMeetingService.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString dispatchWord(UpcomingMeetingService::DispatchState::Kind kind)
{
    using Kind = UpcomingMeetingService::DispatchState::Kind;
    switch (kind) {
    case Kind::failed: return u"failed"_s;
    case Kind::idle: return u"idle"_s;
    case Kind::dispatching: return u"dispatching"_s;
    case Kind::sent: return u"sent"_s;
    }
    return u"idle"_s;
}

} // namespace

UpcomingMeetingsSectionState::UpcomingMeetingsSectionState(QObject *parent)
    : QObject(parent)
{
}

// Defined here because the header only forward-declares ClockTimer, and destroying the unique_ptr
// needs the complete type.
UpcomingMeetingsSectionState::~UpcomingMeetingsSectionState() = default;

void UpcomingMeetingsSectionState::setCollaborators(Collaborators collaborators)
{
    // Without this, a replaced service would go on triggering rebuilds. On the first call the
    // connection is empty and nothing happens.
    disconnect(m_serviceConnection);
    m_collaborators = std::move(collaborators);
    // Taken before the rebuild below, which computes the timing labels from m_now.
    if (m_collaborators.clock)
        m_now = m_collaborators.clock->now();
    if (m_collaborators.service)
        m_serviceConnection = connect(m_collaborators.service, &UpcomingMeetingService::changed, this,
                                      &UpcomingMeetingsSectionState::rebuildMeetings);
    if (m_onScreen)
        startTicking();
    rebuildMeetings();
}

QString UpcomingMeetingsSectionState::content() const
{
    const UpcomingMeetingService *service = m_collaborators.service;
    if (!service)
        return u"loading"_s;
    using Load = UpcomingMeetingService::LoadState::Kind;
    const Load load = service->loadState().kind;
    const std::optional<CalendarConnectionStatus> &status = service->connectionStatus();
    // No status yet: a finished load without one counts as not connected, a failed load is an
    // error, and anything else is still loading.
    if (!status) {
        if (load == Load::loaded)
            return u"connect"_s;
        return load == Load::failed ? u"error"_s : u"loading"_s;
    }
    if (!status->connected)
        return u"connect"_s;
    const std::optional<UpcomingMeetingService::CalendarIssue> &issue = service->calendarIssue();
    if (issue == UpcomingMeetingService::CalendarIssue::reconnectRequired)
        return u"reconnect"_s;
    // A failure takes over only when there are no rows, so meetings already listed stay visible
    // when a later refresh fails.
    if (issue == UpcomingMeetingService::CalendarIssue::unavailable && m_meetings.isEmpty() && load == Load::failed)
        return u"error"_s;
    return m_meetings.isEmpty() ? u"empty"_s : u"list"_s;
}

bool UpcomingMeetingsSectionState::isLoading() const
{
    return m_collaborators.service
           && m_collaborators.service->loadState().kind == UpcomingMeetingService::LoadState::Kind::loading;
}

QString UpcomingMeetingsSectionState::promptMessage() const
{
    return content() == u"reconnect"_s ? reconnectMessage : connectMessage;
}

QString UpcomingMeetingsSectionState::promptButtonTitle() const
{
    return content() == u"reconnect"_s ? u"Reconnect Google Calendar"_s : u"Connect Google Calendar"_s;
}

QString UpcomingMeetingsSectionState::promptError() const
{
    if (!m_collaborators.service)
        return {};
    const std::optional<CalendarConnectionStatus> &status = m_collaborators.service->connectionStatus();
    return status && !status->connected && status->lastError ? *status->lastError : QString();
}

QString UpcomingMeetingsSectionState::errorMessage() const
{
    return m_collaborators.service ? m_collaborators.service->loadState().message : QString();
}

void UpcomingMeetingsSectionState::setTickInterval(int seconds)
{
    if (seconds <= 0 || seconds == m_tickInterval)
        return;
    m_tickInterval = seconds;
    // A running timer keeps its old period, so it is replaced; off screen the new interval waits
    // for the next appear().
    if (m_ticker)
        startTicking();
    Q_EMIT changed();
}

void UpcomingMeetingsSectionState::appear()
{
    if (!m_collaborators.service)
        setCollaborators(appCollaborators());
    m_onScreen = true;
    startTicking();
    // The service joins a refresh already running.
    fireAndForget(m_collaborators.service->refresh(), u"UpcomingMeetingsSection.refresh"_s);
}

void UpcomingMeetingsSectionState::disappear()
{
    m_onScreen = false;
    m_ticker.reset();
}

void UpcomingMeetingsSectionState::startTicking()
{
    if (!m_collaborators.clock)
        return;
    m_ticker = m_collaborators.clock->repeating(std::chrono::seconds(m_tickInterval), [this] {
        m_now = m_collaborators.clock->now();
        rebuildMeetings();
    });
}

void UpcomingMeetingsSectionState::connectCalendar()
{
    // The clock is required because runConnect sleeps on it without checking again.
    if (m_connectInFlight || !m_collaborators.clock)
        return;
    m_connectInFlight = true;
    Q_EMIT changed();
    fireAndForget(runConnect(), u"UpcomingMeetingsSection.connectCalendar"_s);
}

QCoro::Task<> UpcomingMeetingsSectionState::runConnect()
{
    QPointer<UpcomingMeetingsSectionState> self = this;
    // The copy lives in the coroutine's frame, so the authorise function stays alive across the
    // await even if the collaborators are replaced or this object is destroyed meanwhile.
    const Collaborators collaborators = m_collaborators;
    if (collaborators.service)
        collaborators.service->clearReconnectParked();
    try {
        if (collaborators.authorizeGoogleCalendar)
            co_await collaborators.authorizeGoogleCalendar();
    } catch (...) {
        // Not reported here: the button comes back after the pause, and the service tells of a connection.
    }
    // The pause follows success and failure alike: if authorising takes 2 seconds, the button is
    // back after about 8. The object may have gone by then, hence the check before touching
    // members.
    co_await collaborators.clock->sleep(std::chrono::seconds(connectSettleSeconds));
    if (!self)
        co_return;
    self->m_connectInFlight = false;
    Q_EMIT self->changed();
}

void UpcomingMeetingsSectionState::sendNotetaker(const QString &meetingId)
{
    UpcomingMeetingService *service = m_collaborators.service;
    if (!service)
        return;
    const QList<CalendarMeetingPreview> today = service->todaysMeetings();
    const auto meeting = std::find_if(today.cbegin(), today.cend(), [&](const auto &m) { return m.id == meetingId; });
    // Only a dispatch in progress blocks the button; a meeting whose state is sent or failed can
    // be sent again.
    if (meeting == today.cend()
        || service->dispatchState(meetingId).kind == UpcomingMeetingService::DispatchState::Kind::dispatching)
        return;
    // Consent may come much later, so the action holds its own copy of the meeting and a guarded
    // pointer to the service.
    QPointer<UpcomingMeetingService> guarded = service;
    auto send = [guarded, meeting = *meeting] {
        if (guarded)
            fireAndForget(guarded->sendNotetaker(meeting), u"UpcomingMeetingsSection.sendNotetaker"_s);
    };
    if (m_collaborators.requireConsent)
        m_collaborators.requireConsent(send);
    else
        send();
}

void UpcomingMeetingsSectionState::rebuildMeetings()
{
    m_meetings.clear();
    if (const UpcomingMeetingService *service = m_collaborators.service) {
        const std::optional<CalendarMeetingPreview> &next = service->nextMeeting();
        for (const CalendarMeetingPreview &meeting : service->todaysMeetings()) {
            const UpcomingMeetingService::DispatchState dispatch = service->dispatchState(meeting.id);
            m_meetings.append(QVariantMap{
                {u"id"_s, meeting.id},
                {u"title"_s, meeting.title},
                {u"platformSymbol"_s, meetingPlatformSymbol(meeting.platform)},
                {u"platformColor"_s, meetingPlatformColor(meeting.platform)},
                {u"startTime"_s, meetingStartTimeText(meeting, *service)},
                {u"timing"_s, service->timingLabel(meeting, m_now)},
                {u"isNext"_s, next && next->id == meeting.id},
                {u"dispatch"_s, dispatchWord(dispatch.kind)},
                {u"dispatchMessage"_s, dispatch.message},
            });
        }
    }
    // Emitted even without a service or rows, since content() depends on the same state.
    Q_EMIT changed();
}

} // namespace quorvel
