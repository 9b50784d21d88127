#include "sharing/CollaborationService.h"

#include "SignedInGatewayFixture.h"

#include <QtCore/QUrl>

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

const QUuid taskId = QUuid::fromString(u"6f1c2d3e-0000-4000-8000-0000000000c1");
const QUuid bob = QUuid::fromString(u"22222222-0000-4000-8000-0000000000bb");
const QByteArray tasksPath = "/rest/v1/journal_tasks";

class CollaborationServiceTest : public SignedInGatewayTest
{
protected:
    CollaborationServiceTest()
        : collaboration(service)
    {
        clock.advanceTo(QDateTime(QDate(2026, 3, 4), QTime(9, 15, 27, 640), Qt::UTC));
    }

    CollaborationService collaboration;
};

TEST_F(CollaborationServiceTest, assigningStampsTheAssignmentWithUpperCaseIds)
{
    signIn();
    LogCapture log;
    backend.on("PATCH", tasksPath, ScriptedReply::json(200, nlohmann::ordered_json::array()));

    runTask(collaboration.setTaskAssignee(taskId, bob));

    ASSERT_EQ(backend.requests().size(), 1);
    const RecordedRequest &request = backend.requests().first();
    EXPECT_EQ(QUrl::fromPercentEncoding(request.rawQuery), u"id=eq.6F1C2D3E-0000-4000-8000-0000000000C1");
    EXPECT_EQ(request.json().dump(), R"({"assigned_to_user_id":"22222222-0000-4000-8000-0000000000BB",)"
                                     R"("assigned_at":"2026-03-04T09:15:27Z",)"
                                     R"("assigned_by_user_id":"2B5A1C9E-0000-4000-8000-0000000000AB"})");
    EXPECT_TRUE(log.contains(u"📌 [CollaborationService] Assigning task 6F1C2D3E-0000-4000-8000-0000000000C1 to "
                             "22222222-0000-4000-8000-0000000000BB"_s));
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] Task assigned successfully"_s));
}

TEST_F(CollaborationServiceTest, unassigningWritesTheThreeColumnsAsNull)
{
    backend.on("PATCH", tasksPath, ScriptedReply::json(200, nlohmann::ordered_json::array()));
    runTask(collaboration.setTaskAssignee(taskId, std::nullopt)); // no sign-in needed
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().json().dump(),
              R"({"assigned_to_user_id":null,"assigned_at":null,"assigned_by_user_id":null})");
}

TEST_F(CollaborationServiceTest, failuresCarryTheirSentences)
{
    const std::optional<CollaborationError> signedOut = errorOf<CollaborationError>(collaboration.assignTask(taskId, bob));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->kind(), CollaborationErrorKind::notAuthenticated);
    EXPECT_STREQ(signedOut->what(), "You must be logged in to perform this action.");
    EXPECT_TRUE(backend.requests().isEmpty());

    signIn();
    LogCapture log;
    backend.on("PATCH", tasksPath, ScriptedReply::json(403, {{"code", "42501"}, {"message", "permission denied"}}));
    const std::optional<CollaborationError> refused = errorOf<CollaborationError>(collaboration.assignTask(taskId, bob));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), CollaborationErrorKind::assignmentFailed);
    EXPECT_TRUE(refused->sentence().startsWith(u"Failed to assign task: "));
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Failed to assign task: "_s));

    const std::optional<CollaborationError> clearing = errorOf<CollaborationError>(collaboration.unassignTask(taskId));
    ASSERT_TRUE(clearing);
    EXPECT_EQ(clearing->kind(), CollaborationErrorKind::operationFailed);
    EXPECT_TRUE(clearing->sentence().startsWith(u"Operation failed: "));

    EXPECT_EQ(CollaborationError::sharingFailed(u"x"_s).sentence(), u"Failed to share entry: x");
    EXPECT_EQ(CollaborationError::invitationFailed(u"x"_s).sentence(), u"Failed to send invitation: x");
}

} // namespace
} // namespace quorvel::test
