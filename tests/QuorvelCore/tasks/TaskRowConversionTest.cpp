/*
 * Checks how a database row becomes a task, and how a task and its embedded note become a context.
 * Each column case starts from the same valid row, changes a few columns, converts the row and
 * inspects the result. The conversion takes its current time from a manual clock, which makes the
 * fallback to now an exact value. Broken dates, words and references cost just their own field,
 * whereas a broken row id costs the whole task.
 */
#include "tasks/TaskRowConversion.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// A row that converts without trouble. It sets no scheduled_date, so a case that leaves that
// column alone also exercises the fallback for it.
JournalTaskDB baseRow()
{
    JournalTaskDB row;
    row.id = QStringLiteral("6f1c2d3e-0000-4000-8000-0000000000c1");
    row.user_id = QStringLiteral("99999999-0000-4000-8000-000000000001");
    row.title = QStringLiteral("Call back");
    row.priority = QStringLiteral("high");
    row.order = 4;
    row.created_at = QStringLiteral("2026-03-01T10:00:00Z");
    return row;
}

class TaskRowConversionTest : public ::testing::Test
{
protected:
    TaskRowConversionTest()
        : clock(utc(2026, 4, 1, 12))
    {
    }

    // The expectation does not stop the test, so value_or supplies a blank task instead of
    // dereferencing an empty optional. The checks that follow then fail in the ordinary way.
    JournalTask convert(const JournalTaskDB &row) const
    {
        const std::optional<JournalTask> task = TaskRowConversion::taskFromRow(row, clock);
        EXPECT_TRUE(task);
        return task.value_or(JournalTask{});
    }

    // Stands at noon on 1 April 2026, which is no date used in the rows, so a result equal to it
    // can only have come from the fallback.
    test::ManualClock clock;
};

struct RowCase
{
    const char *name;
    // Edits the base row in place before it is converted.
    std::function<void(JournalTaskDB &)> change;
    // Receives the clock's time as well, for the case whose expected value is now.
    std::function<void(const JournalTask &, const QDateTime &now)> check;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base and make the class
// ambiguous.
class TaskFromRow : public TaskRowConversionTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(TaskFromRow, readsTheColumn)
{
    JournalTaskDB row = baseRow();
    GetParam().change(row);
    GetParam().check(convert(row), clock.now());
}

INSTANTIATE_TEST_SUITE_P(
    Columns, TaskFromRow,
    ::testing::Values(
        // The database writes fractional seconds and offsets: these must not lose the dates.
        RowCase{"createdAtWithFraction", [](auto &r) { r.created_at = QStringLiteral("2026-03-01T10:00:00.123456+00:00"); },
                [](const JournalTask &t, const QDateTime &) {
                    // QDateTime holds milliseconds, so .123456 is cut to 123.
                    EXPECT_EQ(t.createdAt, utc(2026, 3, 1, 10, 0, 0, 123));
                    // With no scheduled date in the row, the creation time stands in for it.
                    EXPECT_EQ(t.scheduledDate, utc(2026, 3, 1, 10, 0, 0, 123));
                }},
        RowCase{"completedAtBothForms",
                [](auto &r) { r.completed_at = QStringLiteral("2026-03-02T08:30:00.5Z"); },
                [](const JournalTask &t, const QDateTime &) { EXPECT_EQ(t.completedAt, utc(2026, 3, 2, 8, 30, 0, 500)); }},
        RowCase{"completedAtWholeSeconds", [](auto &r) { r.completed_at = QStringLiteral("2026-03-02T08:30:00Z"); },
                [](const JournalTask &t, const QDateTime &) { EXPECT_EQ(t.completedAt, utc(2026, 3, 2, 8, 30)); }},
        RowCase{"assignedAtWithFraction",
                [](auto &r) {
                    // 07:00 at two hours ahead of UTC is 05:00 UTC, and the single microsecond
                    // disappears below the millisecond.
                    r.assigned_at = QStringLiteral("2026-03-03T07:00:00.000001+02:00");
                    r.assigned_to_user_id = QStringLiteral("2b5a1c9e-0000-4000-8000-0000000000ab");
                    r.assigned_by_user_id = QStringLiteral("not-a-uuid");
                },
                [](const JournalTask &t, const QDateTime &) {
                    EXPECT_EQ(t.assignedAt, utc(2026, 3, 3, 5));
                    EXPECT_EQ(t.assignedToUserId, QUuid::fromString(u"2b5a1c9e-0000-4000-8000-0000000000ab"));
                    // An unreadable user id empties this field alone; the assignee beside it and
                    // the task itself survive.
                    EXPECT_FALSE(t.assignedByUserId);
                }},
        RowCase{"scheduledDayIsUtcMidnight", [](auto &r) { r.scheduled_date = QStringLiteral("2026-03-05"); },
                [](const JournalTask &t, const QDateTime &) { EXPECT_EQ(t.scheduledDate, utc(2026, 3, 5)); }},
        RowCase{"scheduledInstant", [](auto &r) { r.scheduled_date = QStringLiteral("2026-03-05T09:00:00Z"); },
                [](const JournalTask &t, const QDateTime &) { EXPECT_EQ(t.scheduledDate, utc(2026, 3, 5, 9)); }},
        RowCase{"unreadableDatesFallToNow",
                [](auto &r) {
                    // Both columns must be unreadable here: a readable creation time would be used
                    // before the clock is.
                    r.scheduled_date = QStringLiteral("soon");
                    r.created_at = QStringLiteral("yesterday");
                },
                [](const JournalTask &t, const QDateTime &now) {
                    EXPECT_EQ(t.scheduledDate, now);
                    // The creation time gets no such substitute and stays empty.
                    EXPECT_FALSE(t.createdAt);
                }},
        RowCase{"wordsAndDefaults",
                [](auto &r) {
                    // An unknown priority becomes medium, because the field must hold some value.
                    // The quadrant and the frequency are optional, so unknown words leave them
                    // empty.
                    r.priority = QStringLiteral("urgent");
                    // The enumerator's own name is not a stored word; the column uses words such
                    // as delegate, which maps to q3.
                    r.eisenhower_quadrant = QStringLiteral("q1");
                    r.recurrence_frequency = QStringLiteral("yearly");
                },
                [](const JournalTask &t, const QDateTime &) {
                    EXPECT_EQ(t.priority, TaskPriority::medium);
                    EXPECT_FALSE(t.eisenhowerQuadrant);
                    EXPECT_FALSE(t.recurrenceFrequency);
                    EXPECT_FALSE(t.wasAutoAdded);
                    EXPECT_FALSE(t.isRecurring);
                }},
        RowCase{"knownWords",
                [](auto &r) {
                    r.priority = QStringLiteral("minimal");
                    r.eisenhower_quadrant = QStringLiteral("delegate");
                    r.recurrence_frequency = QStringLiteral("monthly");
                    r.is_recurring = true;
                    r.was_auto_added = true;
                    r.list_rank = 3.25;
                    // A bare date is read as midnight UTC, as for the scheduled day.
                    r.recurrence_end_date = QStringLiteral("2026-12-31");
                    // A space in place of the T and an offset of hours alone must be accepted too.
                    r.remind_at = QStringLiteral("2026-03-05 09:00:00.123+00");
                },
                [](const JournalTask &t, const QDateTime &) {
                    EXPECT_EQ(t.priority, TaskPriority::minimal);
                    EXPECT_EQ(t.eisenhowerQuadrant, EisenhowerQuadrant::q3);
                    EXPECT_EQ(t.recurrenceFrequency, RecurrenceFrequency::monthly);
                    EXPECT_TRUE(t.isRecurring);
                    EXPECT_TRUE(t.wasAutoAdded);
                    EXPECT_EQ(t.listRank, 3.25);
                    EXPECT_EQ(t.recurrenceEndDate, utc(2026, 12, 31));
                    EXPECT_EQ(t.remindAt, utc(2026, 3, 5, 9, 0, 0, 123));
                }},
        RowCase{"idsAndOwner",
                [](auto &r) {
                    // Upper case is accepted, since both spellings parse to the same QUuid value.
                    r.entry_id = QStringLiteral("AAAAAAAA-0000-4000-8000-0000000000E1");
                    // QUuid itself would accept the braces, but the conversion refuses them and
                    // leaves the project empty.
                    r.project_id = QStringLiteral("{bbbbbbbb-0000-4000-8000-0000000000f1}");
                },
                [](const JournalTask &t, const QDateTime &) {
                    EXPECT_EQ(t.entryId, QUuid::fromString(u"aaaaaaaa-0000-4000-8000-0000000000e1"));
                    EXPECT_FALSE(t.projectId);
                    EXPECT_EQ(t.ownerUserId, QUuid::fromString(u"99999999-0000-4000-8000-000000000001"));
                    EXPECT_FALSE(t.ownerInfo);
                    EXPECT_FALSE(t.assigneeInfo);
                }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskRowConversionTest, aRowWithoutAUuidIdGivesNoTask)
{
    JournalTaskDB row = baseRow();
    // Other ids may be dropped, but a task without its own id could not be found or written again,
    // so the result is empty.
    row.id = QStringLiteral("task-1");
    EXPECT_FALSE(TaskRowConversion::taskFromRow(row, clock));
}

TEST_F(TaskRowConversionTest, contextsHideTheProjectTasksNote)
{
    JournalTask task = convert(baseRow());
    task.entryId = QUuid::fromString(u"aaaaaaaa-0000-4000-8000-0000000000e1");
    const QUuid notesProject = QUuid::fromString(u"cccccccc-0000-4000-8000-000000000001");
    const QUuid ownProject = QUuid::fromString(u"dddddddd-0000-4000-8000-000000000001");
    // The tag _project_tasks marks a note that merely holds a project's tasks. Its id and title
    // are then left out of the context, though its project is still used because the task has
    // none.
    JournalTaskDB::EmbeddedEntry holder{QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000e1"), QStringLiteral("Project tasks"),
                                        QList<QString>{QStringLiteral("work"), QStringLiteral("_project_tasks")},
                                        QStringLiteral("cccccccc-0000-4000-8000-000000000001")};
    EXPECT_EQ(TaskRowConversion::contextOf(task, holder), (TaskContext{notesProject, std::nullopt, std::nullopt}));

    JournalTaskDB::EmbeddedEntry ordinary = holder;
    // The tag must match as a whole: with _project_tasks_old the note counts as an ordinary one,
    // and its id and title appear.
    ordinary.tags = QList<QString>{QStringLiteral("_project_tasks_old")};
    // The task's own project takes precedence over the note's, so dddddddd wins over cccccccc.
    task.projectId = ownProject;
    EXPECT_EQ(TaskRowConversion::contextOf(task, ordinary),
              (TaskContext{ownProject, task.entryId, QStringLiteral("Project tasks")}));

    task.projectId.reset();
    // Without the embedded note the task's entry id is still reported, but no title is known.
    EXPECT_EQ(TaskRowConversion::contextOf(task, std::nullopt), (TaskContext{std::nullopt, task.entryId, std::nullopt}));
}

} // namespace
} // namespace quorvel
