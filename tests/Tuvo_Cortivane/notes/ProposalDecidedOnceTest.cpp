// A meeting's proposal decided on another device while the page showed it as it was: the page's own
// decision is refused, makes no second task, and the page then shows the proposal as decided.
#include "EventWait.h"
#include "MacMeetingModel.h"
#include "PlanningGatewayFixture.h"
#include "RowTableDouble.h"
#include "TaskRunner.h"

#include "tasks/ProposalGateway.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

// The rows are put under lower-case ids while these constants are upper case, so a look-up of a
// task by constant has to match across case. firstTask's row gets an id ending in 2a, yet a
// proposal's task_id keeps the form ending in 2A.
const QString proposalId = u"11111111-0000-4000-8000-000000000001"_s;
const QString noteId = u"EEEEEEEE-0000-4000-8000-00000000000E"_s;
const QString firstTask = u"22222222-0000-4000-8000-00000000002A"_s;
const QString otherTask = u"33333333-0000-4000-8000-00000000003B"_s;

// Runs the page's model against a ProposalGateway whose two tables are row doubles on one backend,
// so a test can change rows behind the page's back and the gateway meets the change only through
// its requests.
class ProposalDecidedOnceTest : public PlanningGatewayTest
{
protected:
    // Proposal work goes to the gateway; the metadata and task reload callbacks finish at once
    // with nothing. The lambdas hold `this`, so a model built from them must not outlive the
    // fixture; each test keeps its model as a local.
    MacMeetingModel::Collaborators collaborators()
    {
        MacMeetingModel::Collaborators c;
        c.fetchMetadata = [](QUuid) -> QCoro::Task<std::optional<MeetingMetadata>> { co_return std::nullopt; };
        c.fetchProposals = [this](QUuid entry) { return gateway.fetchActionItemProposals(entry); };
        c.approve = [this](ActionItemProposal p, QString level, QDateTime due) {
            return gateway.approveProposal(std::move(p), std::move(level), std::move(due), std::nullopt, std::nullopt);
        };
        c.dismiss = [this](ActionItemProposal p) { return gateway.dismissProposal(std::move(p)); };
        c.undo = [this](ActionItemProposal p) { return gateway.removeProposalTask(std::move(p)); };
        c.reloadTasks = []() -> QCoro::Task<> { co_return; };
        c.clock = &clock;
        return c;
    }

    // Without a task, task_id is stored as a JSON null and no task row is added. With one, both
    // tables are filled, so that the proposal and the task it names agree from the start.
    void putProposal(const char *status, std::optional<QString> task)
    {
        Row row{{"id", proposalId.toLower().toStdString()},
                {"user_id", lowerUser.toStdString()},
                {"entry_id", noteId.toStdString()},
                {"title", "Brief support on the new plans"},
                {"owner_is_user", true},
                {"status", status},
                {"task_id", task ? Row(task->toStdString()) : Row()},
                {"created_at", "2026-01-05T08:00:00Z"}};
        proposals.put(row);
        if (task)
            tasks.put(Row{{"id", task->toLower().toStdString()}, {"title", "Brief support on the new plans"}});
    }

    ProposalGateway gateway{service, notifications, &uuids};
    RowTableDouble proposals{backend, "action_item_proposals"};
    RowTableDouble tasks{backend, "journal_tasks"};
};

struct DecidedElsewhere
{
    const char *name;
    // The proposal as the page loads it.
    const char *shownStatus;
    std::optional<QString> shownTask;
    // What another device does before the page's click.
    std::function<void(RowTableDouble &proposals, RowTableDouble &tasks)> elsewhere;
    void (MacMeetingModel::*click)(const QString &);
    QString prefix;
    // What the backend and the page hold afterwards.
    const char *status;
    // Each case has to name a task, since the checks dereference this without testing for a value.
    std::optional<QString> task;
};

TEST_F(ProposalDecidedOnceTest, ADecisionMadeElsewhereIsNotMadeAgain)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // Stands for an approval on another device: the task's row goes in first, so the proposal
    // doesn't name a row that isn't there yet.
    const auto approveElsewhere = [](RowTableDouble &p, RowTableDouble &t) {
        t.put(Row{{"id", otherTask.toLower().toStdString()}, {"title", "Brief support on the new plans"}});
        p.changeElsewhere(proposalId, {{"status", "approved"}, {"task_id", otherTask.toStdString()}});
    };
    const QList<DecidedElsewhere> cases{
        {"approved elsewhere, then approved here", "pending", std::nullopt, approveElsewhere,
         &MacMeetingModel::approveProposal, u"Couldn't approve: "_s, "approved", otherTask},
        {"approved elsewhere, then dismissed here", "pending", std::nullopt, approveElsewhere,
         &MacMeetingModel::dismissProposal, u"Couldn't dismiss: "_s, "approved", otherTask},
        {"undone and approved again elsewhere, then undone here", "approved", firstTask,
         [](RowTableDouble &p, RowTableDouble &t) {
             // The page still holds firstTask while the backend has moved on to otherTask. The
             // status reads "approved" on both sides, so only the task id tells that something
             // changed.
             t.deleteElsewhere(firstTask);
             t.put(Row{{"id", otherTask.toLower().toStdString()}, {"title", "Brief support on the new plans"}});
             p.changeElsewhere(proposalId, {{"status", "approved"}, {"task_id", otherTask.toStdString()}});
         },
         &MacMeetingModel::undoProposal, u"Couldn't remove: "_s, "approved", otherTask},
    };
    for (const DecidedElsewhere &c : cases) {
        SCOPED_TRACE(c.name);
        proposals.rows.clear();
        tasks.rows.clear();
        putProposal(c.shownStatus, c.shownTask);
        MacMeetingModel model(collaborators());
        // Loading ends before the other device acts, which leaves the model with the outdated
        // status and task that its click works from.
        runTask(model.load(QUuid::fromString(noteId)));
        if (model.proposals().size() != 1) {
            ADD_FAILURE() << "the page did not load the proposal";
            continue;
        }

        c.elsewhere(proposals, tasks);
        (model.*c.click)(proposalId);
        // The proposal leaves reviewing() once its decision has ended; the rows and the error text
        // are checked only after that.
        EXPECT_TRUE(waitUntil([&] { return model.reviewing().isEmpty(); }, 5000));

        // Two rows would mean that a second approval made its own task; none, that a dismiss or an
        // undo took the other device's task along.
        EXPECT_EQ(tasks.rows.size(), 1u) << "one task, the other device's";
        EXPECT_TRUE(tasks.row(*c.task));
        const Row *stored = proposals.row(proposalId);
        // The pointer is tested first, as a missing row gives null. task_id is compared as stored
        // text, so case counts here; the model's taskId below is a QUuid, where it doesn't.
        EXPECT_TRUE(stored && (*stored)["status"] == c.status && (*stored)["task_id"] == c.task->toStdString())
            << (stored ? stored->dump() : std::string("no row"));
        // The page shows it as it is decided now, and says why its click did nothing.
        if (model.proposals().size() != 1) {
            ADD_FAILURE() << "the page lost the proposal";
            continue;
        }
        EXPECT_EQ(toString(model.proposals()[0].status), QString::fromLatin1(c.status));
        EXPECT_EQ(model.proposals()[0].taskId, QUuid::fromString(*c.task));
        EXPECT_EQ(model.reviewErrorText(), c.prefix + ProposalGateway::decidedElsewhereText());
    }
}

// Every approved proposal still names a task the backend holds.
::testing::AssertionResult noApprovedProposalWithoutItsTask(const RowTableDouble &proposals, const RowTableDouble &tasks)
{
    for (const auto &[id, row] : proposals.rows) {
        if (row.value("status", std::string()) != "approved")
            continue;
        // A null and an absent task_id both come out as JSON null, which is_string() turns away
        // before get() could throw on it.
        const Row task = row.value("task_id", Row());
        if (!task.is_string() || !tasks.row(QString::fromStdString(task.get<std::string>())))
            return ::testing::AssertionFailure() << "approved without its task: " << row.dump();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ProposalDecidedOnceTest, AnUndoEndsWithTheProposalAndItsTaskAsOne)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    struct Undo
    {
        const char *name;
        bool deleteFails;
        // What the backend holds afterwards, and what the page says.
        const char *status;
        bool taskKept;
        QString said;
    };
    // Either both halves change or neither does: dismissed with no task row and a null task_id, or
    // approved with firstTask still there and still named.
    const QList<Undo> cases{
        {"the undo goes through", false, "dismissed", false, QString()},
        {"the task's delete is refused", true, "approved", true,
         u"Couldn't remove: The server had a problem. Try again in a moment."_s},
    };
    for (const Undo &c : cases) {
        SCOPED_TRACE(c.name);
        proposals.rows.clear();
        tasks.rows.clear();
        putProposal("approved", firstTask);
        MacMeetingModel model(collaborators());
        runTask(model.load(QUuid::fromString(noteId)));
        ASSERT_EQ(model.proposals().size(), 1);

        // Set after loading and cleared once the wait is over, before a failing ASSERT below could
        // leave the test with deletes still refused.
        tasks.failDeletes = c.deleteFails;
        model.undoProposal(proposalId);
        EXPECT_TRUE(waitUntil([&] { return model.reviewing().isEmpty(); }, 5000));
        tasks.failDeletes = false;

        EXPECT_TRUE(noApprovedProposalWithoutItsTask(proposals, tasks));
        const Row *stored = proposals.row(proposalId);
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)["status"], c.status) << stored->dump();
        EXPECT_EQ(bool(tasks.row(firstTask)), c.taskKept);
        if (c.taskKept)
            EXPECT_EQ((*stored)["task_id"], firstTask.toStdString()) << stored->dump();
        else
            EXPECT_TRUE((*stored)["task_id"].is_null()) << stored->dump();
        EXPECT_EQ(model.reviewErrorText(), c.said) << "nobody else decided";
    }
}

} // namespace
} // namespace quorvel::test
