/*
 * Loads the signed-in user's calendar meetings on a poll timer and derives the imminent meeting,
 * the next one and the menu bar label from them. start() comes first: until then, sign-in and
 * activity changes are ignored. refresh() lets callers share one running load, performRefresh()
 * does the loading, and its list goes through setUpcomingMeetings() to updateDerivedState(), which
 * a ticker also runs as time passes. m_generation marks the sign-in state, so a load that resumes
 * after a change drops its reply. Sending a notetaker runs apart from this, tracked by meeting id
 * and guarded by m_dispatchAccount.
 */
#include "meetings/UpcomingMeetingService.h"

#include "meetings/NotetakerSettingsStore.h"

#include "backend/BackendError.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/FireAndForget.h"
#include "support/Json.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "support/TextRules.h"

#include <nlohmann/json.hpp>

#include <QtCore/QStringDecoder>
#include <QtCore/QTextStream>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Rethrowing is the way to look inside an exception_ptr. Any other kind of error gives null, and
// the caller must hold on to `error` while it uses the result.
const BackendError *functionsHttpError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backend) {
        // The caught object lives on in the exception the pointer holds.
        if (backend.kind() == BackendErrorKind::functionsHttp)
            return &backend;
    } catch (...) {
    }
    return nullptr;
}

std::optional<Json> jsonObjectBody(const QByteArray &body)
{
    // The last argument turns off exceptions, so malformed text comes back as a discarded value.
    // Valid JSON that is not an object is refused too, since callers look up keys.
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

// 45 gives "45 min", 90 gives "1h 30m" and 120 gives "2h".
QString wholeMinutesText(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + u" min"_s;
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    return rest == 0 ? QString::number(hours) + u"h"_s : QString::number(hours) + u"h "_s + QString::number(rest) + u"m"_s;
}

} // namespace

UpcomingMeetingService::UpcomingMeetingService(Backend backend, NotetakerSettingsStore &settings, Clock &clock,
                                               NotificationCenter &notifications, QTimeZone zone, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_settings(settings)
    , m_clock(clock)
    , m_notifications(notifications)
    , m_zone(std::move(zone))
{
}

UpcomingMeetingService::~UpcomingMeetingService() = default;

void UpcomingMeetingService::start()
{
    // A second run would connect the settings signal twice.
    if (m_hasStarted)
        return;
    m_hasStarted = true;
    // This baseline is what authenticationChanged() compares with, so it is taken before the first
    // load.
    m_wasAuthenticated = signedIn();
    m_account = currentAccount();
    m_dispatchAccount = m_account;
    connect(&m_settings, &NotetakerSettingsStore::showNextMeetingInMenuBarChanged, this,
            &UpcomingMeetingService::updateDerivedState);
    schedulePoll(activePollSeconds);
    // The callback may fire after this object is gone; the guarded pointer then reads as null.
    QPointer<UpcomingMeetingService> self = this;
    m_imminentTicker = m_clock.repeating(std::chrono::seconds(tickSeconds), [self] {
        if (self)
            self->updateDerivedState();
    });
    fireAndForget(refresh(), u"UpcomingMeetings.start"_s);
}

void UpcomingMeetingService::authenticationChanged()
{
    const bool now = signedIn();
    const std::optional<QString> account = currentAccount();
    // Repeated notices with the same flag and the same account stop here, so they cause neither a
    // clear nor a load.
    if (!m_hasStarted || (now == m_wasAuthenticated && account == m_account))
        return;
    const bool anotherAccount = account != m_account;
    m_wasAuthenticated = now;
    m_account = account;
    // Raised before the clear and the new load, so a load already waiting on the backend finds
    // itself stale when it resumes.
    ++m_generation;
    // Signing out leaves m_dispatchAccount as it is. When the same account signs in again, its
    // "sent" marks are still there; only a different account wipes them.
    if (account && account != m_dispatchAccount) {
        m_dispatchAccount = account;
        m_dispatchStates.clear();
        m_dispatchesInFlight.clear();
    }
    // Nothing of the previous account stays on show while a load for this one waits.
    if (anotherAccount || !now)
        clearAccountState(now);
    fireAndForget(refresh(), u"UpcomingMeetings.auth"_s);
}

bool UpcomingMeetingService::signedIn() const
{
    // The gateway names the new user before it flips the flag: a flag without a user is no sign-in.
    return m_backend.isAuthenticated() && (!m_backend.account || m_backend.account().has_value());
}

// Without an account callback there is no account to compare, and signedIn() then rests on the
// flag alone.
std::optional<QString> UpcomingMeetingService::currentAccount() const
{
    return m_backend.account ? m_backend.account() : std::nullopt;
}

// `loadPending` chooses between showing a load in progress and showing idle. All fields are reset
// before the first signal, so no listener sees a mix of old and cleared state.
void UpcomingMeetingService::clearAccountState(bool loadPending)
{
    m_connectionStatus.reset();
    m_upcomingMeetings.clear();
    m_loadState = {loadPending ? LoadState::Kind::loading : LoadState::Kind::idle, {}};
    m_calendarIssue.reset();
    m_reconnectParked.reset();
    m_imminent.reset();
    m_nextMeeting.reset();
    const bool labelChanged = m_menuBarLabel.has_value();
    m_menuBarLabel.reset();
    Q_EMIT upcomingMeetingsChanged();
    if (labelChanged)
        Q_EMIT menuBarLabelChanged();
    Q_EMIT changed();
}

void UpcomingMeetingService::applicationBecameActive()
{
    // Returning to the foreground restores the shorter active interval and also loads at once,
    // without waiting for the first poll.
    if (!m_hasStarted)
        return;
    schedulePoll(activePollSeconds);
    fireAndForget(refresh(), u"UpcomingMeetings.active"_s);
}

void UpcomingMeetingService::applicationResignedActive()
{
    if (m_hasStarted)
        schedulePoll(inactivePollSeconds);
}

void UpcomingMeetingService::schedulePoll(qint64 seconds)
{
    // The old timer is dropped first, so changing the interval replaces the poll instead of adding
    // a second one.
    m_pollTimer.reset();
    QPointer<UpcomingMeetingService> self = this;
    m_pollTimer = m_clock.repeating(std::chrono::seconds(seconds), [self] {
        if (self)
            fireAndForget(self->refresh(), u"UpcomingMeetings.poll"_s);
    });
}

// Callers that arrive during a load wait for it instead of starting another. The guarded pointer
// is needed because this object can be destroyed while the coroutine is suspended.
QCoro::Task<> UpcomingMeetingService::refresh()
{
    QPointer<UpcomingMeetingService> self = this;
    if (std::shared_ptr<Settlement<bool>> running = m_inFlight) {
        // Copied before the wait, because both generation members can change during it.
        const quint64 sharedGeneration = m_inFlightGeneration;
        co_await Settlement<bool>::result(running);
        if (!self)
            co_return;
        // The shared load belonged to the previous sign-in state and was not shown: load again,
        // unless another waiter already did.
        if (m_generation != sharedGeneration) {
            // Say two callers wait on a load of generation 3 and the generation becomes 4. The
            // first to resume loads again; the second joins that load if it is still running, or
            // returns if m_finishedGeneration is already 4.
            if (m_finishedGeneration != m_generation)
                co_await refresh();
            co_return;
        }
        // A sign-out during the shared load still clears the state.
        if (!signedIn())
            co_await performRefresh();
        co_return;
    }
    auto settlement = std::make_shared<Settlement<bool>>();
    m_inFlight = settlement;
    const quint64 generation = m_generation;
    m_inFlightGeneration = generation;
    co_await performRefresh();
    if (self) {
        // The slot is emptied and the generation recorded before the settlement, so a resumed
        // waiter does not join the finished load and can tell which sign-in state it served.
        if (m_inFlight == settlement)
            m_inFlight.reset();
        m_finishedGeneration = generation;
    }
    // Settled even if this object is gone, or the waiters would stay suspended.
    settlement->succeed(true);
}

// Asks for the connection status first and for events only if the calendar is connected and not
// parked. After each wait, stale() must be checked before any member is touched.
QCoro::Task<> UpcomingMeetingService::performRefresh()
{
    QPointer<UpcomingMeetingService> self = this;
    if (!signedIn()) {
        clearAccountState(false);
        co_return;
    }
    const quint64 generation = m_generation;
    // A reply for a sign-in state that has since changed is not shown.
    auto stale = [&self, generation] { return !self || self->m_generation != generation; };
    m_loadState = {LoadState::Kind::loading, {}};
    Q_EMIT changed();

    CalendarConnectionStatus status;
    try {
        status = co_await m_backend.fetchConnectionStatus();
    } catch (...) {
        if (stale())
            co_return;
        logFailure(u"status"_s, std::current_exception());
        // The meetings already on show are left in place; only the issue and the load state
        // change.
        m_calendarIssue = CalendarIssue::unavailable;
        m_loadState = {LoadState::Kind::failed, QString::fromUtf16(loadFailureMessage)};
        Q_EMIT changed();
        co_return;
    }
    if (stale())
        co_return;
    m_connectionStatus = status;

    // No connection counts as a completed load with an empty list, not as a failure. Dropping the
    // parked mark lets a later connection fetch at once.
    if (!status.connected) {
        m_calendarIssue.reset();
        m_reconnectParked.reset();
        m_loadState = {LoadState::Kind::loaded, {}};
        setUpcomingMeetings({});
        co_return;
    }
    // After an events error that calls for reconnecting, polls skip the events request until the
    // pause has passed. A changed `updatedAt` ends the wait early, since the connection is then no
    // longer the one that failed.
    if (m_reconnectParked && m_reconnectParked->connectionStamp == status.updatedAt
        && m_reconnectParked->at.secsTo(m_clock.now()) < reconnectPauseSeconds) {
        m_calendarIssue = CalendarIssue::reconnectRequired;
        m_loadState = {LoadState::Kind::loaded, {}};
        setUpcomingMeetings({});
        co_return;
    }

    const QDateTime now = m_clock.now();
    const QDateTime localNow = now.toTimeZone(m_zone);
    // The window ends at the midnight that closes tomorrow in m_zone: from 15:00 on the 10th it
    // runs to 00:00 on the 12th. If that local time is not valid, 48 hours from now is used.
    QDateTime windowEnd(localNow.date().addDays(2), QTime(0, 0), m_zone);
    if (!windowEnd.isValid())
        windowEnd = now.addSecs(172800);
    // Kept from the status read before the request, so a failure is parked against the connection
    // it was made with.
    const std::optional<QString> connectionStamp = status.updatedAt;
    QList<CalendarMeetingPreview> events;
    try {
        events = co_await m_backend.fetchEvents(now, windowEnd.toUTC());
    } catch (...) {
        if (stale())
            co_return;
        const std::exception_ptr error = std::current_exception();
        logFailure(u"events"_s, error);
        const CalendarIssue issue = issueForEventsError(error);
        m_calendarIssue = issue;
        // The reconnect case empties the list, and setUpcomingMeetings() sends the signals for it.
        // Any other failure keeps the earlier meetings and has to emit changed() itself.
        if (issue == CalendarIssue::reconnectRequired) {
            m_reconnectParked = ReconnectParked{connectionStamp, m_clock.now()};
            m_loadState = {LoadState::Kind::loaded, {}};
            setUpcomingMeetings({});
        } else {
            m_loadState = {LoadState::Kind::failed, QString::fromUtf16(loadFailureMessage)};
            Q_EMIT changed();
        }
        co_return;
    }
    if (stale())
        co_return;
    // Stable: equal starts keep the backend's order; a start that does not parse sorts last.
    std::stable_sort(events.begin(), events.end(), [this](const CalendarMeetingPreview &a, const CalendarMeetingPreview &b) {
        const std::optional<QDateTime> left = startDate(a);
        const std::optional<QDateTime> right = startDate(b);
        // True only when the left start alone parses. Two unparsable starts compare as equal,
        // which keeps this a valid ordering for the sort.
        if (!left || !right)
            return left.has_value() && !right.has_value();
        return *left < *right;
    });
    // Issue and load state are settled before the list is set, because that call emits changed()
    // and listeners may read them.
    m_calendarIssue.reset();
    m_reconnectParked.reset();
    m_loadState = {LoadState::Kind::loaded, {}};
    setUpcomingMeetings(std::move(events));
}

void UpcomingMeetingService::setUpcomingMeetings(QList<CalendarMeetingPreview> meetings)
{
    m_upcomingMeetings = std::move(meetings);
    // Run before upcomingMeetingsChanged(), so its listeners find the imminent and next meeting
    // already matching the new list.
    updateDerivedState();
    Q_EMIT upcomingMeetingsChanged();
}

// Relies on the list being sorted by start: both loops take the first match as the earliest. It
// depends on the current time, so it is run on ticks as well as on new data.
void UpcomingMeetingService::updateDerivedState()
{
    const QDateTime now = m_clock.now();
    m_imminent.reset();
    for (const CalendarMeetingPreview &meeting : todaysMeetings()) {
        // The dereference holds because meetingsOn() keeps only meetings whose start parses.
        const qint64 untilStart = now.secsTo(*startDate(meeting));
        // Covers ten minutes before the start to five minutes after it, both ends included.
        if (untilStart <= 600 && untilStart >= -300) {
            m_imminent = meeting;
            break;
        }
    }
    m_nextMeeting = m_imminent;
    if (!m_nextMeeting) {
        // With nothing imminent, this looks over the whole list, tomorrow included, for the first
        // meeting that started less than five minutes ago or is still to come.
        for (const CalendarMeetingPreview &meeting : std::as_const(m_upcomingMeetings)) {
            const std::optional<QDateTime> start = startDate(meeting);
            if (start && *start > now.addSecs(-300)) {
                m_nextMeeting = meeting;
                break;
            }
        }
    }
    std::optional<QString> label;
    if (m_settings.showNextMeetingInMenuBar() && m_nextMeeting) {
        const std::optional<QDateTime> start = startDate(*m_nextMeeting);
        // A next meeting on another day gets no label, so the label empties once today's meetings
        // are over.
        if (start && dayOf(*start) == dayOf(now))
            label = truncatedTitle(m_nextMeeting->title) + u" · "_s + menuBarRelativeLabel(now.secsTo(*start));
    }
    // The label has its own signal, sent only when the text differs; changed() goes out on each
    // run.
    const bool labelChanged = label != m_menuBarLabel;
    m_menuBarLabel = std::move(label);
    if (labelChanged)
        Q_EMIT menuBarLabelChanged();
    Q_EMIT changed();
}

QList<CalendarMeetingPreview> UpcomingMeetingService::meetingsOn(const QDate &day) const
{
    QList<CalendarMeetingPreview> found;
    for (const CalendarMeetingPreview &meeting : m_upcomingMeetings) {
        const std::optional<QDateTime> start = startDate(meeting);
        if (start && dayOf(*start) == day)
            found.append(meeting);
    }
    return found;
}

QList<CalendarMeetingPreview> UpcomingMeetingService::todaysMeetings() const
{
    return meetingsOn(dayOf(m_clock.now()));
}

QList<CalendarMeetingPreview> UpcomingMeetingService::tomorrowsMeetings() const
{
    return meetingsOn(dayOf(m_clock.now()).addDays(1));
}

std::optional<QDateTime> UpcomingMeetingService::startDate(const CalendarMeetingPreview &meeting) const
{
    // The form with fractional seconds is tried first, then the plain one. Text that fits neither
    // gives no value, which callers must check.
    if (std::optional<QDateTime> withFraction = DateCoding::parseInternetDateTimeWithFraction(meeting.start))
        return withFraction;
    return DateCoding::parseInternetDateTime(meeting.start);
}

// 5400 seconds ahead gives "in 1h 30m" and 300 seconds past gives "started 5 min ago". Less than a
// minute either way is "starting now", and an unreadable start gives an empty string.
QString UpcomingMeetingService::timingLabel(const CalendarMeetingPreview &meeting, const QDateTime &now) const
{
    const std::optional<QDateTime> start = startDate(meeting);
    if (!start)
        return {};
    const qint64 interval = now.secsTo(*start);
    const qint64 magnitude = interval < 0 ? -interval : interval;
    if (magnitude < 60)
        return u"starting now"_s;
    const QString text = wholeMinutesText(magnitude / 60);
    return interval >= 0 ? u"in "_s + text : u"started "_s + text + u" ago"_s;
}

QString UpcomingMeetingService::truncatedTitle(const QString &title)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(title);
    if (graphemeCount(trimmed) <= 14)
        return trimmed;
    // Trimmed again because the cut can fall right after a space: "Weekly design review" becomes
    // "Weekly design…". The ellipsis comes on top of the 14 characters.
    return trimmedWhitespace(graphemePrefix(trimmed, 14)) + u"…"_s;
}

QString UpcomingMeetingService::menuBarRelativeLabel(qint64 secondsToStart)
{
    // Negative values land here too, so a meeting that has begun also reads "now". Later starts
    // drop the seconds: 5430 gives "in 1h 30m".
    if (secondsToStart < 60)
        return u"now"_s;
    const qint64 minutes = secondsToStart / 60;
    if (minutes < 60)
        return u"in "_s + QString::number(minutes) + u"m"_s;
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    return rest == 0 ? u"in "_s + QString::number(hours) + u"h"_s
                     : u"in "_s + QString::number(hours) + u"h "_s + QString::number(rest) + u"m"_s;
}

UpcomingMeetingService::CalendarIssue UpcomingMeetingService::issueForEventsError(std::exception_ptr error)
{
    const BackendError *http = functionsHttpError(error);
    if (!http)
        return CalendarIssue::unavailable;
    // A text "code" in the body settles the matter by itself; an unlisted code means unavailable
    // even if one of the phrases below also appears.
    if (const std::optional<Json> body = jsonObjectBody(http->body()); body && body->contains("code") && (*body)["code"].is_string()) {
        const std::string code = (*body)["code"].get<std::string>();
        const bool reconnect = code == "calendar_scope_missing" || code == "calendar_reauth_required" || code == "calendar_not_connected";
        return reconnect ? CalendarIssue::reconnectRequired : CalendarIssue::unavailable;
    }
    const QString text = QString::fromUtf8(http->body());
    // Reached only for bodies without a text "code"; the phrases are matched anywhere in the raw
    // text, ignoring case.
    for (const auto phrase : {u"ACCESS_TOKEN_SCOPE_INSUFFICIENT", u"insufficient authentication scopes", u"insufficientPermissions",
                              u"invalid_grant", u"Token has been expired or revoked", u"Google Calendar is not connected"}) {
        if (text.contains(QString::fromUtf16(phrase), Qt::CaseInsensitive))
            return CalendarIssue::reconnectRequired;
    }
    return CalendarIssue::unavailable;
}

// Turns a failed dispatch into text for display. The 404 check comes before the body is read, so a
// message sent with that status is not used.
QString UpcomingMeetingService::dispatchFailureMessage(std::exception_ptr error)
{
    if (const BackendError *http = functionsHttpError(error)) {
        if (http->status() == 404)
            return u"Calendar backend isn't deployed yet."_s;
        if (const std::optional<Json> body = jsonObjectBody(http->body()); body && body->contains("error") && (*body)["error"].is_string()) {
            const QString message = trimmedWhitespaceAndNewlines(QString::fromStdString((*body)["error"].get<std::string>()));
            // Only a short message without a brace is shown; an empty, long or JSON-like one gives
            // way to the general sentence.
            if (!message.isEmpty() && message.size() <= 160 && !message.contains(u'{'))
                return message;
        }
        return u"Something went wrong. Try again in a moment."_s;
    }
    const QString description = describeError(error);
    // These are case-sensitive searches in the error's description, so they depend on its wording.
    if (description.contains(u"offline"_s) || description.contains(u"network"_s))
        return u"Couldn't reach your calendar — check your connection."_s;
    return description;
}

void UpcomingMeetingService::logFailure(const QString &word, std::exception_ptr error) const
{
    QString line = u"[UpcomingMeetings] "_s + word + u" failed: "_s;
    if (const BackendError *http = functionsHttpError(error)) {
        // At most 600 bytes of the body are logged. If they do not decode as UTF-8, the size of
        // the full body is written instead.
        const QByteArray head = http->body().left(600);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(head);
        line += u"HTTP "_s + QString::number(http->status()) + u" "_s
                + (decoder.hasError() ? u"<"_s + QString::number(http->body().size()) + u" bytes>"_s : text);
    } else {
        line += describeError(error);
    }
    QTextStream(stdout) << line << Qt::endl;
}

void UpcomingMeetingService::openMeetingLink(const CalendarMeetingPreview &meeting) const
{
    const QUrl url(meeting.meetingURL, QUrl::StrictMode);
    // Only an absolute, valid address is opened; anything else, an empty one included, is passed
    // over without an error.
    if (url.isValid() && !url.isRelative() && m_backend.openUrl)
        m_backend.openUrl(url);
}

void UpcomingMeetingService::setDispatchState(const QString &id, DispatchState state)
{
    m_dispatchStates.insert(id, std::move(state));
    Q_EMIT changed();
}

// The meeting is taken by value because the coroutine can outlive the caller's object. Once sent,
// another call only opens the link; a failed dispatch can be tried again, as only "sent" ends
// early.
QCoro::Task<> UpcomingMeetingService::sendNotetaker(CalendarMeetingPreview meeting)
{
    QPointer<UpcomingMeetingService> self = this;
    if (dispatchState(meeting.id).kind == DispatchState::Kind::sent) {
        openMeetingLink(meeting);
        co_return;
    }
    // A second request for the same meeting waits for the first, so one press too many does not
    // create a second bot.
    if (std::shared_ptr<Settlement<bool>> running = m_dispatchesInFlight.value(meeting.id)) {
        co_await Settlement<bool>::result(running);
        co_return;
    }
    auto settlement = std::make_shared<Settlement<bool>>();
    m_dispatchesInFlight.insert(meeting.id, settlement);
    co_await dispatchNotetaker(meeting);
    // An account change clears this map, and the new account may since have begun a dispatch under
    // the same id. Comparing settlements keeps that entry in place.
    if (self && m_dispatchesInFlight.value(meeting.id) == settlement)
        m_dispatchesInFlight.remove(meeting.id);
    settlement->succeed(true);
}

QCoro::Task<> UpcomingMeetingService::dispatchNotetaker(CalendarMeetingPreview meeting)
{
    QPointer<UpcomingMeetingService> self = this;
    setDispatchState(meeting.id, {DispatchState::Kind::dispatching, {}});
    // Copied before the wait for the later comparison. Signing out and back in to the same account
    // does not make the reply stale, unlike a meeting load.
    const std::optional<QString> account = m_dispatchAccount;
    // A reply that comes after another account signed in is not that account's.
    auto stale = [&self, &account] { return !self || self->m_dispatchAccount != account; };
    try {
        co_await m_backend.createRecallBot(meeting.meetingURL, meeting.title);
    } catch (...) {
        // The stale check comes first because it also covers a destroyed object, on which no state
        // can be set.
        if (!stale())
            setDispatchState(meeting.id, {DispatchState::Kind::failed, dispatchFailureMessage(std::current_exception())});
        co_return;
    }
    if (stale())
        co_return;
    // The state is set before the link opens, so a repeated call from here on finds "sent" and
    // does not dispatch again.
    setDispatchState(meeting.id, {DispatchState::Kind::sent, {}});
    openMeetingLink(meeting);
    m_notifications.post(u"JournalEntriesRefreshed"_s);
}

} // namespace quorvel
