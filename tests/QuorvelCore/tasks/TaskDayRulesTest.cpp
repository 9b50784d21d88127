// Day rules of every writer of a task or to-do day, pinned against their readers. ctest runs this file
// again under TZ=Pacific/Kiritimati (UTC+14) and TZ=America/Los_Angeles (UTC-8/-7).
#include "tasks/ActionItemProposal.h"
#include "tasks/TaskRowConversion.h"
#include "tasks/TaskWireRecords.h"
#include "tasks/TodoItem.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const QUuid dayRulesUserId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB");

// A day as the task model holds it: the calendar day rebuilt at UTC midnight.
QDateTime taskDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

JournalTask taskOn(const QDateTime &scheduled)
{
    JournalTask task;
    task.id = QUuid::fromString(u"6F1C2D3E-0000-4000-8000-0000000000C1");
    task.title = QStringLiteral("t");
    task.scheduledDate = scheduled;
    return task;
}

JournalTaskDB rowWithDay(const QString &day)
{
    JournalTaskDB row;
    row.id = QStringLiteral("6f1c2d3e-0000-4000-8000-0000000000c1");
    row.user_id = QStringLiteral("2b5a1c9e-0000-4000-8000-0000000000ab");
    row.priority = QStringLiteral("medium");
    row.created_at = QStringLiteral("2026-01-01T00:00:00Z");
    row.scheduled_date = day;
    return row;
}

QDateTime readBack(const QString &dayText)
{
    test::ManualClock clock;
    return TaskRowConversion::taskFromRow(rowWithDay(dayText), clock)->scheduledDate;
}

struct TaskWriter
{
    const char *name;
    QString (*write)(const QDateTime &);
};

const TaskWriter taskWriters[] = {
    {"TaskCreatePayload", [](const QDateTime &d) { return TaskCreatePayload::make(taskOn(d), dayRulesUserId).scheduled_date; }},
    {"JournalTaskPayload", [](const QDateTime &d) { return JournalTaskPayload::make(taskOn(d), dayRulesUserId).scheduled_date; }},
    {"TaskInsert",
     [](const QDateTime &d) {
         ActionItemProposal proposal;
         proposal.entryId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000E1");
         return TaskInsert::make(QUuid::fromString(u"6F1C2D3E-0000-4000-8000-0000000000C2"), proposal, dayRulesUserId,
                                 QStringLiteral("high"), d, std::nullopt, std::nullopt)
             .scheduled_date;
     }},
    {"updateTask/setTaskSchedule", [](const QDateTime &d) { return taskDayText(d); }},
};

TEST(TaskDayRule, everyTaskWriterRoundTripsTheDayThroughTheReader)
{
    // Days on both sides of a year end and of the Los Angeles daylight-saving change.
    for (const QDateTime &day : {taskDay(2026, 3, 5), taskDay(2026, 3, 8), taskDay(2026, 12, 31), taskDay(2027, 1, 1)}) {
        for (const TaskWriter &writer : taskWriters) {
            const QString written = writer.write(day);
            EXPECT_EQ(written, day.date().toString(Qt::ISODate)) << writer.name;
            EXPECT_EQ(readBack(written), day) << writer.name << " moved the task off its day";
        }
    }
}

TEST(TaskDayRule, taskDaysAreUtcDaysWhateverTheDeviceZone)
{
    // 00:30 on 5 March 2026 at UTC+2 is still 4 March in UTC.
    const QDateTime halfPastMidnight(QDate(2026, 3, 5), QTime(0, 30), Qt::OffsetFromUTC, 2 * 3600);
    EXPECT_EQ(taskDayText(halfPastMidnight), u"2026-03-04");
    EXPECT_EQ(readBack(QStringLiteral("2026-03-05")), taskDay(2026, 3, 5));
    // The device day of the same instant follows the device's zone.
    EXPECT_EQ(deviceDayText(halfPastMidnight), halfPastMidnight.toLocalTime().date().toString(Qt::ISODate));
}

TEST(TaskDayRule, aTodoIsFoundAgainOnTheDeviceDayItWasMadeFor)
{
    // Early morning and late evening on the device: the UTC day of these differs in one of the two zones.
    for (const QTime time : {QTime(0, 30), QTime(23, 30)}) {
        const QDateTime due(QDate(2026, 3, 5), time, Qt::LocalTime);
        const CreateTodo body{dayRulesUserId, QStringLiteral("Milk"), {}, {}, false, 0, due, 0};
        const QString written = QString::fromStdString(body.toJson()["due_date"].get<std::string>());
        // The read filters by the device day of the day asked for.
        EXPECT_EQ(written, deviceDayText(due)) << time.toString().toStdString();
        EXPECT_EQ(written, u"2026-03-05");
        const Json row{{"id", "11111111-0000-4000-8000-000000000001"},
                       {"user_id", "2B5A1C9E-0000-4000-8000-0000000000AB"},
                       {"title", "Milk"},
                       {"completed", false},
                       {"priority", 0},
                       {"due_date", written.toStdString()},
                       {"position", 0},
                       {"created_at", "2026-03-01T10:00:00.123456+00:00"},
                       {"updated_at", "2026-03-01T10:00:00+00:00"}};
        const TodoItem item = TodoItem::fromJson(row);
        ASSERT_TRUE(item.dueDate);
        EXPECT_EQ(item.dueDate->toLocalTime().date(), QDate(2026, 3, 5));
    }
}

} // namespace
} // namespace quorvel
