#pragma once

#include "meetings/CalendarConnection.h"
#include "support/Logger.h"
#include "support/QuorvelError.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace quorvel {

class SupabaseService;
struct BackendSession;

// The authorisation page address the backend returned was not a web address.
class CalendarConnectionError : public QuorvelError
{
public:
    static constexpr int invalidAuthorizationUrlCode = -1;
    CalendarConnectionError();
    int code() const noexcept { return invalidAuthorizationUrlCode; }
};

// Google Calendar is connected on the backend (server functions "calendar-connection" and
// "fetch-calendar-events"); this side keeps only the last status, published on SupabaseService.
class CalendarGateway
{
public:
    // Opens an address in the user's browser (the app passes the desktop's opener).
    using OpenUrl = std::function<void(const QUrl &)>;

    static constexpr auto connectionFunction = u"calendar-connection";
    static constexpr auto eventsFunction = u"fetch-calendar-events";
    static constexpr qint64 defaultEventWindowSeconds = 604800;
    // Outside text from a callback is shortened before anything shows it.
    static constexpr int maxCallbackErrorLength = 200;

    CalendarGateway(SupabaseService &service, OpenUrl openUrl);

    QCoro::Task<> authorizeGoogleCalendar();
    QCoro::Task<CalendarConnectionStatus> fetchCalendarConnectionStatus();
    QCoro::Task<CalendarConnectionStatus> updateCalendarSettings(bool autoJoinEnabled, int leadTimeMinutes, QString calendarId);
    QCoro::Task<CalendarConnectionStatus> disconnectGoogleCalendar();
    // Hands a fresh Google session's provider tokens to the backend; publishes nothing.
    QCoro::Task<CalendarConnectionStatus> connectCalendarWithSession(BackendSession session);
    // The browser came back with host "calendar"; ignored unless a connection is pending. Never throws.
    QCoro::Task<> handleCalendarCallback(QUrl callback);
    void publishCalendarFailure(const QString &sentence);
    static QString calendarErrorMessage(std::exception_ptr error);
    static QString calendarErrorMessage(const QString &description);
    // timeMax is the given end, or seven days after the moment of the call.
    QCoro::Task<QList<CalendarMeetingPreview>> fetchCalendarEvents(QDateTime start, std::optional<QDateTime> end = std::nullopt);

private:
    QCoro::Task<CalendarConnectionStatus> invokeForStatus(Json body);
    void publish(const CalendarConnectionStatus &status);
    void removePendingFlag();

    QPointer<SupabaseService> m_service;
    OpenUrl m_openUrl;
    Logger m_log{QStringLiteral("SupabaseService")};
};

} // namespace quorvel
