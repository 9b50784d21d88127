/*
 * Tests a three-state answer to whether the signed-in user has an iOS device: nullopt while signed
 * out, unchecked or failed, otherwise true or false. The fixture tests sign in against a scripted
 * backend and count the GETs on the token route, so a skipped request shows as plainly as a sent
 * one. The last test swaps the request for promises it finishes by hand, which lets it answer
 * users out of step.
 */
#include "SignedInGatewayFixture.h"

#include "EventWait.h"

#include "backend/AuthSession.h"
#include "onboarding/phone/IPhonePresenceService.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <qcoro/qcorofuture.h>

#include <memory>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QUuid kAda = QUuid::fromString(u"2b5a1c9e-0000-4000-8000-0000000000ab");
const QUuid kBea = QUuid::fromString(u"3c6b2d0f-0000-4000-8000-0000000000cd");

class IPhonePresenceServiceTest : public SignedInGatewayTest
{
protected:
    qsizetype tokenReads() const { return backend.requestsTo("GET", "/rest/v1/device_tokens").size(); }

    IPhonePresenceService presence{nullptr};
};

TEST_F(IPhonePresenceServiceTest, AsksTheDeviceTokensOncePerSignedInUser)
{
    // The reply must be scripted before signIn(), because signing in is what sends the request.
    backend.on("GET", "/rest/v1/device_tokens", ScriptedReply::json(200, Json::array()));
    presence.follow(service, false);
    EXPECT_EQ(presence.hasIOSDevice(), std::nullopt) << "signed out is unknown";
    EXPECT_EQ(tokenReads(), 0);

    signIn();
    ASSERT_TRUE(waitUntil([&] { return presence.hasIOSDevice().has_value(); }));
    EXPECT_EQ(presence.hasIOSDevice(), false) << "tokens of other platforms are filtered by the query";
    EXPECT_EQ(presence.checkedForUserId(), kAda);
    const QList<RecordedRequest> reads = backend.requestsTo("GET", "/rest/v1/device_tokens");
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads[0].rawQuery, "select=platform&user_id=eq." + upperId + "&platform=eq.ios&limit=1");

    // The count of 2 at the end covers this call too: one read per sign-in and none from here.
    presence.userChanged(kAda);
    EXPECT_EQ(presence.hasIOSDevice(), false) << "the same user again asks nothing";

    // Signing out clears the checked user along with the answer, so the same user signing in again
    // is asked about anew.
    service.publishSignedOut();
    EXPECT_EQ(presence.hasIOSDevice(), std::nullopt);
    EXPECT_EQ(presence.checkedForUserId(), std::nullopt);

    backend.on("GET", "/rest/v1/device_tokens", ScriptedReply::json(200, Json::array({{{"platform", "ios"}}})));
    service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
    ASSERT_TRUE(waitUntil([&] { return presence.hasIOSDevice().has_value(); }));
    EXPECT_EQ(presence.hasIOSDevice(), true) << "signing back in checks again";
    EXPECT_EQ(tokenReads(), 2);
}

TEST_F(IPhonePresenceServiceTest, AFailedCheckStaysUnknownUntilTheUserChanges)
{
    backend.on("GET", "/rest/v1/device_tokens", ScriptedReply::json(500, {{"message", "down"}}));
    presence.follow(service, false);
    // Capturing starts before signIn(): a failed check leaves the answer at nullopt, so the log
    // line is the only sign that it ended.
    LogCapture log;
    signIn();
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("iPhone check failed")); }));
    EXPECT_EQ(presence.hasIOSDevice(), std::nullopt);
    presence.userChanged(kAda);
    EXPECT_EQ(tokenReads(), 1) << "no retry for the same user";
}

TEST_F(IPhonePresenceServiceTest, ForcedPromoAnswersNoForAnySignedInUserWithoutAsking)
{
    presence.follow(service, true);
    EXPECT_EQ(presence.hasIOSDevice(), std::nullopt) << "signed out stays unknown even when forced";
    signIn();
    // Read without waiting, since no request stands between the sign-in and the forced answer.
    EXPECT_EQ(presence.hasIOSDevice(), false);
    EXPECT_EQ(tokenReads(), 0);
}

// Each check waits on its own promise, so answers can come in any order.
TEST(IPhonePresenceLateAnswerTest, AnAnswerForAPreviousUserIsDropped)
{
    // Declared before the service so that it outlives the check, which holds it by reference.
    std::vector<std::shared_ptr<QPromise<bool>>> pending;
    IPhonePresenceService presence(nullptr);
    presence.setDeviceCheck(
        [&pending]() -> QCoro::Task<bool> {
            auto promise = std::make_shared<QPromise<bool>>();
            promise->start();
            pending.push_back(promise);
            co_return co_await promise->future();
        },
        false);
    int changes = 0;
    QObject::connect(&presence, &IPhonePresenceService::hasIOSDeviceChanged, [&] { ++changes; });

    presence.userChanged(kAda);
    presence.userChanged(kBea);
    // Both checks have started without an event loop turn; index 0 is Ada's, index 1 Bea's.
    ASSERT_EQ(pending.size(), 2u);
    pending[0]->addResult(false);
    pending[0]->finish();
    // A dropped answer changes nothing that could be waited for, so the loop is turned to let a
    // wrong one land.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(presence.hasIOSDevice(), std::nullopt) << "Ada's answer does not stand for Bea";

    pending[1]->addResult(true);
    pending[1]->finish();
    ASSERT_TRUE(waitUntil([&] { return presence.hasIOSDevice().has_value(); }));
    EXPECT_EQ(presence.hasIOSDevice(), true);
    EXPECT_EQ(presence.hasIOSDeviceValue(), QVariant(true));

    presence.userChanged(std::nullopt);
    EXPECT_FALSE(presence.hasIOSDeviceValue().isValid());
    // Unknown to true, then true to unknown; switching from Ada to Bea while unknown signals
    // nothing.
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace quorvel::test
