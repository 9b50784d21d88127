/*
 * Runs a real UpcomingMeetingService against a backend of lambdas that read and record into the
 * fixture's own fields. A test sets the answers, errors and gates, drives the service, then checks
 * the counters and the recorded arguments. A scripted call records itself first, then waits at its
 * gate if one is set, then throws its error or answers.
 */
#pragma once

#include "Gate.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "backend/BackendError.h"
#include "meetings/NotetakerSettingsStore.h"
#include "meetings/UpcomingMeetingService.h"
#include "preferences/InMemoryPreferences.h"
#include "support/Json.h"
#include "support/NotificationCenter.h"

#include <nlohmann/json.hpp>

#include <QtCore/QUrl>

#include <exception>
#include <memory>

namespace quorvel::test {

// One calendar event as the backend's function sends it.
inline CalendarMeetingPreview calendarEvent(const char *id, const QString &start, const char *title = "Weekly sync",
                                            const char *platform = "google_meet",
                                            const char *url = "https://meet.google.com/abc-defg-hij")
{
    // The text is pieced together without escaping, so the arguments must hold no quote or
    // backslash. An id of "e1" also gives the dedupe key "gcal:e1".
    const std::string json = std::string(R"({"id":")") + id + R"(","title":")" + title + R"(","start":")"
                             + start.toStdString() + R"(","end":null,"meeting_url":")" + url + R"(","platform":")"
                             + platform + R"(","dedupe_key":"gcal:)" + id + R"("})";
    return CalendarMeetingPreview::fromJson(Json::parse(json));
}

// A start `seconds` from the clock's now, written with microseconds and "+00:00" as the backend writes.
inline QString startIn(const ManualClock &clock, qint64 seconds)
{
    // The offset is fixed text in the pattern, so toUTC() has to come first or a local time would
    // be labelled UTC. The three zeros pad milliseconds to microseconds: .250 becomes .250000.
    return clock.now().addSecs(seconds).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000+00:00"));
}

// The upcoming-meeting service over a scripted backend, in virtual time, in UTC.
struct UpcomingMeetingsFixture
{
    ManualClock clock;
    InMemoryPreferences preferences;
    NotetakerSettingsStore settings{preferences};
    NotificationCenter notifications;
    // While this is false the backend reports no account, whatever `account` holds.
    bool signedIn = true;
    QString account = QStringLiteral("ana");
    CalendarConnectionStatus status = CalendarConnectionStatus::fromJson(
        Json::parse(R"({"connected":true,"calendarId":"primary","googleAccountEmail":"ana@example.com",)"
                    R"("autoJoinEnabled":false,"leadTimeMinutes":3,"updatedAt":"2026-01-02T08:00:00.123456+00:00"})"));
    // Once set, an error is thrown again by each later call of its kind until the test clears it.
    std::exception_ptr statusError;
    QList<CalendarMeetingPreview> events;
    std::exception_ptr eventsError;
    std::exception_ptr botError;
    int statusCalls = 0;
    int eventsCalls = 0;
    QList<QPair<QString, QString>> botCalls;
    QList<QUrl> opened;
    // An empty gate lets its call run straight on; a set one makes the call await it, so a test
    // can act between request and reply.
    std::optional<Gate> statusGate;
    std::optional<Gate> eventsGate;
    std::optional<Gate> botGate;
    // Settings, clock and notifications must stay declared above the service, so that they are
    // built before it and destroyed after it. The lambdas capture `this`: a copied or moved
    // fixture would leave them pointing at the old one.
    UpcomingMeetingService service{
        UpcomingMeetingService::Backend{
            .isAuthenticated = [this] { return signedIn; },
            .fetchConnectionStatus = [this] { return fetchStatus(); },
            .fetchEvents = [this](QDateTime start, QDateTime end) { return fetchEvents(start, end); },
            .createRecallBot = [this](QString url, QString title) { return createBot(url, title); },
            .openUrl = [this](const QUrl &url) { opened.append(url); },
            .account = [this] { return signedIn ? std::optional<QString>(account) : std::nullopt; },
        },
        settings, clock, notifications, QTimeZone::utc()};
    QDateTime lastEventsStart;
    QDateTime lastEventsEnd;

    QCoro::Task<CalendarConnectionStatus> fetchStatus()
    {
        ++statusCalls;
        if (statusGate)
            co_await *statusGate;
        // Read after the gate, unlike in fetchEvents: a status or error set while the call waits
        // is the one it answers with.
        if (statusError)
            std::rethrow_exception(statusError);
        // A copy: GCC 12 moves from a member named in co_return.
        CalendarConnectionStatus answer = status;
        co_return answer;
    }
    QCoro::Task<QList<CalendarMeetingPreview>> fetchEvents(QDateTime start, QDateTime end)
    {
        ++eventsCalls;
        lastEventsStart = start;
        lastEventsEnd = end;
        // The reply is the calendar as it was when asked.
        QList<CalendarMeetingPreview> answer = events;
        // The error is fixed at the request too, so changing eventsError while the gate holds does
        // not alter this reply.
        std::exception_ptr error = eventsError;
        if (eventsGate)
            co_await *eventsGate;
        if (error)
            std::rethrow_exception(error);
        co_return answer;
    }
    QCoro::Task<> createBot(QString url, QString title)
    {
        // Recorded before the gate and the error, so a held or failed attempt counts as well.
        botCalls.append({url, title});
        if (botGate)
            co_await *botGate;
        if (botError)
            std::rethrow_exception(botError);
        co_return;
    }

    void refresh() { runTask(service.refresh()); }
    static std::exception_ptr functionError(int status, const QByteArray &body)
    {
        return std::make_exception_ptr(BackendError::functionsHttp(status, body));
    }
};

} // namespace quorvel::test
