// The upload badge's Retry over a private queue on the scripted backend: every waiting recording is sent
// again once, with its next attempt cleared and the signed-in owner; one that vanished, changed its
// status or belongs to another account since the list was shown is left alone.
#include "../recorder/CaptureUploadQueueFixture.h"

#include "capture/island/face/IslandStatusRowsState.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

class IslandStatusRowsRetryTest : public CaptureUploadQueueTest
{
protected:
    PendingCapture waitingCapture(std::optional<QUuid> owner)
    {
        PendingCapture capture = makeVoiceCapture(600, owner);
        capture.attempts = 2;
        capture.lastError = QStringLiteral("offline");
        capture.nextAttemptAt = clock.now().addSecs(3600);
        return capture;
    }
};

TEST_F(IslandStatusRowsRetryTest, RetryAllSendsEachStillWaitingRecordingOnce)
{
    const PendingCapture first = addDirectly(waitingCapture(userA));
    const PendingCapture second = addDirectly(waitingCapture(std::nullopt));
    PendingCapture confirmed = waitingCapture(userA);
    confirmed.status = PendingCapture::Status::awaitingConfirmation();
    addDirectly(confirmed);
    const PendingCapture elsewhere = addDirectly(waitingCapture(userB));

    // The list as the badge counted it: all waiting, one of them gone since, one another account's since.
    PendingCapture shownConfirmed = confirmed;
    shownConfirmed.status = PendingCapture::Status::waiting();
    PendingCapture shownElsewhere = elsewhere;
    shownElsewhere.userId = userA;
    const PendingCapture vanished = waitingCapture(userA);
    queue->publish({first, second, shownConfirmed, vanished, shownElsewhere});
    ASSERT_EQ(queue->items().size(), 5);

    IslandServices services;
    services.uploads = queue.get();
    IslandStatusRowsState rows(services);
    rows.retryAll();
    settleDisk(); // each Retry sends once its record is written

    EXPECT_EQ(queue->activeId(), first.id) << "sent at once, in list order";
    const std::optional<PendingCapture> secondNow = record(second.id);
    ASSERT_TRUE(secondNow);
    EXPECT_FALSE(secondNow->nextAttemptAt) << "its next attempt is no longer held back";
    EXPECT_EQ(secondNow->userId, userA) << "owned by who is signed in now";
    EXPECT_EQ(secondNow->lastError, QStringLiteral("offline"));

    waitUntilIdle();
    for (int i = 0; i < 20 && uploaded.size() < 2; ++i)
        waitUntilIdle();
    EXPECT_EQ(uploaded, (QList<QUuid>{first.id, second.id})) << "each once";
    EXPECT_EQ(record(confirmed.id)->status.state, PendingCapture::Status::Case::awaitingConfirmation);
    EXPECT_EQ(record(elsewhere.id)->userId, userB);
    EXPECT_EQ(record(elsewhere.id)->nextAttemptAt, elsewhere.nextAttemptAt) << "another account's recording is left alone";
    EXPECT_FALSE(record(vanished.id));
}

} // namespace
} // namespace quorvel::test
