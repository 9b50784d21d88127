/*
 * Checks the two forms in which a task is read. JournalTask is strict: a missing required member
 * or an unknown value rejects the whole record. JournalTaskDTO reads elements of generated tasks
 * and is lenient: a plain string becomes a task, and several wrong or missing members are replaced
 * by defaults, a new identifier or the current time. The strict tests work on copies of one
 * constant document. The lenient ones use a fixture whose fixed clock and counting identifier
 * source make the filled-in values predictable.
 */
#include "MutationTable.h"

#include "LogCapture.h"
#include "ManualClock.h"
#include "notes/JournalTask.h"
#include "notes/JournalTaskDTO.h"
#include "support/Clock.h"
#include "support/UuidSource.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The keys stand in the order in which toJson writes them, because the round-trip test compares
// the two key lists; a new member has to go in at its written position. The text is parsed before
// the first test starts, so a syntax error here would end the whole program.
const Json kTask = Json::parse(R"({
  "id": "11111111-1111-4111-8111-111111111111",
  "entryId": "22222222-2222-4222-8222-222222222222",
  "title": "Send the draft",
  "isCompleted": false,
  "addedToTodoList": true,
  "priority": "low",
  "order": 3,
  "scheduledDate": 760000000,
  "wasAutoAdded": true,
  "listRank": 1.5,
  "isRecurring": true,
  "recurrenceFrequency": "weekly",
  "ownerUserId": "33333333-3333-4333-8333-333333333333",
  "ownerInfo": {"id": "33333333-3333-4333-8333-333333333333", "initials": "AB", "name": "Ada"}
})");

// A malformed text gives a null identifier rather than an error, so a typing mistake in a test
// would go unnoticed here.
QUuid uuid(const char *text)
{
    return QUuid::fromString(QString::fromLatin1(text));
}

} // namespace

TEST(JournalTaskTest, FixtureRoundTripsInFieldOrder)
{
    const JournalTask task = JournalTask::fromJson(kTask);
    EXPECT_EQ(task.priority, TaskPriority::low);
    EXPECT_EQ(task.recurrenceFrequency, RecurrenceFrequency::weekly);
    // The document has no quadrant, so this one is derived from the low priority.
    EXPECT_EQ(task.effectiveQuadrant(), EisenhowerQuadrant::q3);
    const Json written = task.toJson();
    EXPECT_EQ(keysOf(written), keysOf(kTask));
    EXPECT_EQ(written["id"], "11111111-1111-4111-8111-111111111111");
    // An absent optional member is left out, not written as null.
    EXPECT_FALSE(written.contains("description"));
}

TEST(JournalTaskTest, JsonMutations)
{
    using K = JsonDecodingErrorKind;
    // Flags such as wasAutoAdded must be present even though a default would be conceivable.
    // Enumerated texts are matched with exact case, so "High" fails, whereas identifiers may be
    // written in lower case. An empty owner object fails on its own required members and takes the
    // task down with it.
    expectMutations(kTask,
                    {
                        {"missing isRecurring", removeKey("isRecurring"), false, K::keyNotFound},
                        {"missing wasAutoAdded", removeKey("wasAutoAdded"), false, K::keyNotFound},
                        {"null title", setKey("title", nullptr), false, K::valueNotFound},
                        {"order as text", setKey("order", "3"), false, K::typeMismatch},
                        {"capitalised priority", setKey("priority", "High"), false, K::dataCorrupted},
                        {"unknown quadrant", setKey("eisenhowerQuadrant", "q5"), false, K::dataCorrupted},
                        {"bad nested owner", setKey("ownerInfo", Json::object()), false, K::keyNotFound},
                        {"missing listRank", removeKey("listRank"), true},
                        {"null remindAt", setKey("remindAt", nullptr), true},
                        {"lower-case id", setKey("id", "11111111-1111-4111-8111-11111111111a"), true},
                        {"extra key", setKey("colour", "red"), true},
                    },
                    [](const Json &json) { return JournalTask::fromJson(json); });
}

TEST(JournalTaskTest, IdentityIsTheIdAlone)
{
    JournalTask a = JournalTask::fromJson(kTask);
    JournalTask b = a;
    b.title = QStringLiteral("Other");
    EXPECT_EQ(a, b);
    // Equal tasks must have equal hashes, or a hash set could hold the same task twice after its
    // title changed.
    EXPECT_EQ(qHash(a), qHash(b));
    // Starts again from a, so that the identifier is the only difference left.
    b = a;
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
}

TEST(JournalTaskTest, QuadrantFallsBackToPriorityPosition)
{
    JournalTask task = JournalTask::fromJson(kTask);
    EXPECT_EQ(task.effectiveQuadrant(), EisenhowerQuadrant::q3);
    // An explicit quadrant wins over the priority, which is still low here; clearing it brings the
    // derived value back.
    task.eisenhowerQuadrant = EisenhowerQuadrant::q1;
    EXPECT_EQ(task.effectiveQuadrant(), EisenhowerQuadrant::q1);
    task.eisenhowerQuadrant.reset();
    task.priority = TaskPriority::minimal;
    EXPECT_EQ(task.effectiveQuadrant(), EisenhowerQuadrant::q4);
}

// True only if all of this holds: a user is given, the task has an owner, that owner is someone
// else, and the assignee is the user. A task without an owner therefore gives false even when it
// is assigned to the user.
TEST(JournalTaskTest, BelongsToUserOnlyForTasksAnotherOwnerAssigned)
{
    const QUuid me = uuid("aaaaaaaa-0000-4000-8000-000000000001");
    const QUuid other = uuid("aaaaaaaa-0000-4000-8000-000000000002");
    const QUuid third = uuid("aaaaaaaa-0000-4000-8000-000000000003");
    struct Case
    {
        const char *name;
        std::optional<QUuid> owner;
        std::optional<QUuid> assignee;
        std::optional<QUuid> user;
        bool expected;
    };
    const std::vector<Case> cases{
        {"mine, assigned to me", me, me, me, false},
        {"no owner, assigned to me", std::nullopt, me, me, false},
        {"other's, unassigned", other, std::nullopt, me, false},
        {"other's, assigned to a third", other, third, me, false},
        {"other's, assigned to me", other, me, me, true},
        {"no user id", other, me, std::nullopt, false},
    };
    for (const Case &c : cases) {
        // A task with nothing else set is enough, since the answer rests on the three identifiers
        // alone.
        JournalTask task;
        task.ownerUserId = c.owner;
        task.assignedToUserId = c.assignee;
        EXPECT_EQ(task.belongsToUser(c.user), c.expected) << c.name;
    }
}

TEST(JournalTaskTest, InitializerTakesItsOwnParameterOrder)
{
    const QDateTime day(QDate(2025, 1, 31), QTime(9, 0), Qt::UTC);
    // The arguments are positional, and neighbours often share a type, so a swapped pair would
    // still compile. The pair false, true shows this: exchanged, it would leave addedToTodoList
    // false and fail the first check below.
    const JournalTask task = JournalTask::make(
        uuid("11111111-1111-4111-8111-111111111111"), std::nullopt, std::nullopt, QStringLiteral("t"), std::nullopt,
        false, true, std::nullopt, TaskPriority::high, 7, day, std::nullopt, true, RecurrenceFrequency::daily,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        true, EisenhowerQuadrant::q2, 2.5, std::nullopt, std::nullopt);
    EXPECT_TRUE(task.addedToTodoList);
    EXPECT_TRUE(task.isRecurring);
    EXPECT_TRUE(task.wasAutoAdded);
    EXPECT_EQ(task.eisenhowerQuadrant, EisenhowerQuadrant::q2);
    EXPECT_EQ(task.listRank, 2.5);
    EXPECT_EQ(task.order, 7);
}

// ---- generated-tasks elements -------------------------------------------------------------------

class JournalTaskDTOTest : public ::testing::Test
{
protected:
    // Both the clock and the identifier source belong to the fixture, so several readings in one
    // test draw consecutive identifiers, while a new test starts from the first again.
    JournalTaskDTO read(const Json &json) { return JournalTaskDTO::read(json, clock, uuids); }

    // The half second is deliberate: the expected text 2025-01-31T09:15:00Z shows that fractions
    // are dropped when the current time is written.
    ManualClock clock{QDateTime(QDate(2025, 1, 31), QTime(9, 15, 0, 500), Qt::UTC)};
    SequentialUuidSource uuids;
};

TEST_F(JournalTaskDTOTest, PlainStringBecomesAMediumTaskWithFreshIdAndNow)
{
    // Has to exist before the first reading, or the line logged there would be missed.
    LogCapture log;
    const JournalTaskDTO first = read(Json("Call the bank"));
    const JournalTaskDTO second = read(Json("Book flights"));
    EXPECT_EQ(first.title, QStringLiteral("Call the bank"));
    EXPECT_EQ(first.priority, QStringLiteral("medium"));
    EXPECT_EQ(first.order, 0);
    EXPECT_FALSE(first.is_completed || first.added_to_todo_list || first.was_auto_added);
    EXPECT_EQ(first.scheduled_date, QStringLiteral("2025-01-31T09:15:00Z"));
    EXPECT_EQ(first.id, QStringLiteral("00000000-0000-4000-8000-000000000001"));
    EXPECT_NE(first.id, second.id);
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ [JournalTaskDTO] Parsed plain string task")));
}

TEST_F(JournalTaskDTOTest, StringsHoldingJsonReadAsTheirContent)
{
    JournalTaskDTO task;
    task.id = QStringLiteral("11111111-1111-4111-8111-111111111111");
    task.title = QStringLiteral("Nested");
    task.priority = QStringLiteral("high");
    task.scheduled_date = QStringLiteral("2025-01-01T00:00:00Z");
    // The task is printed and then wrapped as a JSON string, so the reader has to parse the text
    // inside the string to get the same task back.
    EXPECT_EQ(read(Json(task.toJson().dump())), task);
    // The inner text carries its own quotation marks, which must not end up in the title.
    EXPECT_EQ(read(Json(Json("Inner title").dump())).title, QStringLiteral("Inner title"));
    // Also valid JSON, but a number is neither a task nor a text, so the string itself serves as
    // the title.
    EXPECT_EQ(read(Json("42")).title, QStringLiteral("42"));
}

TEST_F(JournalTaskDTOTest, ObjectMembersAreRepairedOrRejected)
{
    const Json valid = Json::parse(R"({"id":"X-1","title":"Do it","priority":"urgent","order":2,
        "is_completed":true,"added_to_todo_list":false,"scheduled_date":"","was_auto_added":true})");
    const JournalTaskDTO task = read(valid);
    // The priority is kept as text and not checked against known values. Likewise an empty date
    // stays empty instead of becoming the current time, and the identifier need not be a UUID.
    EXPECT_EQ(task.priority, QStringLiteral("urgent"));
    EXPECT_EQ(task.scheduled_date, QString());
    EXPECT_EQ(task.id, QStringLiteral("X-1"));

    struct Case
    {
        const char *name;
        std::function<void(Json &)> change;
        std::function<bool(const JournalTaskDTO &)> check;
    };
    // Wrong types are replaced, not converted: "7" gives order 0 and not 7, and the text "true"
    // gives false. A numeric identifier gives way to a new one of 36 characters, the length of a
    // UUID without braces.
    const std::vector<Case> repaired{
        {"numeric priority", setKey("priority", 5), [](auto &t) { return t.priority == u"medium"; }},
        {"order as digits", setKey("order", "7"), [](auto &t) { return t.order == 0; }},
        {"completed as text", setKey("is_completed", "true"), [](auto &t) { return !t.is_completed; }},
        {"no scheduled date", removeKey("scheduled_date"),
         [](auto &t) { return t.scheduled_date == u"2025-01-31T09:15:00Z"; }},
        {"numeric id", setKey("id", 12), [](auto &t) { return t.id.size() == 36; }},
    };
    for (const Case &c : repaired) {
        // Each case changes its own copy, so repairs are checked one at a time.
        Json json = valid;
        c.change(json);
        EXPECT_TRUE(c.check(read(json))) << c.name;
    }
    // Begins only after the cases above, so that the line found must come from the reading that
    // follows.
    LogCapture log;
    Json withoutId = valid;
    withoutId.erase("id");
    EXPECT_EQ(read(withoutId).id.size(), 36);
    EXPECT_TRUE(log.contains(QStringLiteral("⚠️ [JournalTaskDTO] Task missing 'id' field, generated new UUID")));

    // Limits of the repair: a title is required, and a number in completed_at is an error where
    // one in priority is replaced. A null description is accepted.
    expectMutations(valid,
                    {
                        {"no title", removeKey("title"), false},
                        {"null title", setKey("title", nullptr), false},
                        {"numeric completed_at", setKey("completed_at", 5), false},
                        {"null description", setKey("description", nullptr), true},
                        {"extra key", setKey("extra", true), true},
                    },
                    [this](const Json &json) { return read(json); });
    // Of the bare values only strings can become tasks; a number or a list at the top is rejected.
    EXPECT_THROW(read(Json(5)), JsonDecodingError);
    EXPECT_THROW(read(Json::array()), JsonDecodingError);
}

TEST_F(JournalTaskDTOTest, WritingLeavesOutAbsentValues)
{
    JournalTaskDTO task;
    task.id = QStringLiteral("a");
    task.title = QStringLiteral("b");
    task.priority = QStringLiteral("low");
    task.scheduled_date = QStringLiteral("2025-01-01T00:00:00Z");
    // The order and the three flags are written although the test never sets them, whereas
    // optional members such as the description are left out.
    EXPECT_EQ(keysOf(task.toJson()),
              (std::vector<std::string>{"id", "title", "priority", "order", "is_completed", "added_to_todo_list",
                                        "scheduled_date", "was_auto_added"}));
}
