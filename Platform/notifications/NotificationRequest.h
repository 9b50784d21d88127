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

    friend bool operator==(const NotificationContent &, const NotificationContent &) = default;
};

// One notification to show, now (no trigger) or once at a local date-time. A request with the
// identifier of a pending or shown one replaces it.
struct NotificationRequest
{
    QString identifier;
    NotificationContent content;
    std::optional<LocalDateTimeComponents> trigger;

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
    // A click on the notification itself.
    static inline const QString defaultActionIdentifier = QStringLiteral("default");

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
