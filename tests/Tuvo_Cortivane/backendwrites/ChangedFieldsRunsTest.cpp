/*
 * Runs gateway writes against rows that another device has changed, and checks that the requests
 * leave out the other device's columns, that the row still changes and that the other change
 * survives. A static table describes each case as a stored row, an outside change, an optional
 * preparation and a write. One test loops over the table with a single signed-in fixture, so
 * recorded requests, rows and the inbox have to be reset from case to case. The list of site names
 * is read from the same table, so a site is listed exactly when the loop has a case for it.
 */
#include "ChangedFieldsRuns.h"
#include "EventWait.h"
#include "RowTableDouble.h"
#include "SignedInGatewayFixture.h"

#include "account/ConnectorTokenGateway.h"
#include "account/OAuthSignIn.h"
#include "account/ProfileGateway.h"
#include "ai/TranscriptionTestService.h"
#include "assistant/HandoffBriefService.h"
#include "assistant/HandoffBriefStore.h"
#include "boards/BoardService.h"
#include "gateway/SharedSessionSync.h"
#include "inbox/NotificationsService.h"
#include "meetings/CalendarGateway.h"
#include "notes/NoteRowGateway.h"
#include "planning/AgentConversationGateway.h"
#include "planning/FocusGateway.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "tasks/ProposalGateway.h"
#include "tasks/TaskGateway.h"
#include "tasks/TodoGateway.h"
#include "teams/SupabaseTeamDataStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QString rowId = u"6a1f0c2e-0000-4000-8000-00000000c0de"_s;
const QString otherId = u"6a1f0c2e-0000-4000-8000-00000000beef"_s;
// The same id for the methods that take a QUuid, while others take the text. It is built from
// rowId, so it has to stay below it: globals in one source file are initialised in order.
const QUuid row = QUuid::fromString(rowId);

// The services whose writes the runs drive, over one signed-in backend double.
class ChangedFieldsRunsTest : public SignedInGatewayTest
{
public:
    using SignedInGatewayTest::upperId;
    // Creates the double for a table on first use and returns the same one afterwards, so the
    // cases on journal_tasks share one. Prepare steps also call it, to have a second table in
    // place before the write reaches it.
    RowTableDouble &table(const QByteArray &name)
    {
        // A reference to the map's slot, empty on first use, so the assignment below fills the map
        // itself.
        std::unique_ptr<RowTableDouble> &kept = tables[name.toStdString()];
        if (!kept)
            kept = std::make_unique<RowTableDouble>(backend, name);
        return *kept;
    }

    std::map<std::string, std::unique_ptr<RowTableDouble>> tables;
    SequentialUuidSource uuids;
    ConnectorTokenGateway tokens{service};
    CalendarGateway calendar{service, [](const QUrl &) {}};
    // Takes calendar, so it has to be declared after it: members are initialised in declaration
    // order. The same holds for proposals, which takes the address of uuids.
    OAuthSignIn oauth{service, calendar, [](const QUrl &) {}};
    ProfileGateway profiles{service};
    TranscriptionTestService transcription{service};
    SupabaseHandoffBriefBackend handoff{service.client(), clock};
    SupabaseHandoffBriefStore handoffStore{service, clock};
    BoardService boards{service};
    SharedSessionSync sessionSync{service};
    // Stays null until the markRead case builds it in its prepare step, because its row has to be
    // in the table first.
    std::unique_ptr<NotificationsService> inbox;
    NoteRowGateway notes{service};
    AgentConversationGateway conversations{service};
    FocusGateway focus{service};
    CollaborationService collaboration{service};
    ProposalGateway proposals{service, notifications, &uuids};
    TaskGateway taskGateway{service};
    TodoGateway todos{service};
    SupabaseTeamDataStore team{service};
};

// As the app showed it: pending, or approved once it has a task.
ActionItemProposal proposal(std::optional<QUuid> task = std::nullopt)
{
    ActionItemProposal p;
    p.id = row;
    p.title = u"Brief support on the new plans"_s;
    p.taskId = task;
    // The task and the status change together: proposal() has no task and keeps the default
    // status, while proposal(otherId) is approved, like the stored row of the removeProposalTask
    // case.
    if (task)
        p.status = ActionItemProposalStatus::approved;
    return p;
}

// One write whose row says it sends only the columns the user changed.
struct ChangedFieldsRun
{
    const char *site;
    QByteArray table;
    Json stored;  // the row as the app read it ("id" is rowId)
    // May name only columns that the write does not send itself, since each key here is checked to
    // be missing from the request. The updateTask case sends a title, so its outside change is to
    // the description.
    Json elsewhere;  // what another device changes in it before the app's write
    // May be empty. It runs when the stored row is in the table but the outside change is not yet
    // made, so whatever it loads is the old row.
    std::function<void(ChangedFieldsRunsTest &)> prepare;
    std::function<QCoro::Task<>(ChangedFieldsRunsTest &)> write;
    // Set for a write that reads the row itself before writing. The outside change then lands
    // between that read and the write, rather than before the write starts, where the write's own
    // read would already see it.
    bool elsewhereAfterTheWritesOwnRead = false;
};

// Lets a write that returns a value fit the write field, which wants a task without one. The task
// is taken by value so that the coroutine owns it while waiting, and an exception from it still
// reaches the caller.
template<typename T>
QCoro::Task<> dropResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// The table is built on the first call and lives until the program ends, so references to its
// entries stay valid. The functions in it capture nothing and get the fixture as an argument,
// which lets the table be read where no fixture exists.
const QList<ChangedFieldsRun> &runs()
{
    using T = ChangedFieldsRunsTest;
    // The starting row shared by the task cases. It holds both title and description so that a
    // case can have the other device change whichever one its write leaves alone.
    const Json task{{"title", "Water the beds"}, {"description", "Before nine"}, {"completed", false}};
    static const QList<ChangedFieldsRun> table{
        {"QuorvelCore/account/ConnectorTokenGateway.cpp ConnectorTokenGateway::revokeMCPToken update", "mcp_tokens",
         {{"name", "Laptop"}, {"revoked_at", nullptr}}, {{"name", "Work laptop"}}, {},
         [](T &t) { return t.tokens.revokeMCPToken(row); }},
        {"QuorvelCore/account/OAuthSignIn.cpp OAuthSignIn::adoptAppleProvidedName update", "profiles",
         {{"full_name", ""}, {"username", nullptr}}, {{"username", "ada"}}, {},
         [](T &t) { return t.oauth.adoptAppleProvidedName(u"Ada Lovelace"_s); }, true},
        {"QuorvelCore/account/ProfileGateway.cpp ProfileGateway::updateOwnRow update", "profiles",
         {{"primary_recording_language", "en"}, {"username", nullptr}}, {{"username", "ada"}}, {},
         [](T &t) { return t.profiles.savePrimaryRecordingLanguage(u"fr"_s); }},
        {"QuorvelCore/ai/TranscriptionTestService.cpp TranscriptionTestService::update update", "transcription_test_settings",
         {{"dictation_model", "current"}, {"voice_note_model", "current"}}, {{"dictation_model", "soniox"}}, {},
         [](T &t) {
             // Carries the dictation model as the app last read it, "current", though the other
             // device has set "soniox" by then. The write is told that the voice note input
             // changed, so sending the whole settings value would put the old dictation model
             // back.
             const TranscriptionTestSettings wanted{QUuid::fromString(QString::fromLatin1(T::upperId)), TranscriptionTestModel::current,
                                                    TranscriptionTestModel::soniox};
             return dropResult(t.transcription.update(wanted, TranscriptionTestService::Input::voiceNote));
         }},
        {"QuorvelCore/assistant/HandoffBriefService.cpp SupabaseHandoffBriefBackend::clearBrief update", "journal_entries",
         {{"title", "Mine"}, {"handoff_brief", "Old brief"}}, {{"title", "Theirs"}}, {},
         [](T &t) { return t.handoff.clearBrief(rowId); }},
        {"QuorvelCore/assistant/HandoffBriefStore.cpp SupabaseHandoffBriefStore::saveHandoffBrief update", "journal_entries",
         {{"title", "Mine"}, {"handoff_brief", "Old brief"}}, {{"title", "Theirs"}}, {},
         [](T &t) { return t.handoffStore.saveHandoffBrief(u"New brief"_s, row); }},
        {"QuorvelCore/boards/BoardService.cpp BoardService::assignEntryProject update", "journal_entries",
         {{"title", "Mine"}, {"project_id", nullptr}}, {{"title", "Theirs"}}, {},
         [](T &t) { return t.boards.assignEntryProject(rowId, otherId); }},
        {"QuorvelCore/gateway/SharedSessionSync.cpp SharedSessionSync::revokeUnusedShareToken update", "mcp_tokens",
         {{"name", "Share"}, {"revoked_at", nullptr},
          {"token_hash", QCryptographicHash::hash("share-token-1", QCryptographicHash::Sha256).toHex().toStdString()}},
         {{"name", "Share from the phone"}},
         [](T &t) { t.shared.setString(QString::fromUtf16(SharedSessionSync::shareTokenKey), u"share-token-1"_s); },
         [](T &t) { return t.sessionSync.revokeUnusedShareToken(); }},
        {"QuorvelCore/inbox/NotificationsService.cpp NotificationsService::markRead update", "notifications",
         {{"recipient_id", T::upperId.toStdString()}, {"type", "entry_shared"}, {"title", "Shared with you"}, {"read_at", nullptr},
          {"created_at", "2025-03-01T09:30:00.123Z"}},
         {{"title", "Shared with you again"}},
         [](T &t) {
             t.inbox = std::make_unique<NotificationsService>(NotificationsService::Collaborators{t.service, {}});
             // The service must hold the row before the other device renames it, so that markRead
             // starts from the outdated copy.
             EXPECT_TRUE(waitUntil([&] { return t.inbox->items().size() == 1; }));
         },
         [](T &t) { return t.inbox->markRead(row); }},
        {"QuorvelCore/notes/NoteRowGateway.cpp NoteRowGateway::updateEntry update", "journal_entries",
         {{"title", "Mine"}, {"handoff_brief", "Old brief"}}, {{"handoff_brief", "Their brief"}}, {},
         [](T &t) { return t.notes.updateEntry(row, Json{{"title", "Mine, renamed"}}); }},
        {"QuorvelCore/planning/AgentConversationGateway.cpp AgentConversationGateway::completeAgentConversation update",
         "agent_conversations", {{"title", "Morning call"}, {"message_count", 0}}, {{"title", "Morning call, renamed"}}, {},
         [](T &t) { return t.conversations.completeAgentConversation(row, 60, 4); }},
        {"QuorvelCore/planning/FocusGateway.cpp FocusGateway::completeFocusSession update", "focus_sessions",
         {{"intention", "Write"}, {"completed", false}}, {{"intention", "Write the plan"}}, {},
         [](T &t) { return t.focus.completeFocusSession(row, 25); }},
        {"QuorvelCore/sharing/CollaborationConnections.cpp CollaborationService::acceptInvitation update", "collaborator_connections",
         {{"status", "pending"}, {"nickname", nullptr}}, {{"nickname", "Bob"}}, {},
         [](T &t) { return t.collaboration.acceptInvitation(row); }},
        {"QuorvelCore/sharing/CollaborationConnections.cpp CollaborationService::declineInvitation update", "collaborator_connections",
         {{"status", "pending"}, {"nickname", nullptr}}, {{"nickname", "Bob"}}, {},
         [](T &t) { return t.collaboration.declineInvitation(row); }},
        {"QuorvelCore/sharing/CollaborationConnections.cpp CollaborationService::updateUsername update", "profiles",
         {{"username", nullptr}, {"full_name", "Ada"}}, {{"full_name", "Ada Lovelace"}}, {},
         [](T &t) { return t.collaboration.updateUsername(u"ada"_s); }},
        {"QuorvelCore/sharing/CollaborationService.cpp CollaborationService::revokeTaskInvite update", "app_invites",
         {{"status", "pending"}, {"email", "bob@example.com"}}, {{"email", "bob@example.org"}}, {},
         [](T &t) { return t.collaboration.revokeTaskInvite(row); }},
        {"QuorvelCore/sharing/CollaborationService.cpp CollaborationService::updateTaskRow update", "journal_tasks", task,
         {{"title", "Water the raised beds"}}, {}, [](T &t) { return t.collaboration.assignTask(row, QUuid::fromString(otherId)); }},
        {"QuorvelCore/tasks/ProposalGateway.cpp ProposalGateway::approveProposal update", "action_item_proposals",
         {{"title", "Brief support on the new plans"}, {"status", "pending"}}, {{"title", "Brief support on the plans"}},
         [](T &t) { t.table("journal_tasks"); },
         [](T &t) { return dropResult(t.proposals.approveProposal(proposal(), u"medium"_s, {}, {}, {})); }},
        {"QuorvelCore/tasks/ProposalGateway.cpp ProposalGateway::dismissProposal update", "action_item_proposals",
         {{"title", "Brief support on the new plans"}, {"status", "pending"}}, {{"title", "Brief support on the plans"}}, {},
         [](T &t) { return t.proposals.dismissProposal(proposal()); }},
        {"QuorvelCore/tasks/ProposalGateway.cpp ProposalGateway::removeProposalTask update", "action_item_proposals",
         {{"title", "Brief support on the new plans"}, {"status", "approved"}, {"task_id", otherId.toStdString()}},
         {{"title", "Brief support on the plans"}},
         [](T &t) { t.table("journal_tasks").put(Json{{"id", otherId.toStdString()}, {"title", "Brief support"}}); },
         [](T &t) { return t.proposals.removeProposalTask(proposal(QUuid::fromString(otherId))); }},
        {"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::setTaskCompleted update", "journal_tasks", task,
         {{"title", "Water the raised beds"}}, {}, [](T &t) { return t.taskGateway.setTaskCompleted(row, true); }},
        {"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::setTaskOnTodoList update", "journal_tasks", task,
         {{"title", "Water the raised beds"}}, {}, [](T &t) { return t.taskGateway.setTaskOnTodoList(row, true); }},
        {"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::setTaskQuadrant update", "journal_tasks", task,
         {{"title", "Water the raised beds"}}, {}, [](T &t) { return t.taskGateway.setTaskQuadrant(row, EisenhowerQuadrant::q2); }},
        {"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::setTaskSchedule update", "journal_tasks", task,
         {{"title", "Water the raised beds"}}, {},
         [](T &t) { return t.taskGateway.setTaskSchedule(row, QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), 2.5); }},
        {"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::updateTask update", "journal_tasks", task,
         {{"description", "Before nine, both beds"}}, {},
         [](T &t) { return t.taskGateway.updateTask(row, u"Water the beds today"_s, {}, {}, {}, {}); }},
        {"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::updateTaskCompletion update", "journal_tasks", task,
         {{"title", "Water the raised beds"}}, {}, [](T &t) { return t.taskGateway.updateTaskCompletion(row, true); }},
        {"QuorvelCore/tasks/TodoGateway.cpp TodoGateway::setTodoCompleted update", "todos",
         {{"title", "Call the plumber"}, {"completed", false}}, {{"title", "Call the plumber at ten"}}, {},
         [](T &t) { return t.todos.setTodoCompleted(row, true); }},
        {"QuorvelCore/teams/SupabaseTeamDataStore.cpp SupabaseTeamDataStore::revokeInvite update", "app_invites",
         {{"status", "pending"}, {"email", "bob@example.com"}}, {{"email", "bob@example.org"}}, {},
         [](T &t) { return t.team.revokeInvite(row); }},
    };
    return table;
}

// Each write over a row another device changed after the app read it: the write sends none of the other
// device's columns, it takes effect, and the other device's change survives it.
TEST_F(ChangedFieldsRunsTest, EveryWriteOfTheChangedColumnsKeepsWhatAnotherDeviceChangedMeanwhile)
{
    signIn();
    for (const ChangedFieldsRun &run : runs()) {
        SCOPED_TRACE(run.site);
        // Several cases write to the same table, so without this the requests of an earlier case
        // would be counted as this one's.
        backend.clearRequests();
        RowTableDouble &rows = table(run.table);
        // The double outlives the case, and its rows would too.
        rows.rows.clear();
        Json stored = run.stored;
        const bool profile = run.table == "profiles";
        // A profile is keyed by the signed-in user's id, so the profile cases can't use the fixed
        // row id.
        stored["id"] = profile ? std::string(lowerId.constData()) : rowId.toStdString();
        stored["user_id"] = lowerId.toStdString();
        stored["updated_at"] = "2026-01-05T09:00:00.000001+00:00";
        rows.put(profile ? profileRow(stored) : stored);
        const QString id = QString::fromStdString(stored["id"].get<std::string>());
        // Calling an empty std::function would throw, and many cases have nothing to prepare.
        if (run.prepare)
            run.prepare(*this);
        if (run.elsewhereAfterTheWritesOwnRead)
            rows.afterNextRead = [&rows, id, &run] { rows.changeElsewhere(id, run.elsewhere); };
        else
            rows.changeElsewhere(id, run.elsewhere);
        // A copy, to compare with the row after the write. Where the outside change has already
        // been made it is part of this copy, so it does not count as a difference later.
        const Json before = *rows.row(id);
        // Kept for the failure message below. An exception does not fail the case by itself.
        std::string thrown;
        try {
            runTask(run.write(*this));
        } catch (const std::exception &failure) {
            // What follows the write (a list read again) may meet a route the double does not serve: the row
            // below tells whether the write itself went through.
            thrown = failure.what();
        }
        // Handles events still pending after the task ended, before the requests are counted.
        QCoreApplication::processEvents();
        const QByteArray path = "/rest/v1/" + run.table;
        // A write may go out as a PATCH or as a POST, so both are gathered. Requests to other
        // tables, such as journal_tasks when a proposal is approved, are not looked at.
        QList<RecordedRequest> writes = backend.requestsTo("PATCH", path);
        writes.append(backend.requestsTo("POST", path));
        // With no writes the loop below would check nothing and pass. Being an ASSERT, it also
        // ends the test, so the remaining cases do not run.
        ASSERT_FALSE(writes.isEmpty()) << "nothing was written to " << path.constData();
        for (const RecordedRequest &write : std::as_const(writes))
            for (auto column = run.elsewhere.begin(); column != run.elsewhere.end(); ++column)
                EXPECT_FALSE(write.json().contains(column.key())) << "the write sends " << column.key() << ": " << write.json().dump();
        const Json &after = *rows.row(id);
        for (auto column = run.elsewhere.begin(); column != run.elsewhere.end(); ++column)
            EXPECT_EQ(after[column.key()], column.value()) << "the other device's " << column.key() << " is lost";
        // Guards against a write that keeps the other change simply because it did nothing.
        EXPECT_NE(after, before) << "the write changed nothing" << (thrown.empty() ? std::string() : "; it threw: " + thrown);
        // Ends the service before the next pass clears the requests and rows. It has no effect in
        // the cases that built none.
        inbox.reset();
    }
}

} // namespace

// Reads just the names, in table order, and runs none of the writes.
QStringList changedFieldsRunSites()
{
    QStringList sites;
    for (const ChangedFieldsRun &run : runs())
        sites.append(QString::fromUtf8(run.site));
    return sites;
}

} // namespace quorvel::test
