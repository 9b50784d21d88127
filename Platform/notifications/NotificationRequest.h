#pragma once

#include "support/Json.h"
#include "support/QuorvelError.h"

#include <QtCore/QDateTime>
#include <QtCore/QFlags>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtCore/QVariantMap>

#include <optional>

namespace quorvel {

// A button on a notification. A foreground action brings the application to the front when picked.
struct NotificationAction
{
    QString identifier;
    QString title;
    bool foreground = false;

    friend bool operator==(const NotificationAction &, const NotificationAction &) = default;
};

// A kind of notification and the buttons it offers, in order.
struct NotificationCategory
{
    QString identifier;
    QList<NotificationAction> actions;

    friend bool operator==(const NotificationCategory &, const NotificationCategory &) = default;
};

// A wall-clock moment without a zone. A one-time calendar trigger fires when the clock of the zone in
// force shows these components, so after a change of zone it fires at the same wall-clock time.
struct LocalDateTimeComponents
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The components `zone`'s clock shows at `instant` (fractions of a second dropped).
    static LocalDateTimeComponents of(const QDateTime &instant, const QTimeZone &zone);
    // The instant (UTC) at which `zone`'s clock shows these components; a time skipped by a clock change
    // resolves to the moment after the change. Invalid when the components name no date or time.
    QDateTime instantIn(const QTimeZone &zone) const;
    bool isValid() const;

    static LocalDateTimeComponents fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const LocalDateTimeComponents &, const LocalDateTimeComponents &) = default;
};

// When a waiting request fires: once when the zone's clock shows date-time components; every day when it
// shows an hour and minute; or once a number of seconds after it was added, which is elapsed time that a
// change of zone does not move.
class NotificationTrigger
{
public:
    enum class Kind { calendar, daily, interval };

    // Once at these components; implicit, as the one-time trigger is the common one.
    NotificationTrigger(LocalDateTimeComponents components);
    static NotificationTrigger daily(int hour, int minute);
    static NotificationTrigger afterSeconds(qint64 seconds);

    Kind kind() const { return m_kind; }
    bool repeats() const { return m_kind == Kind::daily; }
    // The whole date-time of a calendar trigger; only the hour and minute of a daily one.
    const LocalDateTimeComponents &components() const { return m_components; }
    qint64 intervalSeconds() const { return m_seconds; }
    // Components that name a date-time, an hour of 0-23 and a minute of 0-59, or at least one second.
    bool isValid() const;

    // When it fires next in `zone`: a calendar trigger at its components; a daily one at the first moment
    // after `reference` that shows its hour and minute; an interval `reference` + its seconds (`reference`
    // being when it was added). Invalid when there is no such moment.
    QDateTime nextFireDate(const QDateTime &reference, const QTimeZone &zone) const;

    // A calendar trigger is its components' object, as schedule files have always held it.
    static NotificationTrigger fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const NotificationTrigger &, const NotificationTrigger &) = default;

private:
    NotificationTrigger(Kind kind, LocalDateTimeComponents components, qint64 seconds);

    Kind m_kind = Kind::calendar;
    LocalDateTimeComponents m_components;
    qint64 m_seconds = 0;
};

// How a notification interrupts: time-sensitive ones go out with the service's urgency 2 ("critical"), which
// desktops show through do-not-disturb and keep until answered.
enum class NotificationInterruptionLevel { active, timeSensitive };

struct NotificationContent
{
    QString title;
    // Plain text; empty for none.
    QString body;
    // The desktop's default notification sound.
    bool playsSound = false;
    QString categoryIdentifier;
    QString threadIdentifier;
    // Texts, numbers and Booleans.
    QVariantMap userInfo;
    NotificationInterruptionLevel interruptionLevel = NotificationInterruptionLevel::active;

    friend bool operator==(const NotificationContent &, const NotificationContent &) = default;
};

// One notification to show, now (no trigger) or when its trigger fires. A request with the identifier of a
// pending or shown one replaces it.
struct NotificationRequest
{
    QString identifier;
    NotificationContent content;
    std::optional<NotificationTrigger> trigger;

    friend bool operator==(const NotificationRequest &, const NotificationRequest &) = default;
};

struct PendingNotificationRequest
{
    NotificationRequest request;
    // When the trigger fires next in the zone now in force; none when its components name no moment.
    std::optional<QDateTime> nextTriggerDate;
};

// The user's answer to a shown notification: one of its category's actions, or a click on it.
struct NotificationResponse
{
    // A click on the notification itself (the service's ActionInvoked "default").
    static inline const QString defaultActionIdentifier = QStringLiteral("default");
    // Closed by the user (the service's NotificationClosed with reason 2). No category asks for it, so
    // the centres never send it; delegates still handle it as the answer it would be.
    static inline const QString dismissActionIdentifier = QStringLiteral("dismiss");

    NotificationRequest request;
    QString actionIdentifier;
};

// How a notification is shown while the application is in front; none at all for an empty set.
enum class NotificationPresentation { sound = 2, list = 8, banner = 16 };
Q_DECLARE_FLAGS(NotificationPresentationOptions, NotificationPresentation)
Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationPresentationOptions)

enum class NotificationAuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

enum class UserNotificationErrorKind { invalidTrigger, notSaved, noServer, refused };

// A notification that could not be scheduled or shown; what() is the sentence for the log or the user.
class UserNotificationError : public KindedError<UserNotificationErrorKind>
{
public:
    using KindedError::KindedError;

    static UserNotificationError invalidTrigger();
    static UserNotificationError notSaved();
    static UserNotificationError noServer();
    static UserNotificationError refused(const QString &serverMessage);
};

} // namespace quorvel
