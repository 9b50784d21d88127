#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <mutex>
#include <optional>

namespace quorvel {

class Clock;
class Preferences;

// Local counters of scheduled, delivered and answered notifications, kept as one JSON value in the
// preferences; nothing is sent anywhere. Each recording loads, changes and saves the whole value, under
// a lock: callers record from any thread, and two recordings at once must not lose a count.
class NotificationAnalytics
{
public:
    struct NotificationStats
    {
        qint64 totalScheduled = 0;
        qint64 totalDelivered = 0;
        qint64 totalInteracted = 0;
        QMap<QString, qint64> scheduledByType;
        QMap<QString, qint64> deliveredByType;
        QMap<QString, qint64> interactedByType;
        std::optional<QDateTime> lastScheduledDate;
        std::optional<QDateTime> lastDeliveredDate;

        // The six counters are required; dates are seconds since 2001, left out when absent.
        static NotificationStats fromJson(const Json &json, const JsonOptions &options = {});
        Json toJson(const JsonOptions &options = {}) const;

        friend bool operator==(const NotificationStats &, const NotificationStats &) = default;
    };

    NotificationAnalytics(Preferences &userDefaults, QString notificationStatsKey, const Clock &clock);
    virtual ~NotificationAnalytics() = default;

    // On the standard preferences under "NotificationStats"; built once, on first use, from any thread (a
    // function-local static, so concurrent first readers share one construction).
    static NotificationAnalytics &shared();

    Preferences &userDefaults() const { return m_userDefaults; }
    const QString &notificationStatsKey() const { return m_notificationStatsKey; }

    virtual void recordScheduled(const QString &type);
    virtual void recordDelivered(const QString &type);
    virtual void recordInteracted(const QString &type, const std::optional<QString> &action = std::nullopt);
    virtual void resetStatistics();
    // The zero value when nothing is stored or the stored value does not decode.
    virtual NotificationStats loadStats() const;
    virtual void saveStats(const NotificationStats &stats);

    // The type name of a notification request identifier ("unknown" for any other).
    static QString analyticsType(const QString &requestIdentifier);

private:
    // The stored value with one more event of `type` in the given total and per-type map.
    NotificationStats countedOne(qint64 NotificationStats::*total, QMap<QString, qint64> NotificationStats::*byType,
                                 const QString &type) const;

    std::mutex m_recording;
    Preferences &m_userDefaults;
    const QString m_notificationStatsKey;
    const Clock &m_clock;
};

} // namespace quorvel
