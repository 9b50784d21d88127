/*
 * Connects Google Calendar through two server functions and shares the resulting status through
 * the service. authorizeGoogleCalendar sets a pending flag and opens the consent page; the
 * browser's return reaches handleCalendarCallback, which acts only while that flag is set,
 * publishes a fresh status or a failure, and then clears it. Fetching, updating and disconnecting
 * each publish the server's answer, whereas connectCalendarWithSession and fetchCalendarEvents
 * only return theirs. Errors reach the caller, except in the callback, where a failed status fetch
 * becomes a published sentence.
 */
#include "meetings/CalendarGateway.h"

#include "gateway/SupabaseService.h"

#include "backend/AuthSession.h"
#include "backend/BackendError.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/TextRules.h"

#include <nlohmann/json.hpp>

#include <QtCore/QStringList>

namespace quorvel {

namespace {

// Query items as sent: an item without "=" has no value, "error=" has an empty one.
std::optional<std::optional<QString>> firstQueryItem(const QUrl &url, QStringView name)
{
    // Kept encoded until after the split: decoded first, a %26 inside a value would become "&" and
    // cut the value in two.
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return std::nullopt;
    // The first item with the name wins: "error=a&error=b" gives "a".
    for (const QString &item : query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString key = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (key != name)
            continue;
        // The outer optional is set and the inner one empty, so callers can tell a bare "error"
        // from a query without it.
        if (equals < 0)
            return std::optional<QString>();
        QString value = item.mid(equals + 1);
        // Must come before percent decoding, so that only a literal plus becomes a space:
        // "a+b%2Bc" gives "a b+c".
        value.replace(u'+', u' ');
        return std::optional<QString>(QUrl::fromPercentEncoding(value.toUtf8()));
    }
    return std::nullopt;
}

// Makes text from the callback address fit to show: control characters such as line breaks become
// spaces, and the length is limited.
QString boundedOutsideText(const QString &text)
{
    QString visible;
    for (QChar c : text)
        visible.append(c.category() == QChar::Other_Control ? u' ' : c);
    // Counts graphemes, not QChars, so the cut doesn't split an emoji or an accented letter. The
    // ellipsis comes on top of the limit, making a shortened text one grapheme longer than it.
    if (graphemeCount(visible) > CalendarGateway::maxCallbackErrorLength)
        return graphemePrefix(visible, CalendarGateway::maxCallbackErrorLength) + QStringLiteral("…");
    return visible;
}

// Bodies are built outside the coroutines: GCC 12 cannot keep a literal's array in a coroutine frame.
Json actionBody(const QString &action)
{
    return JsonWriter().set("action", action).take();
}

// Google's consent page is only ever https; anything else from the backend is refused.
bool isWebAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

} // namespace

CalendarConnectionError::CalendarConnectionError()
    : QuorvelError(QStringLiteral("Calendar backend returned an invalid authorization URL."))
{
}

// Takes the service by reference but keeps only a pointer, without owning it. openUrl may be
// empty, in which case authorizing opens no page.
CalendarGateway::CalendarGateway(SupabaseService &service, OpenUrl openUrl)
    : m_service(&service)
    , m_openUrl(std::move(openUrl))
{
}

void CalendarGateway::publish(const CalendarConnectionStatus &status)
{
    // Publishes a shared, constant copy, so holders of an earlier status keep it unchanged when a
    // new one replaces it.
    if (m_service)
        m_service->setCalendarConnectionStatus(std::make_shared<const CalendarConnectionStatus>(status));
}

void CalendarGateway::removePendingFlag()
{
    if (m_service)
        m_service->standardPreferences().remove(SupabaseService::pendingCalendarConnectionKey);
}

// Only calls and decodes; publishing is left to the callers, because connectCalendarWithSession
// returns its status without it.
QCoro::Task<CalendarConnectionStatus> CalendarGateway::invokeForStatus(Json body)
{
    const QString function = QString::fromUtf16(connectionFunction);
    const Json reply = co_await m_service->invokeFunctionJson(function, std::move(body));
    co_return CalendarConnectionStatus::fromJson(reply);
}

QCoro::Task<> CalendarGateway::authorizeGoogleCalendar()
{
    Preferences &preferences = m_service->standardPreferences();
    // Set before the request, so the flag is already there when the browser comes back. The
    // browser sign-in flag is removed next, leaving calendar as the only one of the two flows
    // marked pending.
    preferences.setBool(SupabaseService::pendingCalendarConnectionKey, true);
    preferences.remove(SupabaseService::pendingBrowserSignInKey);
    const QString function = QString::fromUtf16(connectionFunction);
    Json body = actionBody(QStringLiteral("authorize"));
    const Json reply = co_await m_service->invokeFunctionJson(function, std::move(body));
    const QUrl address(jsonText(reply, "authorizationUrl"), QUrl::StrictMode);
    // Checked before anything is opened: a refused address throws here, so no page opens and no
    // browser flow is noted.
    if (!isWebAddress(address))
        throw CalendarConnectionError();
    if (m_openUrl)
        m_openUrl(address);
    // The browser's way back is honoured only while this process has a flow of its own pending.
    if (m_service)
        m_service->noteBrowserFlowStarted(SupabaseService::BrowserFlow::calendar);
}

QCoro::Task<CalendarConnectionStatus> CalendarGateway::fetchCalendarConnectionStatus()
{
    Json body = actionBody(QStringLiteral("status"));
    const CalendarConnectionStatus status = co_await invokeForStatus(std::move(body));
    // Reached only when the call succeeded; if it throws, the status published earlier stays in
    // place.
    publish(status);
    co_return status;
}

QCoro::Task<CalendarConnectionStatus> CalendarGateway::updateCalendarSettings(bool autoJoinEnabled, int leadTimeMinutes, QString calendarId)
{
    Json body = JsonWriter()
                    .set("action", QStringLiteral("update"))
                    .set("auto_join_enabled", autoJoinEnabled)
                    .set("lead_time_minutes", leadTimeMinutes)
                    .set("calendar_id", calendarId)
                    .take();
    const CalendarConnectionStatus status = co_await invokeForStatus(std::move(body));
    // What is published is the server's answer, not the arguments, so the shared status shows the
    // settings as the server reports them.
    publish(status);
    co_return status;
}

QCoro::Task<CalendarConnectionStatus> CalendarGateway::disconnectGoogleCalendar()
{
    Json body = actionBody(QStringLiteral("disconnect"));
    const CalendarConnectionStatus status = co_await invokeForStatus(std::move(body));
    publish(status);
    co_return status;
}

QCoro::Task<CalendarConnectionStatus> CalendarGateway::connectCalendarWithSession(BackendSession session)
{
    // Passes on the provider tokens of a session, with fixed starting settings: the primary
    // calendar, automatic joining off and a lead time of 3 minutes. updateCalendarSettings can
    // change all three later.
    const Json body = JsonWriter()
                          .set("action", QStringLiteral("connect"))
                          .setOptional("provider_refresh_token", session.providerRefreshToken)
                          .setOptional("provider_access_token", session.providerToken)
                          .set("token_expires_at", DateCoding::formatInternetDateTime(session.expiresAt))
                          .setOptional("google_account_email", session.user.email)
                          .set("calendar_id", QStringLiteral("primary"))
                          .set("auto_join_enabled", false)
                          .set("lead_time_minutes", 3)
                          .take();
    co_return co_await invokeForStatus(body);
}

QCoro::Task<> CalendarGateway::handleCalendarCallback(QUrl callback)
{
    if (!m_service)
        co_return;
    const QString pendingKey = SupabaseService::pendingCalendarConnectionKey;
    // A missing flag counts as false, so a callback address opened without a pending connection
    // changes nothing but the log.
    if (!m_service->standardPreferences().boolValue(pendingKey).value_or(false)) {
        m_log.warning(u"⚠️", QStringLiteral("Ignoring a calendar callback without a pending connection"));
        co_return;
    }
    const std::optional<std::optional<QString>> connected = firstQueryItem(callback, u"connected");
    // Needs the item, a value and exactly "true"; "connected", "connected=1" and "connected=True"
    // all go on to the failure branch below. The callback's word isn't taken as the status: it
    // only leads to asking the server.
    const bool succeeded = connected && *connected && **connected == u"true";
    if (succeeded) {
        try {
            const CalendarConnectionStatus status = co_await fetchCalendarConnectionStatus();
            publish(status);
            if (m_service)
                m_service->setLastDebugLog(QStringLiteral("📅 Google Calendar connected."));
        } catch (...) {
            // Any failure ends here as a published sentence, so the flag is removed below in this
            // case too.
            publishCalendarFailure(calendarErrorMessage(std::current_exception()));
        }
        removePendingFlag();
        co_return;
    }
    const std::optional<std::optional<QString>> error = firstQueryItem(callback, u"error");
    // A bare "error" without a value is treated like no error item at all: both read as a
    // cancelled connection.
    if (error && *error)
        publishCalendarFailure(boundedOutsideText(**error));
    else
        publishCalendarFailure(QStringLiteral("Google Calendar connection was cancelled."));
    // Cleared only after the outcome is published; a repeat of the same callback is then ignored.
    removePendingFlag();
}

void CalendarGateway::publishCalendarFailure(const QString &sentence)
{
    // Replaces the whole published status, so settings and account shown before are gone and the
    // calendar reads as not connected.
    publish(CalendarConnectionStatus::failure(sentence));
    if (m_service)
        m_service->setLastDebugLog(QStringLiteral("⚠️ Calendar connect failed: ") + sentence);
}

// Turns known failure texts into advice. The tests are case-sensitive and run in order, so a text
// with both "404" and "refresh token" gets the deployment sentence. Text that matches none is
// returned unchanged.
QString CalendarGateway::calendarErrorMessage(const QString &description)
{
    if (description.contains(u"FunctionsHttpError") || description.contains(u"404"))
        return QStringLiteral("Calendar backend is not deployed yet. Deploy the calendar-connection Edge Function and database migration.");
    if (description.contains(u"GOOGLE_TOKEN_ENCRYPTION_KEY"))
        return QStringLiteral("Calendar backend is missing GOOGLE_TOKEN_ENCRYPTION_KEY.");
    if (description.contains(u"refresh token"))
        return QStringLiteral("Google did not return a refresh token. Reconnect and approve offline calendar access.");
    return description;
}

QString CalendarGateway::calendarErrorMessage(std::exception_ptr error)
{
    try {
        // Rethrown so that the handlers below can sort the error by type, the most specific first.
        // The pointer must hold an exception, as it does when taken from current_exception inside
        // a handler.
        std::rethrow_exception(error);
    } catch (const BackendError &failure) {
        // A server function's error status names no type in its sentence: the kind tells it.
        if (failure.kind() == BackendErrorKind::functionsHttp)
            return calendarErrorMessage(QStringLiteral("FunctionsHttpError"));
        return calendarErrorMessage(failure.sentence());
    } catch (const std::exception &failure) {
        return calendarErrorMessage(QString::fromUtf8(failure.what()));
    } catch (...) {
        // For thrown values that are not a std::exception and so carry no text to read.
        return calendarErrorMessage(QStringLiteral("Unknown error"));
    }
}

QCoro::Task<QList<CalendarMeetingPreview>> CalendarGateway::fetchCalendarEvents(QDateTime start, std::optional<QDateTime> end)
{
    // Without an end, the window is counted from the service clock's present time, not from start.
    const QDateTime until = end ? *end : m_service->clock().now().addSecs(defaultEventWindowSeconds);
    const Json body = JsonWriter()
                          .set("timeMin", DateCoding::formatInternetDateTime(start))
                          .set("timeMax", DateCoding::formatInternetDateTime(until))
                          .take();
    const QString function = QString::fromUtf16(eventsFunction);
    const Json reply = co_await m_service->invokeFunctionJson(function, body);
    // The events are only returned: neither the published status nor the pending flag is touched.
    co_return decodeJsonValue<QList<CalendarMeetingPreview>>(reply);
}

} // namespace quorvel
