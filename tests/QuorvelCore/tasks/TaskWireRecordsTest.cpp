/*
 * Checks the JSON text that task, proposal, reference and to-do records send to the backend.
 * Shared sample values feed fullTask(), bareTask() and proposal(). A parameterised test then
 * builds one record per case and compares its dumped text with a literal. Two plain tests at the
 * end cover the word mappings that those bodies depend on, from priority words to stored priority
 * and quadrant. Nothing here touches the network or keeps state between tests.
 */
#include "tasks/TaskWireRecords.h"

#include "tasks/ActionItemProposal.h"
#include "tasks/TodoItem.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

// Parsing a QUuid ignores letter case, so these upper-case texts don't decide what is written. The
// record does: TaskCreatePayload, JournalTaskPayload and ReferenceInsert write lower case, while
// TaskInsert, ProposalApprovalUpdate and CreateTodo write upper case.
const QUuid taskId = QUuid::fromString(u"6F1C2D3E-0000-4000-8000-0000000000C1");
const QUuid entryId = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000E1");
const QUuid projectId = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-0000000000F1");
const QUuid userId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB");
// The 640 milliseconds are there to show that they are dropped: the expected bodies carry
// 2025-03-04T09:15:27Z.
const QDateTime callTime = QDateTime(QDate(2025, 3, 4), QTime(9, 15, 27, 640), Qt::UTC);

// Fills the optional fields as well, so a key missing from an expected body was left out by the
// record and not for want of a value.
JournalTask fullTask()
{
    JournalTask task;
    task.id = taskId;
    task.entryId = entryId;
    task.projectId = projectId;
    task.title = QStringLiteral("Send the deck");
    task.description = QStringLiteral("v2 with numbers");
    task.isCompleted = true;
    task.addedToTodoList = true;
    // 999 milliseconds tell cutting from rounding: the expected text is 08:00:01Z, where rounding
    // would give 08:00:02Z.
    task.completedAt = QDateTime(QDate(2026, 3, 6), QTime(8, 0, 1, 999), Qt::UTC);
    // Chosen because it has no wire word of its own: minimal goes out as "low", the same as low
    // does.
    task.priority = TaskPriority::minimal;
    task.order = 3;
    task.scheduledDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
    task.wasAutoAdded = true;
    task.eisenhowerQuadrant = EisenhowerQuadrant::q3;
    // No expected body has a key for this rank, so setting it proves that it stays out of the
    // JSON.
    task.listRank = 2.5;
    return task;
}

// Leaves entry, project, description and quadrant unset. The expected bodies then lack those keys
// altogether instead of holding null, while order and the flags still appear as 0 and false.
JournalTask bareTask()
{
    JournalTask task;
    task.id = taskId;
    task.title = QStringLiteral("Stand-alone");
    task.priority = TaskPriority::low;
    task.scheduledDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC);
    return task;
}

ActionItemProposal proposal()
{
    ActionItemProposal p;
    p.id = QUuid::fromString(u"CCCCCCCC-0000-4000-8000-0000000000D1");
    p.userId = userId;
    p.entryId = entryId;
    p.title = QStringLiteral("Proposal title");
    p.description = QStringLiteral("Proposal description");
    return p;
}

// One row of the table. The body is a callable, so the record is built while its own test runs,
// and a failure there is reported under that case's name.
struct WireCase
{
    const char *name;
    std::function<Json()> body;
    const char *expected;
};

class TaskWireRecord : public ::testing::TestWithParam<WireCase>
{
};

TEST_P(TaskWireRecord, writesExactlyThisBody)
{
    // Comparing dumped text and not parsed values also pins key order, the letter case of ids and
    // the absence of optional keys.
    EXPECT_EQ(GetParam().body().dump(), std::string(GetParam().expected));
}

// The two full-task cases differ on purpose: TaskCreatePayload writes project_id, was_auto_added
// and eisenhower_quadrant but no completed_at, and JournalTaskPayload does the reverse. Reopening
// omits completed_at even though a time is passed in. The trailing lambda turns each name into
// part of the test name, so names must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, TaskWireRecord,
    ::testing::Values(
        WireCase{"todoUpdate", [] { return TodoUpdate{true}.toJson(); }, R"({"completed":true})"},
        WireCase{"completing", [] { return TaskCompletionPayload::make(true, callTime).toJson(); },
                 R"({"is_completed":true,"completed_at":"2025-03-04T09:15:27Z"})"},
        WireCase{"reopeningKeepsTheStoredTime", [] { return TaskUpdate::make(false, callTime).toJson(); },
                 R"({"is_completed":false})"},
        WireCase{"todoList", [] { return TaskTodoListPayload{false}.toJson(); }, R"({"added_to_todo_list":false})"},
        WireCase{"thirdQuadrant", [] { return TaskQuadrantPayload::make(EisenhowerQuadrant::q3).toJson(); },
                 R"({"eisenhower_quadrant":"delegate"})"},
        WireCase{"createFull", [] { return TaskCreatePayload::make(fullTask(), userId).toJson(); },
                 R"({"id":"6f1c2d3e-0000-4000-8000-0000000000c1","entry_id":"aaaaaaaa-0000-4000-8000-0000000000e1",)"
                 R"("user_id":"2b5a1c9e-0000-4000-8000-0000000000ab","project_id":"bbbbbbbb-0000-4000-8000-0000000000f1",)"
                 R"("title":"Send the deck","description":"v2 with numbers","priority":"low","order":3,"is_completed":true,)"
                 R"("added_to_todo_list":true,"scheduled_date":"2026-03-05","was_auto_added":true,"eisenhower_quadrant":"delegate"})"},
        WireCase{"createStandAlone", [] { return TaskCreatePayload::make(bareTask(), userId).toJson(); },
                 R"({"id":"6f1c2d3e-0000-4000-8000-0000000000c1","user_id":"2b5a1c9e-0000-4000-8000-0000000000ab",)"
                 R"("title":"Stand-alone","priority":"low","order":0,"is_completed":false,"added_to_todo_list":false,)"
                 R"("scheduled_date":"2026-03-05","was_auto_added":false})"},
        WireCase{"wholeRowFull", [] { return JournalTaskPayload::make(fullTask(), userId).toJson(); },
                 R"({"id":"6f1c2d3e-0000-4000-8000-0000000000c1","entry_id":"aaaaaaaa-0000-4000-8000-0000000000e1",)"
                 R"("user_id":"2b5a1c9e-0000-4000-8000-0000000000ab","title":"Send the deck","description":"v2 with numbers",)"
                 R"("priority":"low","order":3,"is_completed":true,"added_to_todo_list":true,)"
                 R"("completed_at":"2026-03-06T08:00:01Z","scheduled_date":"2026-03-05"})"},
        WireCase{"wholeRowBare", [] { return JournalTaskPayload::make(bareTask(), userId).toJson(); },
                 R"({"id":"6f1c2d3e-0000-4000-8000-0000000000c1","user_id":"2b5a1c9e-0000-4000-8000-0000000000ab",)"
                 R"("title":"Stand-alone","priority":"low","order":0,"is_completed":false,"added_to_todo_list":false,)"
                 R"("scheduled_date":"2026-03-05"})"},
        WireCase{"approvedProposal",
                 [] {
                     // "HIGH" is matched without regard to case and yields priority "high" with
                     // quadrant "do_first". The two nullopt arguments are the caller's own title
                     // and description, so the proposal's texts are used.
                     return TaskInsert::make(taskId, proposal(), userId, QStringLiteral("HIGH"),
                                             QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC), std::nullopt, std::nullopt)
                         .toJson();
                 },
                 R"({"id":"6F1C2D3E-0000-4000-8000-0000000000C1","entry_id":"AAAAAAAA-0000-4000-8000-0000000000E1",)"
                 R"("user_id":"2B5A1C9E-0000-4000-8000-0000000000AB","title":"Proposal title","description":"Proposal description",)"
                 R"("priority":"high","order":0,"is_completed":false,"added_to_todo_list":true,"scheduled_date":"2026-03-05",)"
                 R"("eisenhower_quadrant":"do_first"})"},
        WireCase{"approvedWithOwnTexts",
                 [] {
                     // Here the caller's title "Mine" replaces the proposal's. With the
                     // description cleared on both sides the key disappears, and the unknown word
                     // "urgent" falls back to "medium" and "schedule".
                     ActionItemProposal p = proposal();
                     p.description.reset();
                     return TaskInsert::make(taskId, p, userId, QStringLiteral("urgent"),
                                             QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC), QStringLiteral("Mine"),
                                             std::nullopt)
                         .toJson();
                 },
                 R"({"id":"6F1C2D3E-0000-4000-8000-0000000000C1","entry_id":"AAAAAAAA-0000-4000-8000-0000000000E1",)"
                 R"("user_id":"2B5A1C9E-0000-4000-8000-0000000000AB","title":"Mine","priority":"medium","order":0,)"
                 R"("is_completed":false,"added_to_todo_list":true,"scheduled_date":"2026-03-05","eisenhower_quadrant":"schedule"})"},
        WireCase{"approval", [] { return ProposalApprovalUpdate::make(taskId, callTime).toJson(); },
                 R"({"status":"approved","task_id":"6F1C2D3E-0000-4000-8000-0000000000C1","reviewed_at":"2025-03-04T09:15:27Z"})"},
        WireCase{"dismissal", [] { return ProposalDismissalUpdate::make(callTime).toJson(); },
                 R"({"status":"dismissed","reviewed_at":"2025-03-04T09:15:27Z"})"},
        WireCase{"reference", [] { return ReferenceInsert::make(taskId, userId, entryId, projectId).toJson(); },
                 R"({"id":"6f1c2d3e-0000-4000-8000-0000000000c1","user_id":"2b5a1c9e-0000-4000-8000-0000000000ab",)"
                 R"("source_entry_id":"aaaaaaaa-0000-4000-8000-0000000000e1","target_entry_id":"bbbbbbbb-0000-4000-8000-0000000000f1"})"},
        WireCase{"createTodoWithoutOptionals",
                 [] { return CreateTodo{userId, QStringLiteral("Milk"), {}, {}, false, 2, {}, 7}.toJson(); },
                 R"({"user_id":"2B5A1C9E-0000-4000-8000-0000000000AB","title":"Milk","completed":false,"priority":2,"position":7})"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SuggestionCase
{
    const char *word;
    const char *priority;
    const char *quadrant;
};

TEST(TaskWireRecords, suggestionRuleMapsPriorityWords)
{
    // Covers upper and mixed case, the fallback for unknown and empty words, and "minimal", which
    // shares the stored priority "low" with "low" but gets the quadrant "eliminate" instead of
    // "delegate".
    const SuggestionCase cases[] = {{"high", "high", "do_first"},   {"HIGH", "high", "do_first"},
                                    {"Medium", "medium", "schedule"}, {"low", "low", "delegate"},
                                    {"minimal", "low", "eliminate"}, {"urgent", "medium", "schedule"},
                                    {"", "medium", "schedule"}};
    for (const SuggestionCase &c : cases) {
        const TaskFieldsForPriority fields = taskFieldsForPriority(QString::fromUtf8(c.word));
        // Streaming the word tells which row failed, since the loop runs them all inside one test.
        EXPECT_EQ(fields.priority, QString::fromUtf8(c.priority)) << c.word;
        EXPECT_EQ(fields.quadrant, QString::fromUtf8(c.quadrant)) << c.word;
    }
}

TEST(TaskWireRecords, priorityAndQuadrantWords)
{
    EXPECT_EQ(taskPriorityWord(TaskPriority::high), u"high");
    EXPECT_EQ(taskPriorityWord(TaskPriority::medium), u"medium");
    EXPECT_EQ(taskPriorityWord(TaskPriority::low), u"low");
    // Two enum values share one word, so a stored "low" cannot be turned back into minimal.
    EXPECT_EQ(taskPriorityWord(TaskPriority::minimal), u"low");
    EXPECT_EQ(quadrantFromColumn(u"eliminate"), EisenhowerQuadrant::q4);
    // The column holds words such as "eliminate". An enumerator name like "q1" is not one of them
    // and gives nullopt.
    EXPECT_EQ(quadrantFromColumn(u"q1"), std::nullopt);
}

} // namespace
} // namespace quorvel
