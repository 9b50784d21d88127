#include "tasks/TaskDueLabel.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

// Runs in the system's zone: ctest repeats it far west and far east of UTC, where a stored UTC day
// and the local day disagree for most of the day.
TEST(TaskDueLabel, readsTheStoredDayAgainstTheUsersLocalToday)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today(2026, 12, 18);
    struct Case
    {
        QTime localTime;
        int daysFromToday;
        QString label;
        bool past;
    };
    const QList<Case> cases{
        {QTime(0, 30), -1, u"Yesterday"_s, true},  {QTime(23, 30), -1, u"Yesterday"_s, true},
        {QTime(0, 30), 0, u"Today"_s, false},      {QTime(23, 30), 0, u"Today"_s, false},
        {QTime(12, 0), 1, u"Tomorrow"_s, false},   {QTime(12, 0), 2, u"Dec 20, 2026"_s, false},
        {QTime(12, 0), -2, u"Dec 16, 2026"_s, true},
    };
    for (const Case &c : cases) {
        const QDateTime now(today, c.localTime, zone);
        // Stored as the UTC midnight of the day it is due.
        const QDateTime due(today.addDays(c.daysFromToday), QTime(0, 0), QTimeZone::utc());
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString() + " due " + due.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(TaskDueLabel::text(due, now, zone, u"en_US"_s), c.label);
        EXPECT_EQ(TaskDueLabel::isPast(due, now, zone), c.past);
    }
}

TEST(TaskDueLabel, followsTheLocale)
{
    const QDateTime now(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc());
    const QDateTime yesterday(QDate(2026, 12, 17), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(TaskDueLabel::text(yesterday, now, QTimeZone::utc(), u"de_DE"_s), u"Gestern");
    EXPECT_EQ(TaskDueLabel::text(now.addDays(9), now, QTimeZone::utc(), u"de_DE"_s), u"27.12.2026");
}

} // namespace
} // namespace quorvel::test
