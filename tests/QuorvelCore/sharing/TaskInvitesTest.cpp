/*
 * Runs CollaborationService against a scripted backend to check how pending task invites are
 * loaded, sent and revoked, and how the first load of collaborators is limited. Each test scripts
 * replies by method and path, runs one operation to its end, then inspects both the recorded
 * requests and the invites the service holds. Signing in comes first for anything that should
 * reach the backend; several tests make the signed-out call beforehand to show that it sends
 * nothing. Failure replies check that the held invites survive an error.
 */
#include "sharing/CollaborationService.h"

#include "SignedInGatewayFixture.h"
#include "people/UserProfile.h"

#include <QtCore/QUrl>
#include <QtTest/QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

const QUuid taskA = QUuid::fromString(u"6f1c2d3e-0000-4000-8000-0000000000c1");
const QUuid taskB = QUuid::fromString(u"6f1c2d3e-0000-4000-8000-0000000000c2");
const QByteArray invitesPath = "/rest/v1/app_invites";
const QByteArray sendPath = "/functions/v1/send-app-invite";

// The ordered JSON type keeps keys as written. The keys are the four columns that the load request
// selects.
Row inviteRow(const char *id, const char *taskId, const char *email, const char *createdAt)
{
    return {{"id", id}, {"context_id", taskId}, {"email", email}, {"created_at", createdAt}};
}

class TaskInvitesTest : public SignedInGatewayTest
{
protected:
    TaskInvitesTest()
        : collaboration(service)
    {
        // The time has a fraction of 640 ms on purpose: the expiry filter expected in the load
        // request is cut to whole seconds, 09:15:27.
        clock.advanceTo(QDateTime(QDate(2026, 3, 4), QTime(9, 15, 27, 640), Qt::UTC));
    }

    CollaborationService collaboration;
};

TEST_F(TaskInvitesTest, pendingInvitesReadTheUsersOpenTaskRowsAndKeepTheNewestPerTask)
{
    runTask(collaboration.loadPendingTaskInvites());
    EXPECT_TRUE(backend.requests().isEmpty()) << "signed out: nothing is asked";

    signIn();
    // Five rows for two tasks. For taskA the newest row stands between two older ones, so keeping
    // simply the first or the last row would give the wrong email. The two rows for taskB have the
    // same time.
    backend.on("GET", invitesPath,
               ScriptedReply::json(200, Row::array({
                                            inviteRow("aaaaaaaa-0000-4000-8000-000000000001", "6f1c2d3e-0000-4000-8000-0000000000c1",
                                                      "old@example.com", "2026-03-01T08:00:00Z"),
                                            inviteRow("aaaaaaaa-0000-4000-8000-000000000002", "6f1c2d3e-0000-4000-8000-0000000000c1",
                                                      "new@example.com", "2026-03-02T08:00:00Z"),
                                            inviteRow("aaaaaaaa-0000-4000-8000-000000000003", "6f1c2d3e-0000-4000-8000-0000000000c1",
                                                      "older@example.com", "2026-02-01T08:00:00Z"),
                                            inviteRow("aaaaaaaa-0000-4000-8000-000000000004", "6f1c2d3e-0000-4000-8000-0000000000c2",
                                                      "first@example.com", "2026-03-03T08:00:00Z"),
                                            inviteRow("aaaaaaaa-0000-4000-8000-000000000005", "6f1c2d3e-0000-4000-8000-0000000000c2",
                                                      "tie@example.com", "2026-03-03T08:00:00Z"),
                                        })));
    // Set up after the signed-out call, so the count of one below belongs to the successful load
    // alone.
    QSignalSpy changed(&collaboration, &CollaborationService::pendingTaskInvitesChanged);
    runTask(collaboration.loadPendingTaskInvites());

    ASSERT_EQ(backend.requests().size(), 1);
    // The query is decoded before comparing, so the check covers the filters and their order, not
    // the escaping. The filters ask for the user's own pending task invites that have not expired
    // by the clock's time.
    EXPECT_EQ(QUrl::fromPercentEncoding(backend.requests().first().rawQuery),
              u"select=id,context_id,email,created_at&inviter_id=eq."_s + QString::fromLatin1(lowerId) +
                  u"&context_type=eq.task&status=eq.pending&expires_at=gt.2026-03-04T09:15:27Z"_s);
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(collaboration.pendingTaskInvites().size(), 2);
    // The row of 2 March beats those of 1 March and 1 February.
    EXPECT_EQ(collaboration.pendingTaskInvite(taskA)->email, u"new@example.com");
    EXPECT_EQ(collaboration.pendingTaskInvite(taskB)->email, u"tie@example.com") << "a tie goes to the later row";

    LogCapture log;
    // A failed load is logged and does not throw: runTask returns normally, and the two invites
    // from the earlier load are still held.
    backend.on("GET", invitesPath, ScriptedReply::json(500, {{"message", "boom"}}));
    runTask(collaboration.loadPendingTaskInvites());
    EXPECT_EQ(collaboration.pendingTaskInvites().size(), 2);
    EXPECT_TRUE(log.contains(u"⚠️ [CollaborationService] loadPendingTaskInvites failed: "_s));
}

TEST_F(TaskInvitesTest, invitingToATaskSendsATaskInviteThenReloadsTheInvites)
{
    // Unlike loading, which returns quietly when signed out, inviting reports an error, because
    // the caller expects a response.
    const std::optional<CollaborationError> signedOut =
        errorOf<CollaborationError>(collaboration.inviteToTask(taskA, u"x@example.com"_s));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->kind(), CollaborationErrorKind::notAuthenticated);
    EXPECT_TRUE(backend.requests().isEmpty());

    signIn();
    UserProfile profile = UserProfile::fromJson(profileRow({{"full_name", "Ada Lovelace"}}));
    // The name set here is what the request body below must carry as inviter_name.
    service.setUserProfile(profile);
    LogCapture log;
    backend.on("POST", sendPath,
               ScriptedReply::json(200, {{"invite_id", "aaaaaaaa-0000-4000-8000-000000000009"},
                                         {"token", "t"},
                                         {"already_existed", true}}));
    // A successful invite is followed by a reload, so this reply is needed as well. The held
    // invite comes from this row, not from the reply to the POST.
    backend.on("GET", invitesPath,
               ScriptedReply::json(200, Row::array({inviteRow("aaaaaaaa-0000-4000-8000-000000000009",
                                                              "6f1c2d3e-0000-4000-8000-0000000000c1", "cy@example.com",
                                                              "2026-03-04T09:15:00Z")})));

    const SendInviteResponse reply = runTask(collaboration.inviteToTask(taskA, u"  Cy@Example.COM \n"_s));

    EXPECT_TRUE(reply.alreadyExisted);
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(backend.requests().at(0).path, sendPath);
    // Comparing the dumped text also fixes the order of the keys. The task id goes out in upper
    // case here, whereas the revoke request uses lower case.
    EXPECT_EQ(backend.requests().at(0).json().dump(),
              R"({"email":"cy@example.com","context_type":"task","context_id":"6F1C2D3E-0000-4000-8000-0000000000C1",)"
              R"("inviter_name":"Ada Lovelace"})");
    EXPECT_EQ(backend.requests().at(1).path, invitesPath);
    EXPECT_EQ(collaboration.pendingTaskInvite(taskA)->email, u"cy@example.com");
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] invite sent (alreadyExisted=true)"_s));

    // Starts the count of requests afresh, so the single request at the end is the failed POST and
    // a reload would show up as a second one.
    backend.clearRequests();
    // Status 200 alone is not enough: without a token the reply cannot be decoded, and that is
    // reported as invitationFailed.
    backend.on("POST", sendPath, ScriptedReply::json(200, {{"invite_id", "aaaaaaaa-0000-4000-8000-000000000009"}}));
    const std::optional<CollaborationError> broken =
        errorOf<CollaborationError>(collaboration.inviteToTask(taskA, u"cy@example.com"_s));
    ASSERT_TRUE(broken) << "a reply without its token is a failure";
    EXPECT_EQ(broken->kind(), CollaborationErrorKind::invitationFailed);
    EXPECT_TRUE(QString::fromUtf8(broken->what()).startsWith(u"Failed to send invitation: "_s));
    EXPECT_EQ(backend.requests().size(), 1) << "no reload after a failed invite";
}

TEST_F(TaskInvitesTest, revokingMarksTheRowByLowerCaseIdAndDropsOnlyThatInvite)
{
    signIn();
    const PendingTaskInvite first{QUuid::fromString(u"AAAAAAAA-0000-4000-8000-00000000000A"), taskA, u"a@example.com"_s,
                                  clock.now()};
    const PendingTaskInvite second{QUuid::fromString(u"AAAAAAAA-0000-4000-8000-00000000000B"), taskB, u"b@example.com"_s,
                                   clock.now()};
    // The map is keyed by task id, while revoking takes the invite's own id, so the service has to
    // find the entry by its value.
    collaboration.setPendingTaskInvites({{taskA, first}, {taskB, second}});

    // The refusal is tried first, while both invites are held. The local entry may go only after
    // the backend has accepted the change; otherwise the menu would hide an invite that is still
    // open.
    backend.on("PATCH", invitesPath, ScriptedReply::json(500, {{"message", "denied"}}));
    EXPECT_TRUE(errorOf<BackendError>(collaboration.revokeTaskInvite(first.id))) << "the client's error, unchanged";
    EXPECT_EQ(collaboration.pendingTaskInvites().size(), 2);

    backend.clearRequests();
    // An empty array with status 200 counts as success, so the service does not need the changed
    // row back.
    backend.on("PATCH", invitesPath, ScriptedReply::json(200, Row::array()));
    runTask(collaboration.revokeTaskInvite(first.id));
    ASSERT_EQ(backend.requests().size(), 1);
    // The invite id was made from upper-case text, but the filter must carry it in lower case. The
    // row is marked as revoked through PATCH and not deleted.
    EXPECT_EQ(QUrl::fromPercentEncoding(backend.requests().first().rawQuery), u"id=eq.aaaaaaaa-0000-4000-8000-00000000000a");
    EXPECT_EQ(backend.requests().first().json().dump(), R"({"status":"revoked"})");
    EXPECT_FALSE(collaboration.pendingTaskInvite(taskA));
    EXPECT_TRUE(collaboration.pendingTaskInvite(taskB));
}

TEST_F(TaskInvitesTest, collaboratorsAndInvitesLoadOncePerSignedInUser)
{
    // A signed-out call sends nothing and must not count as the one load, or the calls after
    // signing in would send nothing either.
    runTask(collaboration.loadCollaboratorsIfNeeded());
    EXPECT_TRUE(backend.requests().isEmpty());

    signIn();
    backend.on("POST", "/rest/v1/rpc/get_collaborators", ScriptedReply::json(200, Row::array()));
    backend.on("GET", invitesPath, ScriptedReply::json(200, Row::array()));
    runTask(collaboration.loadCollaboratorsIfNeeded());
    // The repeat for the same user adds no requests: the two recorded ones are the collaborators
    // and then the invites, both from the first call.
    runTask(collaboration.loadCollaboratorsIfNeeded());
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(backend.requests().at(0).path, "/rest/v1/rpc/get_collaborators");
    EXPECT_EQ(backend.requests().at(1).path, invitesPath);
}

} // namespace
} // namespace quorvel::test
