/*
 * Counts notification events in one JSON value held in the preferences, and maps request
 * identifiers to the type names they are counted under. A record method takes the lock, gets the
 * stored counters with one more event from `countedOne`, and saves them again; scheduling and
 * delivery also stamp the time. No counters are cached in memory, so `loadStats` shows what is
 * stored. `loadStats` and `saveStats` take no lock themselves, because the record methods call
 * them while holding it.
 */
#include "analytics/NotificationAnalytics.h"

#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"
#include "support/Clock.h"
#include "support/CoreDefaults.h"
#include "support/JsonDecodingError.h"
#include "support/Logger.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &log()
{
    static const Logger logger(u"NotificationAnalytics"_s);
    return logger;
}

} // namespace

// A `JsonDecodingError` raised here is caught in `loadStats`, which then falls back to zeros, so
// one unreadable field costs all the counters.
NotificationAnalytics::NotificationStats NotificationAnalytics::NotificationStats::fromJson(const Json &json,
                                                                                         const JsonOptions &options)
{
    const JsonReader reader(json, options);
    NotificationStats stats;
    stats.totalScheduled = reader.required<qint64>("totalScheduled");
    stats.totalDelivered = reader.required<qint64>("totalDelivered");
    stats.totalInteracted = reader.required<qint64>("totalInteracted");
    stats.scheduledByType = reader.required<QMap<QString, qint64>>("scheduledByType");
    stats.deliveredByType = reader.required<QMap<QString, qint64>>("deliveredByType");
    stats.interactedByType = reader.required<QMap<QString, qint64>>("interactedByType");
    stats.lastScheduledDate = reader.optional<QDateTime>("lastScheduledDate");
    stats.lastDeliveredDate = reader.optional<QDateTime>("lastDeliveredDate");
    return stats;
}

// The keys must stay the same as in `fromJson`: a counter renamed on one side only would make the
// stored value fail to decode.
Json NotificationAnalytics::NotificationStats::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("totalScheduled", totalScheduled).set("totalDelivered", totalDelivered);
    writer.set("totalInteracted", totalInteracted).set("scheduledByType", scheduledByType);
    writer.set("deliveredByType", deliveredByType).set("interactedByType", interactedByType);
    writer.setOptional("lastScheduledDate", lastScheduledDate).setOptional("lastDeliveredDate", lastDeliveredDate);
    return writer.take();
}

// Preferences and clock are kept as references, so both must outlive this object.
NotificationAnalytics::NotificationAnalytics(Preferences &userDefaults, QString notificationStatsKey, const Clock &clock)
    : m_userDefaults(userDefaults)
    , m_notificationStatsKey(std::move(notificationStatsKey))
    , m_clock(clock)
{
}

NotificationAnalytics &NotificationAnalytics::shared()
{
    // A function-local static: concurrent first readers wait for the one construction.
    static NotificationAnalytics instance(SettingsPreferences::standard(), NotificationAnalyticsKeys::notificationStatsKey,
                                          Clock::system());
    return instance;
}

// The two member pointers choose which total and which map to raise, and the caller must pass a
// matching pair. Nothing is saved here; the caller does that, with `m_recording` held from before
// this call until after the save.
NotificationAnalytics::NotificationStats NotificationAnalytics::countedOne(qint64 NotificationStats::*total,
                                                                        QMap<QString, qint64> NotificationStats::*byType,
                                                                        const QString &type) const
{
    NotificationStats stats = loadStats();
    // The map creates a missing type at 0, so with a total of 4 and a type not seen before the
    // result is 5 and 1.
    stats.*total += 1;
    (stats.*byType)[type] += 1;
    return stats;
}

void NotificationAnalytics::recordScheduled(const QString &type)
{
    // Held from load to save: otherwise two threads could both read 7 and both store 8. The mutex
    // is not recursive, so an override of `loadStats` or `saveStats` must not call a record method
    // or `resetStatistics`.
    const std::lock_guard<std::mutex> lock(m_recording);
    NotificationStats stats = countedOne(&NotificationStats::totalScheduled, &NotificationStats::scheduledByType, type);
    stats.lastScheduledDate = m_clock.now();
    saveStats(stats);
    log().info(u"📊", u"Scheduled: %1 (total: %2)"_s.arg(type).arg(stats.totalScheduled));
}

void NotificationAnalytics::recordDelivered(const QString &type)
{
    const std::lock_guard<std::mutex> lock(m_recording);
    NotificationStats stats = countedOne(&NotificationStats::totalDelivered, &NotificationStats::deliveredByType, type);
    // Only the latest time is kept, one for all types together.
    stats.lastDeliveredDate = m_clock.now();
    saveStats(stats);
    log().info(u"📊", u"Delivered: %1 (total: %2)"_s.arg(type).arg(stats.totalDelivered));
}

void NotificationAnalytics::recordInteracted(const QString &type, const std::optional<QString> &action)
{
    // The action is only logged, not counted or stored, and interactions have no last date.
    const std::lock_guard<std::mutex> lock(m_recording);
    const NotificationStats stats =
        countedOne(&NotificationStats::totalInteracted, &NotificationStats::interactedByType, type);
    saveStats(stats);
    const QString actionPart = action ? u" (action: "_s + *action + u')' : QString();
    // `arg` applies to the last piece alone, so a percent sign in the type or the action is not
    // taken for a placeholder.
    log().info(u"📊", u"Interacted: "_s + type + actionPart + u" (total: %1)"_s.arg(stats.totalInteracted));
}

void NotificationAnalytics::resetStatistics()
{
    const std::lock_guard<std::mutex> lock(m_recording);
    // Removing the value is enough, since `loadStats` reads a missing one as zeros without dates.
    // The lock keeps a recording in progress from writing the old counts back.
    m_userDefaults.remove(m_notificationStatsKey);
    log().info(u"📊", u"Statistics reset");
}

// Does not report a damaged value: the next recording starts from zero and overwrites it.
NotificationAnalytics::NotificationStats NotificationAnalytics::loadStats() const
{
    const std::optional<QByteArray> stored = m_userDefaults.bytesValue(m_notificationStatsKey);
    if (!stored)
        return {};
    const std::optional<Json> json = tryParseJson(*stored);
    if (!json)
        return {};
    try {
        return NotificationStats::fromJson(*json);
    } catch (const JsonDecodingError &) {
        return {};
    }
}

void NotificationAnalytics::saveStats(const NotificationStats &stats)
{
    // Replaces the whole value, so stats passed in from an older load would undo the recordings
    // made since then.
    m_userDefaults.setBytes(m_notificationStatsKey, QByteArray::fromStdString(stats.toJson().dump()));
}

// Comparisons are case-sensitive and cover the whole identifier, except for the progress
// notifications, which match by prefix.
QString NotificationAnalytics::analyticsType(const QString &requestIdentifier)
{
    if (requestIdentifier == TaskCarryoverServiceIdentifiers::eveningCheckInIdentifier)
        return u"task_carryover_evening"_s;
    if (requestIdentifier == TaskCarryoverServiceIdentifiers::morningCheckInIdentifier)
        return u"task_carryover_morning"_s;
    // The part after the prefix varies and is dropped, so "timer-progress-25" and
    // "timer-progress-50" share one counter.
    if (requestIdentifier.startsWith(u"timer-progress-"))
        return u"timer_progress"_s;
    // Focus and break completions are counted together.
    if (requestIdentifier == u"timer-focus-completion" || requestIdentifier == u"timer-break-completion")
        return u"timer_completion"_s;
    if (requestIdentifier == u"timer-stopped")
        return u"timer_stopped"_s;
    if (requestIdentifier == u"focus-mode-enabled")
        return u"focus_mode_enabled"_s;
    if (requestIdentifier == u"focus-mode-disabled")
        return u"focus_mode_disabled"_s;
    if (requestIdentifier == u"focus-session-reminder")
        return u"focus_session_reminder"_s;
    return u"unknown"_s;
}

} // namespace quorvel
