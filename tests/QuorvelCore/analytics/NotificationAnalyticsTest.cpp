/*
 * Tests counters of delivered, scheduled and interacted notifications that are kept as one JSON
 * record under a single preferences key. Each recording reads the record, adds to a total and a
 * per-type count, and writes it back, so the tests look at loadStats, at the raw stored bytes and
 * at the log. A record that cannot be decoded reads as all zeros. Further tests record from
 * several threads at once and map request identifiers to type names.
 */
#include "analytics/NotificationAnalytics.h"

#include "preferences/InMemoryPreferences.h"
#include "support/DateCoding.h"

#include "LogCapture.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// The analytics object is built from the preferences and the clock, and members are initialised in
// the order they are declared, so it must stay last.
class NotificationAnalyticsTest : public ::testing::Test
{
protected:
    // Parses the stored bytes directly, so a check can see the saved format and not just what
    // loadStats makes of it. Parsing throws when the key is absent, so something must have been
    // recorded first.
    Json stored() const { return Json::parse(defaults.value(u"NotificationStats"_s).toByteArray().toStdString()); }

    InMemoryPreferences defaults;
    test::ManualClock clock;
    NotificationAnalytics analytics{defaults, u"NotificationStats"_s, clock};
};

TEST_F(NotificationAnalyticsTest, CountsEachKindUnderOneKey)
{
    // Must exist before the first recording, because the log lines checked further down come from
    // all the recordings.
    test::LogCapture logs;
    analytics.recordDelivered(u"unknown"_s);
    NotificationAnalytics::NotificationStats stats = analytics.loadStats();
    EXPECT_EQ(stats.totalDelivered, 1);
    EXPECT_EQ(stats.deliveredByType, (QMap<QString, qint64>{{u"unknown"_s, 1}}));
    EXPECT_EQ(stats.lastDeliveredDate, clock.now());
    // A delivery leaves the other two kinds alone: their totals stay 0 and their dates stay unset.
    EXPECT_EQ(stats.totalScheduled, 0);
    EXPECT_EQ(stats.totalInteracted, 0);
    EXPECT_FALSE(stats.lastScheduledDate);

    analytics.recordInteracted(u"timer_completion"_s, u"open"_s);
    // The action is optional and appears only in the log line. Both calls fall under the same
    // type, so its count reaches 2.
    analytics.recordInteracted(u"timer_completion"_s);
    analytics.recordScheduled(u"task_carryover_evening"_s);
    stats = analytics.loadStats();
    EXPECT_EQ(stats.interactedByType, (QMap<QString, qint64>{{u"timer_completion"_s, 2}}));
    EXPECT_EQ(stats.totalInteracted, 2);
    EXPECT_EQ(stats.scheduledByType.value(u"task_carryover_evening"_s), 1);

    // One key only, the JSON of the whole record with dates as seconds since 2001.
    EXPECT_EQ(defaults.value(u"NotificationStats"_s).typeId(), QMetaType::QByteArray);
    // Read from the raw record, because loadStats would hide which date format was written.
    EXPECT_DOUBLE_EQ(stored().at("lastScheduledDate").get<double>(), DateCoding::toReferenceSeconds(clock.now()));
    EXPECT_TRUE(logs.contains(u"📊 [NotificationAnalytics] Delivered: unknown (total: 1)"_s));
    EXPECT_TRUE(logs.contains(u"📊 [NotificationAnalytics] Interacted: timer_completion (action: open) (total: 1)"_s));
    EXPECT_TRUE(logs.contains(u"📊 [NotificationAnalytics] Interacted: timer_completion (total: 2)"_s));
    EXPECT_TRUE(logs.contains(u"📊 [NotificationAnalytics] Scheduled: task_carryover_evening (total: 1)"_s));

    // Resetting removes the key instead of storing zeros, and an absent key loads as a default
    // record.
    analytics.resetStatistics();
    EXPECT_FALSE(defaults.contains(u"NotificationStats"_s));
    EXPECT_EQ(analytics.loadStats(), NotificationAnalytics::NotificationStats{});
}

TEST_F(NotificationAnalyticsTest, AnUnreadableValueCountsAsZeroUntilReplaced)
{
    NotificationAnalytics::NotificationStats earlier;
    earlier.totalScheduled = 7;
    Json damaged = earlier.toJson();
    // One missing total makes the whole record unreadable. The 7 scheduled ones are not salvaged,
    // and everything loads as zero.
    damaged.erase("totalInteracted");
    defaults.setBytes(u"NotificationStats"_s, QByteArray::fromStdString(damaged.dump()));
    EXPECT_EQ(analytics.loadStats(), NotificationAnalytics::NotificationStats{});
    // Recording on top of the damaged record starts from zero, so the total becomes 1 and not 8,
    // and the stored value is readable again.
    analytics.recordScheduled(u"x"_s);
    EXPECT_EQ(analytics.loadStats().totalScheduled, 1);

    // No dates stored: decodes without them.
    defaults.setBytes(u"NotificationStats"_s, QByteArray::fromStdString(earlier.toJson().dump()));
    // Unlike a missing total, a missing date is allowed: the 7 comes back and the dates stay
    // unset.
    EXPECT_EQ(analytics.loadStats(), earlier);
    defaults.setBytes(u"NotificationStats"_s, "not json");
    EXPECT_EQ(analytics.loadStats(), NotificationAnalytics::NotificationStats{});
}

// A store that may be written from several threads, as the settings file is.
class LockedPreferences final : public Preferences
{
public:
    QVariant value(const QString &key) const override
    {
        // The lock covers this one call only. A read followed by a write is two separate calls, so
        // keeping such a pair together is up to the code that uses the store.
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_inner.value(key);
    }
    void setValue(const QString &key, const QVariant &value) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_inner.setValue(key, value);
    }
    void remove(const QString &key) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_inner.remove(key);
    }
    bool contains(const QString &key) const override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_inner.contains(key);
    }
    // Nothing lies behind the in-memory store, so there is nothing to write out.
    void flush() override {}

private:
    // Mutable because value and contains are const and still have to lock.
    mutable std::mutex m_mutex;
    InMemoryPreferences m_inner;
};

// Four workers with 50 recordings each must give 200. If two of them read the same total before
// either wrote it back, one count would be lost and the sum would fall short, so this checks that
// the analytics object guards the whole read, add and write.
TEST(NotificationAnalyticsThreads, RecordingsFromSeveralThreadsAreAllCounted)
{
    LockedPreferences defaults;
    test::ManualClock clock;
    NotificationAnalytics analytics(defaults, u"NotificationStats"_s, clock);
    // The workers are started with std::launch::async, so each runs on its own thread. A deferred
    // start would run them one by one inside get() and test nothing.
    std::vector<std::future<void>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(std::async(std::launch::async, [&analytics] {
            for (int n = 0; n < 50; ++n)
                analytics.recordDelivered(u"unknown"_s);
        }));
    // get() waits for the worker and rethrows what it threw, so the total is read only after the
    // last recording.
    for (std::future<void> &worker : workers)
        worker.get();
    EXPECT_EQ(analytics.loadStats().totalDelivered, 200);
}

TEST(NotificationAnalyticsType, MapsRequestIdentifiers)
{
    // Progress identifiers match by their beginning, so 25 or nothing at all may follow the last
    // dash. Focus and break completions share one type. Matching is case-sensitive, and what is
    // not recognised becomes unknown, as Timer-Stopped shows.
    const QList<QPair<QString, QString>> cases = {
        {u"com.quorvel.evening-checkin"_s, u"task_carryover_evening"_s},
        {u"com.quorvel.morning-checkin"_s, u"task_carryover_morning"_s},
        {u"timer-progress-25"_s, u"timer_progress"_s},
        {u"timer-progress-"_s, u"timer_progress"_s},
        {u"timer-focus-completion"_s, u"timer_completion"_s},
        {u"timer-break-completion"_s, u"timer_completion"_s},
        {u"timer-stopped"_s, u"timer_stopped"_s},
        {u"focus-mode-enabled"_s, u"focus_mode_enabled"_s},
        {u"focus-mode-disabled"_s, u"focus_mode_disabled"_s},
        {u"focus-session-reminder"_s, u"focus_session_reminder"_s},
        {u"meeting-alert-123"_s, u"unknown"_s},
        {u"Timer-Stopped"_s, u"unknown"_s},
    };
    for (const auto &[identifier, type] : cases)
        EXPECT_EQ(NotificationAnalytics::analyticsType(identifier), type) << identifier.toStdString();
}

} // namespace
} // namespace quorvel
