/*
 * Backs the menu-bar window: it picks one featured meeting, lists the rest of today and tomorrow,
 * and forwards button presses to injected actions. Nothing about meetings is cached; each getter
 * computes from the service and m_now, so the service's change signal and the clock tick both just
 * emit meetingsChanged. The lists and the state line all build on featuredMeeting(), which keeps
 * them consistent with the card. The capture state is pushed in through setCaptureState and
 * decides what the call and island buttons do. Most buttons ask for the window to be dismissed
 * before their action runs.
 */
#include "MenuBarWindowState.h"

#include "FocusTimerPillState.h"

#include "MeetingPlatformStyle.h"
#include "RecordingPanelState.h"

#include "meetings/UpcomingMeetingService.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QLocale>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// There is no default case, so a compiler that checks enum switches can point out a kind added
// later; the last return covers a value outside the named ones.
QString dispatchName(UpcomingMeetingService::DispatchState::Kind kind)
{
    switch (kind) {
    case UpcomingMeetingService::DispatchState::Kind::failed: return u"failed"_s;
    case UpcomingMeetingService::DispatchState::Kind::idle: return u"idle"_s;
    case UpcomingMeetingService::DispatchState::Kind::dispatching: return u"dispatching"_s;
    case UpcomingMeetingService::DispatchState::Kind::sent: return u"sent"_s;
    }
    return u"idle"_s;
}

// The locale's short time without seconds (some locales' short form carries them).
QString shortTime(const QLocale &locale, const QTime &time)
{
    // Editing the pattern keeps the locale's order and day-period marker: "h:mm:ss AP" becomes
    // "h:mm AP", and a pattern without seconds is unchanged.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss"));
    return locale.toString(time, format);
}

} // namespace

MenuBarWindowState::MenuBarWindowState(UpcomingMeetingService &meetings, Clock &clock, Actions actions, QObject *parent)
    : QObject(parent)
    , m_meetings(meetings)
    , m_clock(clock)
    , m_actions(std::move(actions))
    , m_now(clock.now())
{
    connect(&m_meetings, &UpcomingMeetingService::changed, this, &MenuBarWindowState::meetingsChanged);
    QPointer<MenuBarWindowState> self = this;
    // Each tick moves m_now, the time that the timing labels and the five-minute cut-offs are
    // measured against. Between ticks they all share the same value.
    m_clockTimer = m_clock.repeating(std::chrono::seconds(clockSeconds), [self] {
        if (!self)
            return;
        self->m_now = self->m_clock.now();
        Q_EMIT self->meetingsChanged();
    });
}

MenuBarWindowState::~MenuBarWindowState() = default;

FocusTimerPillState *MenuBarWindowState::focusPill() const
{
    return m_focusPill;
}

void MenuBarWindowState::setFocusPill(FocusTimerPillState *pill)
{
    if (m_focusPill == pill)
        return;
    m_focusPill = pill;
    Q_EMIT focusPillChanged();
}

void MenuBarWindowState::setCaptureState(const CaptureState &state)
{
    // Equal states are dropped, so the caller can push its state as often as it likes without
    // waking the bindings.
    if (state == m_capture)
        return;
    m_capture = state;
    Q_EMIT captureChanged();
}

QString MenuBarWindowState::meetingsBlock() const
{
    // Only a known, disconnected status brings up the connect prompt. While the status is unknown
    // the block is "list", and stateLine() tells whether meetings are loading.
    const std::optional<CalendarConnectionStatus> &status = m_meetings.connectionStatus();
    if (status && !status->connected)
        return u"connect"_s;
    if (m_meetings.calendarIssue() == UpcomingMeetingService::CalendarIssue::reconnectRequired)
        return u"reconnect"_s;
    return u"list"_s;
}

QString MenuBarWindowState::promptTitle() const
{
    return meetingsBlock() == u"reconnect" ? u"Reconnect Google Calendar"_s : u"Connect Google Calendar"_s;
}

QString MenuBarWindowState::promptText() const
{
    if (meetingsBlock() == u"reconnect")
        return u"Tuvo can't see your calendar events. Reconnect Google Calendar and leave the calendar permission ticked."_s;
    return u"Connect Google Calendar to get a heads-up 5 minutes before each call — record it on this computer or send the AI notetaker."_s;
}

std::optional<CalendarMeetingPreview> MenuBarWindowState::featuredMeeting() const
{
    // An imminent meeting wins whatever its start time; the cut-off below applies only to the
    // fallback.
    if (m_meetings.imminent())
        return m_meetings.imminent();
    // A meeting stays eligible for five minutes after its start. One that began at 10:00 still
    // qualifies when m_now is 10:04:59, but not at 10:05:00, because the comparison is strict. A
    // meeting without a start date is passed over.
    const QDateTime earliest = m_now.addSecs(-300);
    for (const CalendarMeetingPreview &meeting : m_meetings.upcomingMeetings()) {
        const std::optional<QDateTime> start = m_meetings.startDate(meeting);
        if (start && *start > earliest)
            return meeting;
    }
    return std::nullopt;
}

QString MenuBarWindowState::stateLine() const
{
    if (featuredMeeting())
        return {};
    // Tests the service's whole list, not what is still eligible. If its one meeting began ten
    // minutes ago and is not imminent, the answer is "none" even during a refresh.
    const bool empty = m_meetings.upcomingMeetings().isEmpty();
    if (m_meetings.loadState().kind == UpcomingMeetingService::LoadState::Kind::loading && empty)
        return u"loading"_s;
    if (m_meetings.calendarIssue() == UpcomingMeetingService::CalendarIssue::unavailable && empty)
        return u"unavailable"_s;
    return u"none"_s;
}

QVariantMap MenuBarWindowState::featured() const
{
    const std::optional<CalendarMeetingPreview> meeting = featuredMeeting();
    if (!meeting)
        return {};
    const bool highlighted = m_meetings.imminent() && m_meetings.imminent()->id == meeting->id;
    const UpcomingMeetingService::DispatchState dispatch = m_meetings.dispatchState(meeting->id);
    // Stays empty until the calendar is known to be connected. With auto-join on and no lead time
    // set, the line says it joins 3 min before every call; an unset auto-join counts as off.
    QString notetakerLine;
    if (const std::optional<CalendarConnectionStatus> &status = m_meetings.connectionStatus(); status && status->connected) {
        notetakerLine = status->autoJoinEnabled.value_or(false)
                            ? u"Auto-notetaker on · joins "_s + QString::number(status->leadTimeMinutes.value_or(3))
                                  + u" min before every call"_s
                            : u"You choose per meeting — record on this computer or send the notetaker"_s;
    }
    return {
        {u"id"_s, meeting->id},
        {u"title"_s, meeting->title},
        {u"timing"_s, m_meetings.timingLabel(*meeting, m_now)},
        {u"highlighted"_s, highlighted},
        {u"color"_s, meetingPlatformColor(meeting->platform)},
        {u"symbol"_s, meetingPlatformSymbol(meeting->platform)},
        {u"dispatch"_s, dispatchName(dispatch.kind)},
        {u"dispatchMessage"_s, dispatch.message},
        {u"notetakerLine"_s, notetakerLine},
    };
}

QList<CalendarMeetingPreview> MenuBarWindowState::todayMeetings() const
{
    const std::optional<CalendarMeetingPreview> featuredOne = featuredMeeting();
    const QDateTime earliest = m_now.addSecs(-300);
    QList<CalendarMeetingPreview> listed;
    for (const CalendarMeetingPreview &meeting : m_meetings.todaysMeetings()) {
        const std::optional<QDateTime> start = m_meetings.startDate(meeting);
        // The featured meeting is left out because the card already shows it, and the start
        // cut-off is the same as in featuredMeeting().
        if ((!featuredOne || meeting.id != featuredOne->id) && start && *start > earliest)
            listed.append(meeting);
    }
    // Cut after filtering, so skipped meetings use up none of the places.
    return listed.mid(0, dayListLimit);
}

QList<CalendarMeetingPreview> MenuBarWindowState::tomorrowMeetings() const
{
    const std::optional<CalendarMeetingPreview> featuredOne = featuredMeeting();
    QList<CalendarMeetingPreview> listed;
    for (const CalendarMeetingPreview &meeting : m_meetings.tomorrowsMeetings()) {
        // No start check here: a meeting without a start date is kept, and rowsOf gives it an
        // empty time.
        if (!featuredOne || meeting.id != featuredOne->id)
            listed.append(meeting);
    }
    return listed.mid(0, dayListLimit);
}

QVariantList MenuBarWindowState::rowsOf(const QList<CalendarMeetingPreview> &meetings) const
{
    QVariantList rows;
    const QLocale locale;
    for (const CalendarMeetingPreview &meeting : meetings) {
        const std::optional<QDateTime> start = m_meetings.startDate(meeting);
        rows.append(QVariantMap{
            {u"id"_s, meeting.id},
            {u"title"_s, meeting.title},
            {u"time"_s, start ? shortTime(locale, start->toTimeZone(m_meetings.zone()).time()) : QString()},
            {u"color"_s, meetingPlatformColor(meeting.platform)},
        });
    }
    return rows;
}

QVariantList MenuBarWindowState::todayRows() const
{
    return rowsOf(todayMeetings());
}

QVariantList MenuBarWindowState::tomorrowRows() const
{
    return rowsOf(tomorrowMeetings());
}

std::optional<CalendarMeetingPreview> MenuBarWindowState::meetingWithId(const QString &id) const
{
    // Searches the upcoming list as it is now, so an id from a row drawn earlier may no longer be
    // found.
    for (const CalendarMeetingPreview &meeting : m_meetings.upcomingMeetings()) {
        if (meeting.id == id)
            return meeting;
    }
    return std::nullopt;
}

void MenuBarWindowState::appeared()
{
    // MenuBarExtra calls this each time it shows the popup, so every opening asks for a refresh.
    fireAndForget(m_meetings.refresh(), u"MenuBarWindowState.refresh"_s);
}

void MenuBarWindowState::dismissThen(const std::function<void()> &action)
{
    // Emitted first: MenuBarExtra closes the popup in its handler, before the action can bring up
    // another window. An unset action still dismisses.
    Q_EMIT dismissRequested();
    if (action)
        action();
}

void MenuBarWindowState::toggleDictation()
{
    dismissThen(m_actions.toggleDictation);
}

void MenuBarWindowState::toggleMeeting()
{
    dismissThen([this] {
        if (m_actions.toggleCapture)
            m_actions.toggleCapture(false);
    });
}

void MenuBarWindowState::toggleQuickNote()
{
    dismissThen([this] {
        // The flag is what tells the shared capture action a quick note (true) from a meeting
        // (false).
        if (m_actions.toggleCapture)
            m_actions.toggleCapture(true);
    });
}

QString MenuBarWindowState::companionButton()
{
    return RecordingPanelState::companionButton();
}

void MenuBarWindowState::showCompanion()
{
    // Without a meeting recording the press is ignored and the window stays open.
    if (!m_capture.meetingRecording)
        return;
    dismissThen([this] {
        if (m_actions.showCompanion)
            m_actions.showCompanion();
    });
}

void MenuBarWindowState::toggleCall()
{
    // Decided by the state the tile showed when it was pressed.
    dismissThen(m_capture.callActive ? m_actions.endCall : m_actions.startCall);
}

void MenuBarWindowState::openMainWindow()
{
    dismissThen(m_actions.activateMainWindow);
}

void MenuBarWindowState::toggleIsland()
{
    // islandVisible is not changed here; it follows the next setCaptureState. Unlike most buttons,
    // this one does not ask for the window to be dismissed.
    if (m_capture.islandVisible) {
        if (m_actions.hideIsland)
            m_actions.hideIsland();
    } else if (m_actions.showIsland) {
        m_actions.showIsland();
    }
}

void MenuBarWindowState::resetIslandPosition()
{
    // A hidden island is shown first, then reset, so the user sees where it ends up.
    if (!m_capture.islandVisible && m_actions.showIsland)
        m_actions.showIsland();
    if (m_actions.resetIslandPosition)
        m_actions.resetIslandPosition();
}

void MenuBarWindowState::openSettings()
{
    dismissThen(m_actions.openSettings);
}

void MenuBarWindowState::quit()
{
    if (m_actions.quit)
        m_actions.quit();
}

void MenuBarWindowState::joinFeatured()
{
    // Worked out again at the press, so the link is that of the meeting featured now. With none
    // left, the window is still dismissed.
    if (const std::optional<CalendarMeetingPreview> meeting = featuredMeeting())
        m_meetings.openMeetingLink(*meeting);
    Q_EMIT dismissRequested();
}

void MenuBarWindowState::sendFeaturedNotetaker()
{
    const std::optional<CalendarMeetingPreview> meeting = featuredMeeting();
    if (!meeting)
        return;
    QPointer<UpcomingMeetingService> service = &m_meetings;
    // The meeting is copied at the press: if another becomes featured while the user is deciding
    // on consent, the notetaker still goes to the one chosen. The guarded pointer turns a late
    // consent into a no-op once the service is gone.
    auto send = [service, meeting = *meeting] {
        if (service)
            fireAndForget(service->sendNotetaker(meeting), u"MenuBarWindowState.sendNotetaker"_s);
    };
    if (m_actions.requireRecordingConsent)
        m_actions.requireRecordingConsent(send);
    else
        send();
}

void MenuBarWindowState::openMeetingLink(const QString &meetingId)
{
    if (const std::optional<CalendarMeetingPreview> meeting = meetingWithId(meetingId))
        m_meetings.openMeetingLink(*meeting);
    Q_EMIT dismissRequested();
}

void MenuBarWindowState::connectCalendar()
{
    if (m_connectInFlight)
        return;
    // Set and announced before the task starts, so a second press cannot begin another
    // authorisation.
    m_connectInFlight = true;
    Q_EMIT meetingsChanged();
    fireAndForget(runAuthorization(), u"MenuBarWindowState.connectCalendar"_s);
}

QCoro::Task<> MenuBarWindowState::runAuthorization()
{
    // The window state can be destroyed during the await, so no member is touched afterwards until
    // `self` is checked. Success and failure both clear the flag at once, without a settling
    // pause.
    QPointer<MenuBarWindowState> self = this;
    m_meetings.clearReconnectParked();
    try {
        if (m_actions.authorizeGoogleCalendar)
            co_await m_actions.authorizeGoogleCalendar();
    } catch (...) {
        // The prompt stays; the spinner turns back into the button.
    }
    if (!self)
        co_return;
    m_connectInFlight = false;
    Q_EMIT meetingsChanged();
}

} // namespace quorvel
