/*
 * Drives CollaborationService against a scripted backend and checks three things: the requests it
 * sends, the lists and errors it leaves behind, and the lines it logs. A typical test signs in,
 * scripts replies per method and path, runs a service task to its end, then reads the recorded
 * requests and the captured log. The fixture owns the service under test, and its base supplies
 * the backend, clock, account service and notifications. Near the end, PeopleBackend swaps fixed
 * replies for handlers over shared rows, so two accounts can act on the same data in turn.
 * Scripting has to come before the call that needs the reply, and clearing the request record
 * comes just before the calls to be counted.
 */
#include "sharing/CollaborationService.h"

#include "EventWait.h"
#include "SignedInGatewayFixture.h"
#include "TaskRunner.h"

#include "support/BackendDates.h"

#include <QtCore/QUrl>
#include <QtTest/QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

// Recorded requests keep path and query apart, so this constant carries no filter and is compared
// with the path alone.
const QByteArray connectionsPath = "/rest/v1/collaborator_connections";
// Ends in a slash because the tests append the bare procedure name to it.
const QByteArray rpc = "/rest/v1/rpc/";
// Parsed from lower-case text, yet the client writes ids in upper case, so expected bodies and
// filters below spell this one ...BB. QUuid compares by value, so the case of the source text does
// not matter here.
const QUuid bob = QUuid::fromString(u"22222222-0000-4000-8000-0000000000bb");
// Mostly a connection row's id, but also reused where any valid id will do: as the project in
// shareProject and as the context id of an email invite.
const QUuid request = QUuid::fromString(u"99999999-0000-4000-8000-0000000000e1");

// Decodes the raw query so that expectations can be written as plain text, whatever characters the
// client chose to percent-encode.
QString queryOf(const RecordedRequest &recorded)
{
    return QUrl::fromPercentEncoding(recorded.rawQuery);
}

Row collaboratorRow(const char *connection, const char *person, const char *name)
{
    // The nullable columns are present with null rather than left out, so decoding a collaborator
    // from this row also covers null email, username and avatar.
    return {{"connection_id", connection}, {"collaborator_id", person}, {"email", nullptr},
            {"full_name", name},           {"username", nullptr},       {"avatar_url", nullptr},
            {"connected_at", "2026-02-01T08:00:00Z"}};
}

// A request as its recipient sees it: the other person is under requester_id. sentRow is the
// mirror image with recipient_id and sent_at, so the two row shapes cannot stand in for each
// other.
Row receivedRow(const char *id, const char *requester, const char *name)
{
    return {{"invitation_id", id}, {"requester_id", requester}, {"full_name", name},
            {"requested_at", "2026-03-01T08:00:00Z"}};
}

Row sentRow(const char *id, const char *recipient, const char *name)
{
    return {{"invitation_id", id}, {"recipient_id", recipient}, {"full_name", name}, {"sent_at", "2026-03-01T08:00:00Z"}};
}

// Only the project and its owner vary. The owner's name and the can_edit permission are fixed, so
// a test that needs another permission cannot get it from this row.
Row sharedProjectRow(const char *project, const char *owner)
{
    return {{"project_id", project},    {"project_name", "Garden"},           {"project_color", "#34C759"},
            {"project_emoji", "🌱"},    {"owner_id", owner},                  {"owner_name", "Ada"},
            {"shared_at", "2026-03-02T08:00:00Z"}, {"permissions", "can_edit"}};
}

// Joins the service under test to the signed-in gateway of the base class. As a derived member,
// the service is built after the base's objects and destroyed before them, so the references it is
// given stay valid for its whole life.
class CollaborationConnectionsTest : public SignedInGatewayTest
{
protected:
    CollaborationConnectionsTest()
        : collaboration(service, notifications)
    {
        // The 640 ms are deliberate input: accepting an invitation must write accepted_at as
        // 2026-03-04T09:15:27Z, so the fraction is dropped and not rounded up to 28.
        clock.advanceTo(QDateTime(QDate(2026, 3, 4), QTime(9, 15, 27, 640), Qt::UTC));
    }

    // Every list procedure answers an empty list unless a test scripts it.
    void listsAnswerEmpty()
    {
        // Successful changes are followed by list reloads, so these replies have to be in place
        // before a change is run, even in tests that care only about the change.
        for (const char *procedure : {"get_collaborators", "get_pending_invitations", "get_sent_invitations",
                                      "get_shared_entries_for_user", "get_shared_projects_for_user"})
            backend.on("POST", rpc + procedure, ScriptedReply::json(200, Row::array()));
    }

    QList<QByteArray> pathsAsked() const
    {
        // Joins method and path, for example "POST /rest/v1/rpc/get_collaborators", in the order
        // the requests were recorded, so one list comparison checks both what was asked and in
        // which order.
        QList<QByteArray> paths;
        for (const RecordedRequest &recorded : backend.requests())
            paths.append(recorded.method + ' ' + recorded.path);
        return paths;
    }

    // Uses the base's account service and notifications, which lets tests steer it by publishing
    // sign-in and sign-out on the former and observing the latter.
    CollaborationService collaboration;
};

TEST_F(CollaborationConnectionsTest, eachConnectionChangeSendsItsRowThenReloadsItsLists)
{
    signIn();
    listsAnswerEmpty();
    // An insert counts as successful on an empty array, whereas the PATCH reply below has to name
    // a row, because accepting treats an empty result as a failure.
    backend.on("POST", connectionsPath, ScriptedReply::json(201, Row::array()));
    // The request row comes back changed; removals of rows already gone still succeed.
    backend.on("PATCH", connectionsPath, ScriptedReply::json(200, Row::array({{{"id", "99999999-0000-4000-8000-0000000000e1"}}})));
    backend.on("DELETE", connectionsPath, ScriptedReply::json(200, Row::array()));
    const struct
    {
        const char *name;
        // Holds a function rather than a task: a QCoro task starts running as soon as it is
        // created, so building it in the table would send its request before the record is cleared
        // and the log captured.
        std::function<QCoro::Task<>()> run;
        QByteArray method;
        // Both are compared as exact text. The body is checked as raw bytes, so key order, spacing
        // and upper-case ids are part of the expectation, and an empty string means no body was
        // sent.
        QString query, body;
        // The reloads expected after the change, in order. Accepting touches two lists, since the
        // request leaves the pending ones and its sender becomes a collaborator; the other changes
        // touch one.
        QList<QByteArray> reloads;
        QString startLine, successLine;
    } cases[] = {
        {"send", [&] { return collaboration.sendInvitation(bob); }, "POST", u""_s,
         uR"({"requester_id":"2B5A1C9E-0000-4000-8000-0000000000AB","recipient_id":"22222222-0000-4000-8000-0000000000BB","status":"pending"})"_s,
         {"POST /rest/v1/rpc/get_sent_invitations"},
         u"📤 [CollaborationService] Sending invitation to: 22222222-0000-4000-8000-0000000000BB"_s,
         u"✅ [CollaborationService] Invitation sent successfully"_s},
        {"accept", [&] { return collaboration.acceptInvitation(request); }, "PATCH",
         u"id=eq.99999999-0000-4000-8000-0000000000E1"_s, uR"({"status":"accepted","accepted_at":"2026-03-04T09:15:27Z"})"_s,
         {"POST /rest/v1/rpc/get_collaborators", "POST /rest/v1/rpc/get_pending_invitations"},
         u"✅ [CollaborationService] Accepting invitation: 99999999-0000-4000-8000-0000000000E1"_s,
         u"✅ [CollaborationService] Invitation accepted"_s},
        {"decline", [&] { return collaboration.declineInvitation(request); }, "PATCH",
         u"id=eq.99999999-0000-4000-8000-0000000000E1"_s, uR"({"status":"declined"})"_s,
         {"POST /rest/v1/rpc/get_pending_invitations"},
         u"❌ [CollaborationService] Declining invitation: 99999999-0000-4000-8000-0000000000E1"_s,
         u"✅ [CollaborationService] Invitation declined"_s},
        {"remove", [&] { return collaboration.removeCollaborator(request); }, "DELETE",
         u"id=eq.99999999-0000-4000-8000-0000000000E1"_s, u""_s, {"POST /rest/v1/rpc/get_collaborators"},
         u"🗑️ [CollaborationService] Removing collaborator: 99999999-0000-4000-8000-0000000000E1"_s,
         u"✅ [CollaborationService] Collaborator removed"_s},
        {"cancel", [&] { return collaboration.cancelInvitation(request); }, "DELETE",
         u"id=eq.99999999-0000-4000-8000-0000000000E1"_s, u""_s, {"POST /rest/v1/rpc/get_sent_invitations"},
         u"🚫 [CollaborationService] Canceling invitation: 99999999-0000-4000-8000-0000000000E1"_s,
         u"✅ [CollaborationService] Invitation cancelled"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what earlier cases sent, so the first recorded request is this case's change. The
        // scripted replies stay in force, which is why they are set just once, before the loop.
        backend.clearRequests();
        LogCapture log;
        runTask(c.run());
        // One change plus its reloads: 3 requests for accept, 2 for the others. It is an ASSERT
        // because taking the first element below needs a list that is not empty.
        ASSERT_EQ(backend.requests().size(), 1 + c.reloads.size());
        const RecordedRequest &change = backend.requests().first();
        EXPECT_EQ(change.method, c.method);
        EXPECT_EQ(change.path, connectionsPath);
        EXPECT_EQ(queryOf(change), c.query);
        EXPECT_EQ(QString::fromUtf8(change.body), c.body);
        // Skips the change itself at index 0, leaving the reloads to compare.
        EXPECT_EQ(pathsAsked().mid(1), c.reloads) << "in this order, one after the other";
        EXPECT_TRUE(log.contains(c.startLine));
        EXPECT_TRUE(log.contains(c.successLine));
    }
}

TEST_F(CollaborationConnectionsTest, aRefusedChangeThrowsItsSentenceAndReloadsNothing)
{
    // Runs before signIn on purpose: the service has to refuse on its own, and the empty request
    // record below shows that nothing was sent.
    const std::optional<CollaborationError> signedOut = errorOf<CollaborationError>(collaboration.sendInvitation(bob));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->sentence(), u"You must be logged in to perform this action.");
    EXPECT_TRUE(backend.requests().isEmpty());

    signIn();
    listsAnswerEmpty();
    // The same refusal serves every verb, so differences in error kind and sentence between the
    // cases come from the service and not from the reply.
    const ScriptedReply refusal = ScriptedReply::json(409, {{"code", "23505"}, {"message", "duplicate key"}});
    for (const char *method : {"POST", "PATCH", "DELETE"})
        backend.on(method, connectionsPath, refusal);
    const struct
    {
        const char *name;
        std::function<QCoro::Task<>()> run;
        CollaborationErrorKind kind;
        // Only beginnings are compared, because the rest of the sentence and of the log line
        // depends on how the backend's refusal is worded.
        QString sentenceStart, failureLine;
    } cases[] = {
        {"send", [&] { return collaboration.sendInvitation(bob); }, CollaborationErrorKind::invitationFailed,
         u"Failed to send invitation: "_s, u"❌ [CollaborationService] Failed to send invitation: "_s},
        {"accept", [&] { return collaboration.acceptInvitation(request); }, CollaborationErrorKind::operationFailed,
         u"Operation failed: "_s, u"❌ [CollaborationService] Failed to accept invitation: "_s},
        {"decline", [&] { return collaboration.declineInvitation(request); }, CollaborationErrorKind::operationFailed,
         u"Operation failed: "_s, u"❌ [CollaborationService] Failed to decline invitation: "_s},
        {"remove", [&] { return collaboration.removeCollaborator(request); }, CollaborationErrorKind::operationFailed,
         u"Operation failed: "_s, u"❌ [CollaborationService] Failed to remove collaborator: "_s},
        {"cancel", [&] { return collaboration.cancelInvitation(request); }, CollaborationErrorKind::operationFailed,
         u"Operation failed: "_s, u"❌ [CollaborationService] Failed to cancel invitation: "_s},
        {"share a project", [&] { return collaboration.shareProject(request, bob, SharePermission::readOnly); },
         CollaborationErrorKind::sharingFailed, u"Failed to share entry: "_s,
         u"❌ [CollaborationService] Failed to share project: "_s},
    };
    // Sharing a project writes to its own table, so the refusals scripted for the connections path
    // do not reach it.
    backend.on("POST", "/rest/v1/shared_projects", refusal);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        LogCapture log;
        const std::optional<CollaborationError> failed = errorOf<CollaborationError>(c.run());
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->kind(), c.kind);
        EXPECT_TRUE(failed->sentence().startsWith(c.sentenceStart)) << failed->sentence().toStdString();
        EXPECT_TRUE(log.contains(c.failureLine));
        // The single request is the refused change. This differs from an accept that succeeds but
        // matches no row, which does reload its lists, as the next test shows.
        EXPECT_EQ(backend.requests().size(), 1) << "no reload after a failure";
    }
}

TEST_F(CollaborationConnectionsTest, acceptingARequestThatChangedNoRowFailsAndShowsTheListsAsTheyAre)
{
    signIn();
    // Bob's request first, then (once he withdrew it) none.
    backend.on("POST", rpc + "get_pending_invitations",
               ScriptedReply::json(200, Row::array({receivedRow("99999999-0000-4000-8000-0000000000e1",
                                                                "22222222-0000-4000-8000-0000000000bb", "Bob Stone")})));
    // Scripted second for get_pending_invitations, so it answers the second request: the load
    // below receives Bob's row, and the reload after the failed accept receives the empty list.
    listsAnswerEmpty();
    // Puts Bob's request on show first. Without it the list would be empty from the start, and the
    // final check could not tell whether the reload took the request away.
    runTask(collaboration.loadPendingInvitations());
    ASSERT_EQ(collaboration.pendingInvitations().size(), 1);

    // Bob withdrew the request: the update matches nothing.
    backend.on("PATCH", connectionsPath, ScriptedReply::json(200, Row::array()));
    backend.clearRequests();
    LogCapture log;
    // The backend answers 200 here, so the failure is read from the empty array of changed rows
    // and not from a status code.
    const std::optional<CollaborationError> gone = errorOf<CollaborationError>(collaboration.acceptInvitation(request));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->kind(), CollaborationErrorKind::operationFailed);
    // The kind is operationFailed, yet the sentence is the bare text without the "Operation
    // failed: " prefix that a refused request gets.
    EXPECT_EQ(gone->sentence(), u"This request is no longer there."_s);
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Failed to accept invitation: "_s));
    // Guards against logging success as soon as the 200 arrives, before the returned rows have
    // been looked at.
    EXPECT_FALSE(log.contains(u"Invitation accepted"_s));
    // The same two reloads as after a successful accept. They are needed despite the error,
    // because the lists on show are known to be out of date.
    EXPECT_EQ(pathsAsked(), (QList<QByteArray>{"PATCH /rest/v1/collaborator_connections",
                                               "POST /rest/v1/rpc/get_collaborators",
                                               "POST /rest/v1/rpc/get_pending_invitations"}));
    EXPECT_TRUE(collaboration.pendingInvitations().isEmpty()) << "the withdrawn request leaves the list";
}

TEST_F(CollaborationConnectionsTest, anEmailInviteLeavesOutWhatIsAbsentAndNeedsAllThreeReplyKeys)
{
    const QByteArray sendPath = "/functions/v1/send-app-invite";
    signIn();
    // The token has a recognisable text so that the log lines can be searched for it further down.
    const Row reply{{"invite_id", "aaaaaaaa-0000-4000-8000-000000000009"}, {"token", "t-secret"}, {"already_existed", false}};
    backend.on("POST", sendPath, ScriptedReply::json(200, reply));
    const struct
    {
        InviteContextType context;
        // An empty optional means the key is missing from the body altogether, not sent as null.
        // The connection case has neither context_id nor permissions, and the project case has
        // both.
        std::optional<QUuid> contextId;
        std::optional<SharePermission> permission;
        const char *body;
    } cases[] = {
        {InviteContextType::connection, std::nullopt, std::nullopt, R"({"email":"cy@example.com","context_type":"connection"})"},
        {InviteContextType::project, request, SharePermission::canComment,
         R"({"email":"cy@example.com","context_type":"project","context_id":"99999999-0000-4000-8000-0000000000E1","permissions":"can_comment"})"},
    };
    // One capture spans the whole test, so it also holds the failure line that is checked after
    // the loop over the missing keys.
    LogCapture log;
    for (const auto &c : cases) {
        backend.clearRequests();
        const SendInviteResponse sent = runTask(collaboration.inviteByEmail(u" CY@example.com\n"_s, c.context, c.contextId, c.permission));
        EXPECT_FALSE(sent.alreadyExisted);
        ASSERT_EQ(backend.requests().size(), 1);
        // Row keeps keys in insertion order, so the dumped text also pins the order in which the
        // client wrote them.
        EXPECT_EQ(backend.requests().first().json().dump(), c.body) << "no profile: no inviter name either";
    }
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] invite sent (alreadyExisted=false)"_s));
    // Neither the invite token nor the recipient's address may reach the log, so every captured
    // line is searched for both.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(u"t-secret"_s) || line.contains(u"example.com"_s)) << line.toStdString();

    for (const char *missing : {"invite_id", "token", "already_existed"}) {
        // A fresh copy per round, so exactly one key is missing each time and the earlier removals
        // do not add up.
        Row partial = reply;
        partial.erase(missing);
        backend.on("POST", sendPath, ScriptedReply::json(200, partial));
        const std::optional<CollaborationError> failed = errorOf<CollaborationError>(
            collaboration.inviteByEmail(u"cy@example.com"_s, InviteContextType::connection, std::nullopt, std::nullopt));
        ASSERT_TRUE(failed) << missing;
        // A reply with status 200 still counts as a failed invitation when one key is missing,
        // whichever of the three it is.
        EXPECT_EQ(failed->kind(), CollaborationErrorKind::invitationFailed) << missing;
    }
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] inviteByEmail failed: "_s));
}

// Needs no fixture, since the errors are plain values. The sharing sentence says "entry" for
// projects too, which is the prefix the refused shareProject case above expects.
TEST(CollaborationErrorText, eachKindReadsItsSentenceWithTheReasonAppended)
{
    const struct
    {
        CollaborationError error;
        QString sentence;
    } cases[] = {
        {CollaborationError::invitationFailed(u"gone"_s), u"Failed to send invitation: gone"_s},
        {CollaborationError::sharingFailed(u"gone"_s), u"Failed to share entry: gone"_s},
        {CollaborationError::assignmentFailed(u"gone"_s), u"Failed to assign task: gone"_s},
        {CollaborationError::operationFailed(u"gone"_s), u"Operation failed: gone"_s},
        {CollaborationError::notAuthenticated(), u"You must be logged in to perform this action."_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.sentence(), c.sentence);
        // Code that catches a plain std::exception gets the same sentence, encoded as UTF-8.
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.sentence);
    }
}

TEST_F(CollaborationConnectionsTest, searchSendsTheQueryAsTypedAndLogsOnlyItsLength)
{
    {
        // The capture lives in its own block, so the exact comparison of its lines covers these
        // two searches and nothing from the sign-in after it.
        LogCapture log;
        // The empty query is turned away before the check for a signed-in user. That is why only
        // the second search leaves a "Not authenticated" line.
        EXPECT_TRUE(runTask(collaboration.searchUsers(u""_s)).isEmpty());
        EXPECT_TRUE(runTask(collaboration.searchUsers(u"bob"_s)).isEmpty());
        EXPECT_TRUE(backend.requests().isEmpty());
        EXPECT_EQ(log.lines(), QStringList{u"⚠️ [CollaborationService] Not authenticated"_s}) << "the empty query logs nothing";
    }
    signIn();
    LogCapture log;
    backend.on("POST", rpc + "search_users",
               ScriptedReply::json(200, Row::array({{{"user_id", "22222222-0000-4000-8000-0000000000bb"},
                                                     {"email", "bob@example.com"},
                                                     {"full_name", "Bob Stone"},
                                                     {"username", "bobs"},
                                                     {"avatar_url", nullptr}}})));
    // The leading space and the capitals reach the backend unchanged, as the body check below
    // shows.
    const QList<UserSearchResult> found = runTask(collaboration.searchUsers(u" Bob@Example.com"_s));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().id, bob);
    // The row has both an email and a username; the username wins and is shown with an @ in front.
    EXPECT_EQ(found.first().subtitle(), u"@bobs"_s);
    EXPECT_EQ(backend.requests().first().json().dump(), R"({"search_query":" Bob@Example.com"})");
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] Found 1 users"_s));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(u"Bob@"_s, Qt::CaseInsensitive)) << line.toStdString();

    backend.on("POST", rpc + "search_users", ScriptedReply::json(500, {{"message", "boom"}}));
    // A failed search gives an empty list instead of throwing, so only the log line tells it apart
    // from a search that found nobody.
    EXPECT_TRUE(runTask(collaboration.searchUsers(u"bo"_s)).isEmpty());
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Search failed: "_s));
}

TEST_F(CollaborationConnectionsTest, listLoadsReplaceTheirListOnlyOnSuccess)
{
    signIn();
    const struct
    {
        const char *procedure;
        std::function<QCoro::Task<>()> load;
        // Read through a function because the list changes between the two loads; a stored number
        // would be out of date.
        std::function<qsizetype()> size;
        // The number of rows must match the count written into the success line, for example two
        // rows for "Loaded 2 pending invitations".
        Row rows;
        QString start, success, failure;
    } cases[] = {
        {"get_pending_invitations", [&] { return collaboration.loadPendingInvitations(); },
         [&] { return collaboration.pendingInvitations().size(); },
         Row::array({receivedRow("99999999-0000-4000-8000-0000000000e1", "22222222-0000-4000-8000-0000000000bb", "Bob"),
                     receivedRow("99999999-0000-4000-8000-0000000000e2", "33333333-0000-4000-8000-0000000000cc", "Cy")}),
         u"📥 [CollaborationService] Loading pending invitations..."_s,
         u"✅ [CollaborationService] Loaded 2 pending invitations"_s,
         u"❌ [CollaborationService] Failed to load pending invitations: "_s},
        {"get_sent_invitations", [&] { return collaboration.loadSentInvitations(); },
         [&] { return collaboration.sentInvitations().size(); },
         Row::array({sentRow("99999999-0000-4000-8000-0000000000f1", "22222222-0000-4000-8000-0000000000bb", "Bob")}),
         u"📥 [CollaborationService] Loading sent invitations..."_s,
         u"✅ [CollaborationService] Loaded 1 sent invitations"_s,
         u"❌ [CollaborationService] Failed to load sent invitations: "_s},
        {"get_shared_projects_for_user", [&] { return collaboration.loadSharedProjects(); },
         [&] { return collaboration.sharedProjectsWithMe().size(); },
         Row::array({sharedProjectRow("44444444-0000-4000-8000-000000000044", "33333333-0000-4000-8000-0000000000cc")}),
         u"📥 [CollaborationService] Loading shared projects..."_s,
         u"✅ [CollaborationService] Loaded 1 shared projects"_s,
         u"❌ [CollaborationService] Failed to load shared projects: "_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.procedure);
        LogCapture log;
        backend.clearRequests();
        backend.on("POST", rpc + c.procedure, ScriptedReply::json(200, c.rows));
        runTask(c.load());
        ASSERT_EQ(backend.requests().size(), 1);
        // The list procedures get an empty JSON object and no user id, so the request body does
        // not say whose lists are wanted.
        EXPECT_EQ(backend.requests().first().json().dump(), "{}");
        // The cast turns the JSON array's unsigned size into Qt's signed one, so that like is
        // compared with like.
        EXPECT_EQ(c.size(), qsizetype(c.rows.size()));
        EXPECT_TRUE(log.contains(c.start));
        EXPECT_TRUE(log.contains(c.success));

        // One row that does not decode fails the list, which stays as it was.
        Row broken = c.rows;
        // Adds the bad row after the good ones, so for pending invitations the reply has 3 rows.
        // Skipping the bad row would also leave 2 in the list, so it is the failure line below
        // that shows the reply was refused as a whole.
        broken.push_back(Row{{"unexpected", true}});
        backend.on("POST", rpc + c.procedure, ScriptedReply::json(200, broken));
        runTask(c.load());
        EXPECT_EQ(c.size(), qsizetype(c.rows.size()));
        EXPECT_TRUE(log.contains(c.failure));
    }

    // Signed out, a load returns quietly: no request and no log line, not even its "Loading" one.
    // searchUsers, in contrast, logs a warning in that state.
    service.publishSignedOut();
    backend.clearRequests();
    LogCapture log;
    runTask(collaboration.loadSentInvitations());
    runTask(collaboration.loadSharedProjects());
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(CollaborationConnectionsTest, loadAllHasTheFiveCallsInFlightTogether)
{
    signIn();
    for (const char *procedure : {"get_collaborators", "get_pending_invitations", "get_sent_invitations",
                                  "get_shared_entries_for_user", "get_shared_projects_for_user"})
        backend.on("POST", rpc + procedure, ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Row::array())));
    // Attached before the load starts, because the first change of the flag happens during the
    // call to loadAll itself.
    QSignalSpy loading(&collaboration, &CollaborationService::isLoadingChanged);
    const auto outcome = std::make_shared<TaskOutcome>();
    // The task is kept and not run to its end, so the test can look at the service while the
    // replies are still held. The shared outcome later tells when it has finished.
    QCoro::Task<> running = trackOutcome(collaboration.loadAll(), outcome);
    // True before the event loop has turned once, so a view can show the loading state from the
    // moment of the call.
    EXPECT_TRUE(collaboration.isLoading());
    // Loads that waited for one another would stop at one held reply, and this wait would run out.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 5; })) << "all five asked before any answer";
    EXPECT_TRUE(collaboration.isLoading());
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_FALSE(collaboration.isLoading());
    // One signal for switching on and one for switching off, although five loads ran. A second
    // loadAll, signed out, brings the total to 4.
    EXPECT_EQ(loading.size(), 2);

    service.publishSignedOut();
    runTask(collaboration.loadAll());
    EXPECT_FALSE(collaboration.isLoading());
    EXPECT_EQ(loading.size(), 4) << "on and off even when every load has nothing to do";
}

TEST_F(CollaborationConnectionsTest, usernameChangesAndChecksUseTheProfilesTable)
{
    const std::optional<CollaborationError> signedOut =
        errorOf<CollaborationError>(collaboration.updateUsername(u"ada"_s));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->kind(), CollaborationErrorKind::notAuthenticated);

    signIn();
    // An empty array is enough for success here, unlike in acceptInvitation, which takes it to
    // mean that the row is gone.
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::json(200, Row::array()));
    int profileReloads = 0;
    // Stands in for the real profile read, so a reload is counted without a further request to
    // script.
    service.setProfileLoader([&profileReloads]() -> QCoro::Task<> {
        ++profileReloads;
        co_return;
    });
    const struct
    {
        // An empty string and no value at all both end up as null in the body, which clears the
        // username. Other text is sent untouched, spaces included.
        std::optional<QString> name;
        const char *body;
    } updates[] = {
        {u" Ada L "_s, R"({"username":" Ada L "})"},
        {u""_s, R"({"username":null})"},
        {std::nullopt, R"({"username":null})"},
    };
    for (const auto &u : updates) {
        backend.clearRequests();
        // Reset per update, so that the expected count is exactly one each time.
        profileReloads = 0;
        LogCapture log;
        runTask(collaboration.updateUsername(u.name));
        const QList<RecordedRequest> writes = backend.requestsTo("PATCH", "/rest/v1/profiles");
        ASSERT_EQ(writes.size(), 1);
        EXPECT_EQ(writes.first().json().dump(), u.body);
        EXPECT_EQ(queryOf(writes.first()), u"id=eq.2B5A1C9E-0000-4000-8000-0000000000AB");
        EXPECT_EQ(profileReloads, 1) << "the profile is read again";
        EXPECT_TRUE(log.contains(u"✅ [CollaborationService] Username updated"_s));
        // Compares two booleans: the "nil" line must appear for the empty and the absent name and
        // must be missing for a real one. The check on u.name comes first so that an empty
        // optional is not dereferenced.
        EXPECT_EQ(log.contains(u"📝 [CollaborationService] Updating username to: nil"_s), !u.name || u.name->isEmpty());
        EXPECT_FALSE(log.contains(u"Ada L"_s)) << "the name itself stays out of the log";
    }
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::json(409, {{"code", "23505"}, {"message", "taken"}}));
    profileReloads = 0;
    const std::optional<CollaborationError> taken = errorOf<CollaborationError>(collaboration.updateUsername(u"ada"_s));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->sentence().startsWith(u"Operation failed: "));
    EXPECT_EQ(profileReloads, 0) << "no profile reload after a refusal";

    // Free only when no profile holds the name; a failure reads as taken.
    backend.clearRequests();
    // An empty name is reported as not free without asking the backend.
    EXPECT_FALSE(runTask(collaboration.checkUsername(u""_s)));
    EXPECT_TRUE(backend.requests().isEmpty());
    // The id "x" is no valid UUID, yet the name still counts as taken: it is the presence of a row
    // that decides.
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, Row::array({{{"id", "x"}}})));
    EXPECT_FALSE(runTask(collaboration.checkUsername(u"Ada"_s)));
    EXPECT_EQ(queryOf(backend.requests().last()), u"select=id&username=eq.Ada");
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, Row::array()));
    EXPECT_TRUE(runTask(collaboration.checkUsername(u"Ada"_s)));
    // Answering false on a failure means that an unreachable backend does not make a name look
    // available.
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(500, {{"message", "down"}}));
    LogCapture log;
    EXPECT_FALSE(runTask(collaboration.checkUsername(u"Ada"_s)));
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Failed to check username: "_s));
}

TEST_F(CollaborationConnectionsTest, queriesAnswerFromTheLoadedLists)
{
    const JsonOptions dates = JsonOptions::withDates(BackendDates::strategy());
    const QUuid cy = QUuid::fromString(u"33333333-0000-4000-8000-0000000000cc");
    // The setters fill the lists directly, so this test needs neither sign-in nor replies. Two
    // connections lead to the same person, under different names, to show which one a lookup
    // returns.
    collaboration.setCollaborators({Collaborator::fromJson(collaboratorRow("99999999-0000-4000-8000-000000000001",
                                                                           "22222222-0000-4000-8000-0000000000bb", "Bob"), dates),
                                    Collaborator::fromJson(collaboratorRow("99999999-0000-4000-8000-000000000002",
                                                                           "22222222-0000-4000-8000-0000000000bb", "Bob again"), dates)});
    collaboration.setSentInvitations({SentInvitation::fromJson(
        sentRow("99999999-0000-4000-8000-0000000000f1", "33333333-0000-4000-8000-0000000000cc", "Cy"), dates)});
    EXPECT_TRUE(collaboration.isCollaborator(bob));
    EXPECT_FALSE(collaboration.isCollaborator(cy));
    EXPECT_EQ(collaboration.collaborator(bob)->fullName, u"Bob"_s) << "the first in list order";
    EXPECT_TRUE(collaboration.hasSentInvitation(cy));
    EXPECT_FALSE(collaboration.hasSentInvitation(bob));
    // The sent invitation to Cy is loaded but does not count: pending covers only requests that
    // were received.
    EXPECT_EQ(collaboration.pendingInvitationCount(), 0);
    // No shares are loaded, and being a collaborator does not by itself yield a permission.
    EXPECT_FALSE(collaboration.permission(bob));
}

// A second account on the same gateway: its own access token and id.
Row beaSession(qint64 expiresAt)
{
    // The access token has to end in "bea", because PeopleBackend::caller recognises her by that
    // ending. The user id is the same as PeopleBackend::bea.
    return {{"access_token", "access-secret-bea"},
            {"token_type", "bearer"},
            {"expires_in", 3600},
            {"expires_at", expiresAt},
            {"refresh_token", "refresh-secret-bea"},
            {"user", {{"id", "3c6b2d0f-0000-4000-8000-0000000000cd"}, {"email", "bea@example.com"},
                      {"created_at", "2026-01-01T00:00:00Z"}}}};
}

// "collaborator_connections" and "shared_projects" as the backend would keep them, filled from what the
// client writes and read back per caller (known by the access token).
struct PeopleBackend
{
    // Ids are kept in lower case. The client writes them in upper case, and QString comparison
    // minds the case, so each handler lowers what it stores or looks up.
    struct Connection
    {
        QString id, requester, recipient, status;
    };
    struct ProjectShare
    {
        QString project, owner, collaborator;
    };

    static inline const QString ada = u"2b5a1c9e-0000-4000-8000-0000000000ab"_s;
    static inline const QString bea = u"3c6b2d0f-0000-4000-8000-0000000000cd"_s;

    QList<Connection> connections;
    QList<ProjectShare> projectShares;
    // Counts calls to resolve_pending_invites per user id, which shows both how often and under
    // whose token they were made.
    QMap<QString, int> resolvedFor;

    static QString caller(const RecordedRequest &request)
    {
        // Anyone whose Authorization header does not end in "bea" is taken for Ada, so a third
        // account would need a rule of its own here.
        return request.header("Authorization").endsWith("bea") ? bea : ada;
    }
    static QString other(const QString &user) { return user == ada ? bea : ada; }
    // The columns that the people lists have in common. Handlers take this as a base and merge in
    // the ids and the date that their own row shape needs.
    static Row person(const QString &user)
    {
        return user == ada ? Row{{"full_name", "Ada Lovelace"}, {"email", "ada@example.com"}}
                           : Row{{"full_name", "Bea Quill"}, {"email", "bea@example.com"}};
    }
    static QString idFilter(const RecordedRequest &request)
    {
        // Takes the text after "id=eq." up to the next "&": "id=eq.99999999-...-000000000001&x=y"
        // gives just the id. Without such a filter the result is empty and matches no stored row.
        return QUrl::fromPercentEncoding(request.rawQuery).section(u"id=eq."_s, 1).section(u'&', 0, 0).toLower();
    }

    // The handlers keep a pointer to this object and work on its live lists, so a row written by
    // one request shows up in the next list. The object has to stay alive for as long as requests
    // can arrive.
    void install(BackendDouble &backend)
    {
        backend.on("POST", "/rest/v1/rpc/search_users", [](const RecordedRequest &) {
            // The hit is Bea whatever was searched for and whoever asks.
            Row hit = person(bea);
            hit["user_id"] = bea.toStdString();
            return ScriptedReply::json(200, Row::array({hit}));
        });
        backend.on("POST", connectionsPath, [this](const RecordedRequest &request) {
            const Row body = request.json();
            // Numbers rows by the current count, padded to 12 digits: the first gets an id ending
            // in 000000000001. That stays unique because no handler here removes connections.
            connections.append({QStringLiteral("99999999-0000-4000-8000-%1").arg(connections.size() + 1, 12, 10, QLatin1Char('0')),
                                QString::fromStdString(body["requester_id"].get<std::string>()).toLower(),
                                QString::fromStdString(body["recipient_id"].get<std::string>()).toLower(),
                                QString::fromStdString(body["status"].get<std::string>())});
            return ScriptedReply::json(201, Row::array());
        });
        backend.on("PATCH", connectionsPath, [this](const RecordedRequest &request) {
            Row changed = Row::array();
            for (Connection &row : connections) {
                if (row.id == idFilter(request)) {
                    row.status = QString::fromStdString(request.json()["status"].get<std::string>());
                    // The reply lists the rows that were changed. acceptInvitation relies on this,
                    // since an empty array would make it fail.
                    changed.push_back(Row{{"id", row.id.toStdString()}});
                }
            }
            return ScriptedReply::json(200, changed);
        });
        backend.on("POST", "/rest/v1/rpc/get_pending_invitations", [this](const RecordedRequest &request) {
            Row rows = Row::array();
            for (const Connection &row : connections) {
                // Accepting a row changes its status, which takes it off this list and the
                // sender's list at once and puts it on both people's collaborator lists.
                if (row.recipient == caller(request) && row.status == u"pending") {
                    Row out = person(row.requester);
                    out.update(Row{{"invitation_id", row.id.toStdString()}, {"requester_id", row.requester.toStdString()},
                                   {"requested_at", "2026-03-04T09:00:00Z"}});
                    rows.push_back(out);
                }
            }
            return ScriptedReply::json(200, rows);
        });
        backend.on("POST", "/rest/v1/rpc/get_sent_invitations", [this](const RecordedRequest &request) {
            Row rows = Row::array();
            for (const Connection &row : connections) {
                if (row.requester == caller(request) && row.status == u"pending") {
                    Row out = person(row.recipient);
                    out.update(Row{{"invitation_id", row.id.toStdString()}, {"recipient_id", row.recipient.toStdString()},
                                   {"sent_at", "2026-03-04T09:00:00Z"}});
                    rows.push_back(out);
                }
            }
            return ScriptedReply::json(200, rows);
        });
        backend.on("POST", "/rest/v1/rpc/get_collaborators", [this](const RecordedRequest &request) {
            Row rows = Row::array();
            for (const Connection &row : connections) {
                const QString me = caller(request);
                if (row.status == u"accepted" && (row.requester == me || row.recipient == me)) {
                    // One stored row serves both sides. If Ada asked Bea, the row shows Bea when
                    // Ada reads it and Ada when Bea reads it.
                    const QString them = row.requester == me ? row.recipient : row.requester;
                    Row out = person(them);
                    out.update(Row{{"connection_id", row.id.toStdString()}, {"collaborator_id", them.toStdString()},
                                   {"connected_at", "2026-03-04T09:10:00Z"}});
                    rows.push_back(out);
                }
            }
            return ScriptedReply::json(200, rows);
        });
        backend.on("POST", "/rest/v1/shared_projects", [this](const RecordedRequest &request) {
            const Row body = request.json();
            // The permission in the body is not kept; the list handler answers with
            // sharedProjectRow, which has can_edit built in.
            projectShares.append({QString::fromStdString(body["project_id"].get<std::string>()).toLower(),
                                  QString::fromStdString(body["owner_id"].get<std::string>()).toLower(),
                                  QString::fromStdString(body["collaborator_id"].get<std::string>()).toLower()});
            return ScriptedReply::json(201, Row::array());
        });
        backend.on("POST", "/rest/v1/rpc/get_shared_projects_for_user", [this](const RecordedRequest &request) {
            Row rows = Row::array();
            for (const ProjectShare &share : projectShares) {
                // Matches on the collaborator alone, so owners do not see their own shares in this
                // list.
                if (share.collaborator == caller(request))
                    rows.push_back(sharedProjectRow(share.project.toUtf8().constData(), share.owner.toUtf8().constData()));
            }
            return ScriptedReply::json(200, rows);
        });
        backend.on("POST", "/rest/v1/rpc/get_shared_entries_for_user",
                   [](const RecordedRequest &) { return ScriptedReply::json(200, Row::array()); });
        backend.on("POST", "/rest/v1/rpc/resolve_pending_invites", [this](const RecordedRequest &request) {
            ++resolvedFor[caller(request)];
            return ScriptedReply::json(200, nullptr);
        });
    }
};

TEST_F(CollaborationConnectionsTest, twoPeopleConnectAndShareAndEachSeesOnlyTheirOwnLists)
{
    PeopleBackend people;
    people.install(backend);
    int resolvedNotices = 0;
    notifications.addObserver(CollaborationService::invitesResolvedNotification, &collaboration,
                              [&](const Notification &) { ++resolvedNotices; });
    // Switches the account in two steps whose order matters: the token exchange first, so that the
    // client holds the new access token, and then the published sign-in. What the service sends in
    // response then goes out under the right caller.
    const auto signInAs = [&](const Row &session) {
        backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, session));
        runTask(client.auth().signInWithPassword(QString::fromStdString(session["user"]["email"].get<std::string>()),
                                                 u"pw-secret"_s));
        service.publishSignedIn(BackendUser::fromJson(session["user"]));
    };
    // An hour after the test clock's time, in seconds, so the sessions count as current
    // throughout.
    const qint64 later = clock.now().toSecsSinceEpoch() + 3600;
    const QUuid beaId = QUuid::fromString(PeopleBackend::bea);
    const QUuid project = QUuid::fromString(u"44444444-0000-4000-8000-000000000044");

    signInAs(sessionJson(later));
    // Called with Ada already signed in, and her invitations are resolved all the same. The last
    // test starts following before the sign-in, so both orders are covered.
    collaboration.followSignedInUser();
    // Waits until Ada's call has arrived, so it is counted under her token before the account
    // changes.
    ASSERT_TRUE(waitUntil([&] { return people.resolvedFor.value(PeopleBackend::ada) == 1; }));

    // Ada finds Bea and asks to connect.
    const QList<UserSearchResult> found = runTask(collaboration.searchUsers(u"bea"_s));
    ASSERT_EQ(found.size(), 1);
    runTask(collaboration.sendInvitation(found.first().id));
    ASSERT_EQ(collaboration.sentInvitations().size(), 1);
    EXPECT_TRUE(collaboration.hasSentInvitation(beaId));

    // Bea signs in on the same gateway: Ada's lists go, and Bea's request is there.
    signInAs(beaSession(later));
    // Checked before any new load: the sign-in itself must clear the lists, or Bea would see Ada's
    // until the first reply came.
    EXPECT_TRUE(collaboration.sentInvitations().isEmpty()) << "nothing of Ada's stays for Bea";
    runTask(collaboration.loadAll());
    ASSERT_EQ(collaboration.pendingInvitations().size(), 1);
    EXPECT_EQ(collaboration.pendingInvitations().first().displayName(), u"Ada Lovelace"_s);
    // No explicit load follows, because accepting reloads the pending and collaborator lists by
    // itself. The checks below read the result of that.
    runTask(collaboration.acceptInvitation(collaboration.pendingInvitations().first().id));
    EXPECT_TRUE(collaboration.pendingInvitations().isEmpty());
    ASSERT_EQ(collaboration.collaborators().size(), 1);
    EXPECT_EQ(collaboration.collaborators().first().displayName(), u"Ada Lovelace"_s);

    // Back to Ada: Bea is one of her people; Ada shares a project with her.
    signInAs(sessionJson(later));
    EXPECT_TRUE(collaboration.collaborators().isEmpty()) << "Bea's people are not shown to Ada";
    runTask(collaboration.loadAll());
    ASSERT_EQ(collaboration.collaborators().size(), 1);
    EXPECT_EQ(collaboration.collaborators().first().collaboratorId, beaId);
    // Holds because accepting changed the status of the one shared row, which also removes it from
    // the sender's side.
    EXPECT_TRUE(collaboration.sentInvitations().isEmpty()) << "the request was answered";
    runTask(collaboration.shareProject(project, beaId, SharePermission::canEdit));
    runTask(collaboration.loadSharedProjects());
    EXPECT_TRUE(collaboration.sharedProjectsWithMe().isEmpty()) << "Ada's own share is not shared with her";

    signInAs(beaSession(later));
    runTask(collaboration.loadSharedProjects());
    ASSERT_EQ(collaboration.sharedProjectsWithMe().size(), 1);
    EXPECT_EQ(collaboration.sharedProjectsWithMe().first().projectId, project);

    // Ada again: none of Bea's lists is on show.
    signInAs(sessionJson(later));
    EXPECT_TRUE(collaboration.sharedProjectsWithMe().isEmpty());
    EXPECT_TRUE(collaboration.collaborators().isEmpty());
    EXPECT_TRUE(collaboration.pendingInvitations().isEmpty());

    // Each change of account settled its invitations once: Ada, Bea, Ada, Bea, Ada.
    ASSERT_TRUE(waitUntil([&] { return resolvedNotices == 5; }));
    EXPECT_EQ(people.resolvedFor.value(PeopleBackend::ada), 3);
    EXPECT_EQ(people.resolvedFor.value(PeopleBackend::bea), 2);
}

TEST_F(CollaborationConnectionsTest, resolvingRunsOncePerDistinctUserAndALateListForAnEarlierUserIsDropped)
{
    int resolves = 0;
    backend.on("POST", rpc + "resolve_pending_invites", [&](const RecordedRequest &) {
        ++resolves;
        // Fails on purpose, to show that a failed attempt is remembered as well and is not
        // repeated for the same user.
        return ScriptedReply::json(500, {{"message", "down"}});
    });
    int notices = 0;
    notifications.addObserver(CollaborationService::invitesResolvedNotification, &collaboration,
                              [&](const Notification &) { ++notices; });
    LogCapture log;
    collaboration.followSignedInUser();
    signIn();
    // Only the user part of the session is read here, so the expiry of 0 plays no role.
    service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"])); // the same id again
    ASSERT_TRUE(waitUntil([&] { return resolves == 1; }));
    // A separate wait, because the handler counts the request when it arrives, while the warning
    // is logged only after the reply has been dealt with.
    ASSERT_TRUE(waitUntil([&] { return log.contains(u"⚠️ [CollaborationService] resolve_pending_invites failed: "_s); }));
    EXPECT_EQ(notices, 0) << "no notice after a failure";
    // The user is recorded although the call failed, which is why the second sign-in further down
    // does not ask again.
    EXPECT_EQ(collaboration.lastResolvedForUserId(), QUuid::fromString(QString::fromLatin1(lowerId)));

    // A load still on its way when the account goes lands nowhere.
    backend.on("POST", rpc + "get_collaborators",
               ScriptedReply::heldUntilReleased(ScriptedReply::json(
                   200, Row::array({collaboratorRow("99999999-0000-4000-8000-000000000001",
                                                    "22222222-0000-4000-8000-0000000000bb", "Bob")}))));
    const auto outcome = std::make_shared<TaskOutcome>();
    QCoro::Task<> running = trackOutcome(collaboration.loadCollaboratorsIfNeeded(), outcome);
    // The request has to be out before the account goes. Signing out earlier would test a load
    // that never started, not a reply that comes too late.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    service.publishSignedOut();
    // Released only after the sign-out, so Bob's row arrives when no user is there to receive it
    // and must not be put in the list.
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_TRUE(collaboration.collaborators().isEmpty());
    // Gives anything queued by the sign-out a chance to run first; otherwise the unchanged count
    // below could merely mean that it had not happened yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(resolves, 1) << "signing out settles nothing";

    // The guard went with the account: signing in again loads again.
    backend.on("POST", rpc + "get_collaborators", ScriptedReply::json(200, Row::array()));
    backend.on("GET", "/rest/v1/app_invites", ScriptedReply::json(200, Row::array()));
    signIn();
    runTask(collaboration.loadCollaboratorsIfNeeded());
    EXPECT_EQ(backend.requestsTo("POST", rpc + "get_collaborators").size(), 1);
    // Signing out clears the lists and the load guard but not the last resolved user id, so the
    // same person coming back causes no second call.
    EXPECT_EQ(resolves, 1) << "the same user as last resolved";
}

} // namespace
} // namespace quorvel::test
