/*
 * Runs ProposalGateway against the scripted backend and reads the recorded requests to check what
 * approving, removing, dismissing and listing proposals send, and in which order. Approving
 * inserts a task and then updates the proposal; removing updates the proposal and then deletes its
 * task, if it has one. The updates are filtered on the state the caller held. Further tests cover
 * the mapping from priority words and the due day's way through writing and reading.
 */
#include "PlanningGatewayFixture.h"

#include "support/DateCoding.h"
#include "tasks/ProposalGateway.h"
#include "tasks/TaskWireRecords.h"
#include "EventWait.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

// The status stays at its default, so tests of an approved proposal set it themselves. The id,
// entry id and title come back in the expected requests below.
ActionItemProposal proposal(std::optional<QUuid> taskId = std::nullopt)
{
    ActionItemProposal item;
    item.id = QUuid(QStringLiteral("11111111-0000-4000-8000-000000000001"));
    item.entryId = QUuid(QStringLiteral("eeeeeeee-0000-4000-8000-00000000000e"));
    item.title = QStringLiteral("Send the deck");
    item.ownerIsUser = true;
    item.taskId = taskId;
    return item;
}

struct PriorityCase
{
    QString word;
    QString priority;
    QString quadrant;
};

class PriorityWordTest : public ::testing::TestWithParam<PriorityCase>
{
};

TEST_P(PriorityWordTest, MapsTheLowerCasedWord)
{
    const TaskFieldsForPriority fields = taskFieldsForPriority(GetParam().word);
    EXPECT_EQ(fields.priority, GetParam().priority);
    EXPECT_EQ(fields.quadrant, GetParam().quadrant);
}

// Case does not matter. The words minimal and LOW share the priority low but go to different
// quadrants. A word outside the known four, such as urgent, falls back to medium and schedule, as
// an empty one does.
INSTANTIATE_TEST_SUITE_P(Words, PriorityWordTest,
                         ::testing::Values(PriorityCase{u"High"_s, u"high"_s, u"do_first"_s},
                                           PriorityCase{u"medium"_s, u"medium"_s, u"schedule"_s},
                                           PriorityCase{u"LOW"_s, u"low"_s, u"delegate"_s},
                                           PriorityCase{u"minimal"_s, u"low"_s, u"eliminate"_s},
                                           PriorityCase{u"urgent"_s, u"medium"_s, u"schedule"_s},
                                           PriorityCase{QString(), u"medium"_s, u"schedule"_s}));

class ProposalGatewayTest : public PlanningGatewayTest
{
protected:
    // The proposal's row as a write that changed it answers.
    static ScriptedReply changedRow() { return ScriptedReply::json(200, Row::array({Row{{"id", "11111111-0000-4000-8000-000000000001"}}})); }

    ProposalGateway gateway{service, notifications, &uuids};
};

TEST_F(ProposalGatewayTest, ApproveInsertsTheTaskThenMarksTheProposal)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    QStringList posted;
    for (const QString &name : QStringList{u"TasksUpdated"_s, u"EntriesUpdated"_s})
        notifications.addObserver(name, &backend, [&posted, name](const auto &...) { posted.append(name); });
    // An empty body is enough here: the insert asks for return=minimal and carries its own id, so
    // nothing has to be read from the answer.
    backend.on("POST", "/rest/v1/journal_tasks", ScriptedReply{201, {}});
    backend.on("PATCH", "/rest/v1/action_item_proposals", changedRow());
    const QDateTime due(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);

    const QUuid taskId = runTask(gateway.approveProposal(proposal(), u"minimal"_s, due, std::nullopt, std::nullopt));

    ASSERT_EQ(backend.requests().size(), 2);
    const RecordedRequest insert = backend.requests()[0];
    EXPECT_TRUE(insert.header("Prefer").contains("return=minimal"));
    // The word minimal becomes low and eliminate, and noon on 5 March is sent as the bare day.
    // With no title given, the proposal's own is used; with no description, the key is left out
    // instead of sent as null. Ids go out in upper case, though the entry id was written in lower
    // case.
    EXPECT_EQ(insert.json(), (Row{{"id", upperText(taskId).toStdString()},
                                  {"entry_id", "EEEEEEEE-0000-4000-8000-00000000000E"},
                                  {"user_id", upperUser.toStdString()},
                                  {"title", "Send the deck"},
                                  {"priority", "low"},
                                  {"order", 0},
                                  {"is_completed", false},
                                  {"added_to_todo_list", true},
                                  {"scheduled_date", "2026-03-05"},
                                  {"eisenhower_quadrant", "eliminate"}}));
    const RecordedRequest update = backend.requests()[1];
    // The status filter makes the update conditional: a proposal decided elsewhere in the meantime
    // matches no row and keeps its state. With return=representation the backend answers with the
    // changed rows, so an update that matched nothing shows as an empty array.
    EXPECT_EQ(query(update), u"id=eq.11111111-0000-4000-8000-000000000001&status=eq.pending");
    EXPECT_TRUE(update.header("Prefer").contains("return=representation"));
    EXPECT_EQ(update.json(), (Row{{"status", "approved"}, {"task_id", upperText(taskId).toStdString()},
                                  {"reviewed_at", "2026-01-05T09:00:00Z"}}));
    // Reported as the account's first-time event of scope "task", never as a plain event.
    EXPECT_TRUE(analytics.tracked(u"task_created"_s).isEmpty());
    ASSERT_EQ(analytics.calls().size(), 1);
    EXPECT_EQ(analytics.calls()[0].kind, u"trackFirstTime"_s);
    EXPECT_EQ(analytics.calls()[0].name, u"task_created"_s);
    EXPECT_EQ(analytics.calls()[0].properties, (QVariantMap{{u"source"_s, u"meeting_action_item"_s},
                                                            {u"assigned_to_user"_s, true},
                                                            {u"firstTimeKind"_s, u"task"_s}}));
    // The posts may arrive after the call has returned, hence the wait. The exact list then also
    // checks that the task update is announced before the entry update.
    EXPECT_TRUE(test::waitUntil([&] { return posted.size() == 2; }, 1000));
    EXPECT_EQ(posted, (QStringList{u"TasksUpdated"_s, u"EntriesUpdated"_s}));
}

TEST_F(ProposalGatewayTest, AFailingProposalUpdateLeavesTheInsertedTask)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("POST", "/rest/v1/journal_tasks", ScriptedReply{201, {}});
    backend.on("PATCH", "/rest/v1/action_item_proposals", ScriptedReply::json(500, Row{{"message", "down"}}));
    // The insert succeeds before the update fails, and the count of two requests shows that no
    // delete follows to undo it. The title given here wins over the proposal's own. No event is
    // recorded, so a half-finished approval is not counted as a created task.
    EXPECT_TRUE(errorOf<BackendError>(gateway.approveProposal(proposal(), u"high"_s, clock.now(), u"Own title"_s, u"Why"_s)));
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(backend.requests()[0].json()["title"], "Own title");
    EXPECT_EQ(backend.requests()[0].json()["description"], "Why");
    EXPECT_TRUE(analytics.calls().isEmpty());
}

TEST_F(ProposalGatewayTest, ApproveWhileSignedOutWritesNothing)
{
    // This test does not sign in. The missing user is noticed before the first request, so neither
    // the insert nor the update is tried.
    const auto error = errorOf<SupabaseError>(gateway.approveProposal(proposal(), u"high"_s, clock.now(), {}, {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SupabaseErrorKind::notAuthenticated);
    EXPECT_TRUE(backend.requests().isEmpty());
}

// The proposal is written first, over the task it holds: deleting the task first would clear that task_id
// through the backend's foreign key, and the write over it could then never match.
TEST_F(ProposalGatewayTest, RemovingTheTaskClearsTheProposalThenDeletesIt)
{
    backend.on("DELETE", "/rest/v1/journal_tasks", ScriptedReply{204, {}});
    backend.on("PATCH", "/rest/v1/action_item_proposals", changedRow());
    ActionItemProposal approved = proposal(QUuid(QStringLiteral("22222222-0000-4000-8000-00000000002a")));
    approved.status = ActionItemProposalStatus::approved;
    ActionItemProposal approvedWithoutTask = proposal();
    approvedWithoutTask.status = ActionItemProposalStatus::approved;
    runTask(gateway.removeProposalTask(approved));
    runTask(gateway.removeProposalTask(approvedWithoutTask));
    runTask(gateway.dismissProposal(proposal()));

    // The first call sends an update and a delete, the other two one update each, since neither of
    // those proposals holds a task.
    ASSERT_EQ(backend.requests().size(), 4);
    // Each decision only over the state the page showed.
    EXPECT_EQ(backend.requests()[0].method, "PATCH");
    EXPECT_EQ(query(backend.requests()[0]),
              u"id=eq.11111111-0000-4000-8000-000000000001&status=eq.approved&task_id=eq.22222222-0000-4000-8000-00000000002A");
    EXPECT_EQ(backend.requests()[1].method, "DELETE");
    EXPECT_EQ(query(backend.requests()[1]), u"id=eq.22222222-0000-4000-8000-00000000002A");
    // An empty task_id has to be matched with is.null, because in SQL an equality test against
    // null is never true.
    EXPECT_EQ(query(backend.requests()[2]), u"id=eq.11111111-0000-4000-8000-000000000001&status=eq.approved&task_id=is.null");
    EXPECT_EQ(query(backend.requests()[3]), u"id=eq.11111111-0000-4000-8000-000000000001&status=eq.pending");
    // The explicit null clears the column; without the key the update would leave the old task_id
    // in place. Dismissing a pending proposal, the last request below, sends no task_id.
    const Row cleared{{"status", "dismissed"}, {"reviewed_at", "2026-01-05T09:00:00Z"}, {"task_id", nullptr}};
    EXPECT_EQ(backend.requests()[0].json(), cleared);
    EXPECT_EQ(backend.requests()[2].method, "PATCH"); // no task: only the proposal
    EXPECT_EQ(backend.requests()[2].json(), cleared);
    EXPECT_EQ(backend.requests()[3].json(), (Row{{"status", "dismissed"}, {"reviewed_at", "2026-01-05T09:00:00Z"}}));
}

TEST_F(ProposalGatewayTest, ProposalsComeBackInReviewOrder)
{
    // The number must be a single digit to keep the id at its full length and no longer.
    // Confidence is passed as JSON so that a row can hold null.
    const auto row = [](int n, const char *status, bool own, Row confidence, const char *created) {
        return Row{{"id", "00000000-0000-4000-8000-00000000000" + std::to_string(n)},
                   {"user_id", "2b5a1c9e-0000-4000-8000-0000000000cd"},
                   {"entry_id", "eeeeeeee-0000-4000-8000-00000000000e"},
                   {"title", "t"}, {"owner_is_user", own}, {"confidence", confidence},
                   {"status", status}, {"created_at", created}};
    };
    // The scripted reply lists the rows as 1 to 5 and not by creation time, so the order checked
    // below has to come from the gateway's own sorting.
    backend.on("GET", "/rest/v1/action_item_proposals",
               ScriptedReply::json(200, Row::array({row(1, "approved", true, 0.9, "2026-01-01T00:00:00Z"),
                                                    row(2, "pending", false, 0.9, "2026-01-01T00:00:00Z"),
                                                    row(3, "pending", true, 0.0, "2026-01-02T00:00:00Z"),
                                                    row(4, "pending", true, nullptr, "2026-01-01T00:00:00Z"),
                                                    row(5, "pending", true, 0.5, "2026-01-03T00:00:00Z")})));
    const QList<ActionItemProposal> sorted = runTask(gateway.fetchActionItemProposals(proposal().entryId));
    EXPECT_EQ(query(onlyRequest()), u"select=*&entry_id=eq.EEEEEEEE-0000-4000-8000-00000000000E&order=created_at.asc");
    QStringList order;
    for (const ActionItemProposal &item : sorted)
        order.append(upperText(item.id).right(1));
    // Pending comes before approved, which puts 1 last, and the user's own items come before
    // others, which puts 2 after 3. Among the rest the higher confidence leads, so 5 is first. Row
    // 4 has no confidence and 3 has 0.0; 4 goes ahead, which fits null counting as zero and the
    // earlier creation time breaking the tie.
    EXPECT_EQ(order, (QStringList{u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
}

// Run under several zones (ctest *_day_rules_in_*): the task made from a proposal keeps its UTC day,
// which is how every other task writer sends it and how the task reader reads it back.
TEST_F(ProposalGatewayTest, ApprovedTaskDayRoundTripsThroughTheTaskReader)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("POST", "/rest/v1/journal_tasks", ScriptedReply{201, {}});
    backend.on("PATCH", "/rest/v1/action_item_proposals", changedRow());
    // Local midnight and late evening: where the device's day and the UTC day differ in some zone.
    const QDateTime midnight = QDate(2026, 3, 5).startOfDay(Qt::LocalTime);
    // At UTC+2 the local midnight is 22:00 UTC on 4 March, so 2026-03-04 is written. At UTC-5 this
    // evening is 03:30 UTC on 6 March, so 2026-03-06 is written. The expected day is therefore
    // computed from the due time and not fixed as 5 March.
    const QDateTime evening(QDate(2026, 3, 5), QTime(22, 30), Qt::LocalTime);
    for (const QDateTime &due : {midnight, evening}) {
        // Without this, index 0 in the second pass would still be the insert of the first.
        backend.clearRequests();
        runTask(gateway.approveProposal(proposal(), u"high"_s, due, {}, {}));
        const QString written = QString::fromStdString(backend.requests()[0].json()["scheduled_date"].get<std::string>());
        const std::optional<QDateTime> readBack = DateCoding::parseDay(written); // the reader: midnight UTC
        ASSERT_TRUE(readBack);
        EXPECT_EQ(DateCoding::utcDay(*readBack), DateCoding::utcDay(due)) << written.toStdString();
        EXPECT_EQ(written, DateCoding::utcDay(due).toString(Qt::ISODate));
    }
}

} // namespace
} // namespace quorvel::test
