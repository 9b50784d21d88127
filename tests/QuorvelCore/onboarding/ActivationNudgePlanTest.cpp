// The activation reminders' times, around clock changes too, and the order of the permission prompts.
#include "onboarding/ActivationNudgePlan.h"
#include "onboarding/ActivationPermissionPolicy.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// One hour ahead of UTC in winter and two in summer; both changes happen at 01:00 UTC, which gives
// the UTC values expected below.
const QTimeZone nudgeBerlin(QByteArrayLiteral("Europe/Berlin"));

QDateTime berlinAt(QDate date, QTime time)
{
    return QDateTime(date, time, nudgeBerlin).toUTC();
}

QDateTime nudgeUtc(QDate date, int hour, int minute)
{
    return QDateTime(date, QTime(hour, minute), Qt::UTC);
}

} // namespace

TEST(ActivationNudgePlanTest, PlansDayOneAndDayTwoFromTheStartOfTheAnchorsDay)
{
    const QDate monday(2026, 1, 5);
    const QDateTime anchor = berlinAt(monday, QTime(15, 0));
    // The default times: 09:00 on the first day after the anchor and 19:00 on the second, or 08:00
    // and 18:00 UTC in January.
    const QList<ActivationNudgePlan::Nudge> both = {{u"activation_day1"_s, berlinAt(monday.addDays(1), QTime(9, 0))},
                                                    {u"activation_day2"_s, berlinAt(monday.addDays(2), QTime(19, 0))}};
    struct Case
    {
        const char *name;
        QDateTime anchor;
        QDateTime now;
        // An hour from 0 to 23 replaces the default time on both days. Without one, or with one
        // out of range, the defaults apply and the minute is ignored too: 24:30 gives 09:00 and
        // 19:00, not 09:30 or 00:30.
        std::optional<int> hour;
        // Clamped to 0 to 59 instead of carried into the hour: 7 and 75 give 07:59, not 08:15.
        int minute;
        QList<ActivationNudgePlan::Nudge> expected;
    };
    // A nudge is planned only if it lies after now, so one that falls exactly on now is dropped.
    // The anchor's time of day has no influence: 23:59 on Monday plans the same moments as 15:00.
    const QList<Case> cases = {
        {"default times", anchor, anchor, std::nullopt, 0, both},
        {"late anchor", berlinAt(monday, QTime(23, 59)), anchor, std::nullopt, 0, both},
        {"day 1 passed", anchor, berlinAt(monday.addDays(1), QTime(10, 0)), std::nullopt, 0, {both.at(1)}},
        {"at day 2 exactly", anchor, berlinAt(monday.addDays(2), QTime(19, 0)), std::nullopt, 0, {}},
        {"minute above 59", anchor, anchor, 7, 75,
         {{u"activation_day1"_s, berlinAt(monday.addDays(1), QTime(7, 59))},
          {u"activation_day2"_s, berlinAt(monday.addDays(2), QTime(7, 59))}}},
        {"negative minute", anchor, anchor, 7, -5,
         {{u"activation_day1"_s, berlinAt(monday.addDays(1), QTime(7, 0))},
          {u"activation_day2"_s, berlinAt(monday.addDays(2), QTime(7, 0))}}},
        {"hour 24", anchor, anchor, 24, 30, both},
        {"hour -1", anchor, anchor, -1, 30, both},
        // Summer time starts on 29 March 2026 at 02:00: 02:30 does not exist, 03:00 is the next time.
        {"skipped time", berlinAt(QDate(2026, 3, 28), QTime(12, 0)), berlinAt(QDate(2026, 3, 28), QTime(12, 0)), 2, 30,
         {{u"activation_day1"_s, nudgeUtc(QDate(2026, 3, 29), 1, 0)},
          {u"activation_day2"_s, nudgeUtc(QDate(2026, 3, 30), 0, 30)}}},
        // Winter time on 25 October 2026 at 03:00: 02:30 happens twice; the first is summer time's.
        {"repeated time", berlinAt(QDate(2026, 10, 24), QTime(12, 0)), berlinAt(QDate(2026, 10, 24), QTime(12, 0)), 2, 30,
         {{u"activation_day1"_s, nudgeUtc(QDate(2026, 10, 25), 0, 30)},
          {u"activation_day2"_s, nudgeUtc(QDate(2026, 10, 26), 1, 30)}}},
        // Planned from the start of the anchor's day in its zone, not in UTC.
        {"anchor's local day", nudgeUtc(QDate(2026, 1, 4), 23, 30), nudgeUtc(QDate(2026, 1, 4), 23, 30), std::nullopt, 0, both},
    };
    for (const Case &c : cases) {
        // Names the case in a failure's output, since the expectation below is shared by all of
        // them.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActivationNudgePlan::nudges(c.anchor, c.now, nudgeBerlin, c.hour, c.minute), c.expected);
    }
}

TEST(ActivationNudgePlanTest, FirstMomentShowingAWallClockTime)
{
    struct Case
    {
        QDate date;
        QTime time;
        QDateTime expected;
    };
    // In the spring gap, each time from 02:00 to 02:59 gives the moment the clock jumps, 01:00
    // UTC, the same as 03:00. In autumn 02:00 comes first at 00:00 UTC and again an hour later, so
    // 03:00 is only reached at 02:00 UTC. 30 February is no date and gives an invalid QDateTime.
    const QList<Case> cases = {
        {QDate(2026, 3, 29), QTime(1, 59), nudgeUtc(QDate(2026, 3, 29), 0, 59)},
        {QDate(2026, 3, 29), QTime(2, 0), nudgeUtc(QDate(2026, 3, 29), 1, 0)},
        {QDate(2026, 3, 29), QTime(2, 59), nudgeUtc(QDate(2026, 3, 29), 1, 0)},
        {QDate(2026, 3, 29), QTime(3, 0), nudgeUtc(QDate(2026, 3, 29), 1, 0)},
        {QDate(2026, 10, 25), QTime(2, 0), nudgeUtc(QDate(2026, 10, 25), 0, 0)},
        {QDate(2026, 10, 25), QTime(3, 0), nudgeUtc(QDate(2026, 10, 25), 2, 0)},
        {QDate(2026, 2, 30), QTime(9, 0), QDateTime()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActivationNudgePlan::firstMomentShowing(c.date, c.time, nudgeBerlin), c.expected)
            << c.date.toString(Qt::ISODate).toStdString() << " " << c.time.toString().toStdString();
}

// Due ids depend on the number of calendar days since the anchor in the given zone, not on the
// planned hour: five past midnight on Tuesday already counts as day one, long before 09:00.
TEST(ActivationNudgePlanTest, DueIdsByCalendarDay)
{
    const QDate monday(2026, 1, 5);
    const QDateTime anchor = berlinAt(monday, QTime(15, 0));
    EXPECT_TRUE(ActivationNudgePlan::dueIds(anchor, anchor, nudgeBerlin).isEmpty());
    EXPECT_EQ(ActivationNudgePlan::dueIds(anchor, berlinAt(monday.addDays(1), QTime(0, 5)), nudgeBerlin),
              QSet<QString>{u"activation_day1"_s});
    // The day's id replaces the earlier one: on day two a missed day one is no longer due.
    EXPECT_EQ(ActivationNudgePlan::dueIds(anchor, berlinAt(monday.addDays(2), QTime(23, 55)), nudgeBerlin),
              QSet<QString>{u"activation_day2"_s});
    // 23:30 UTC on Tuesday is already Wednesday in Berlin.
    EXPECT_EQ(ActivationNudgePlan::dueIds(anchor, nudgeUtc(monday.addDays(1), 23, 30), nudgeBerlin),
              QSet<QString>{u"activation_day2"_s});
    // From the third day on nothing is due, so the reminders cannot trail on.
    EXPECT_TRUE(ActivationNudgePlan::dueIds(anchor, berlinAt(monday.addDays(3), QTime(12, 0)), nudgeBerlin).isEmpty());
}

TEST(ActivationPermissionPolicyTest, OnePromptAtATimeInOrder)
{
    using ActivationPermissionPolicy::Prompt;
    struct Case
    {
        bool allowed, eligible, analytics, tracking, reminder;
        std::optional<Prompt> expected;
    };
    // Both allowed and eligible must hold before anything is asked. Then the first false flag in
    // the order analytics, tracking, reminder picks the prompt, whatever the later flags say: with
    // only analytics false the answer is analytics, and with all three true there is nothing left
    // to ask.
    const QList<Case> cases = {
        {true, false, false, false, false, std::nullopt},
        {false, true, false, false, false, std::nullopt},
        {true, true, false, false, false, Prompt::analytics},
        {true, true, false, true, true, Prompt::analytics},
        {true, true, true, false, false, Prompt::tracking},
        {true, true, true, false, true, Prompt::tracking},
        {true, true, true, true, false, Prompt::reminder},
        {true, true, true, true, true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActivationPermissionPolicy::nextPrompt(c.allowed, c.eligible, c.analytics, c.tracking, c.reminder),
                  c.expected);
}
