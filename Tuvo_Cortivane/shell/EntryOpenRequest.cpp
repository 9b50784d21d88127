/*
 * Carries a note and an optional task through the notification centre. The sender wraps the
 * request in a payload under one key and posts it on a timed schedule; from() takes it out again
 * on the receiving side.
 */
#include "EntryOpenRequest.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"

namespace quorvel {

namespace {
// The main window's request names and payload key (see its request table).
const QString openActionsRequest = QStringLiteral("Quorvel.OpenActions");
const QString openEntryRequest = QStringLiteral("Quorvel.OpenEntry");
const QString requestPayloadKey = QStringLiteral("object");
} // namespace

std::optional<EntryOpenRequest> EntryOpenRequest::from(const Notification &notification)
{
    // A missing key yields an invalid value, which fails the conversion test just as a payload of
    // another type does.
    const QVariant payload = notification.userInfo.value(requestPayloadKey);
    if (!payload.canConvert<EntryOpenRequest>())
        return std::nullopt;
    return payload.value<EntryOpenRequest>();
}

// The centre and clock are held by reference across both sleeps, so they must outlive the 850 ms
// this takes.
QCoro::Task<> postOpenEntryRequest(NotificationCenter &center, Clock &clock, QUuid entryId, std::optional<QUuid> taskId)
{
    const QVariantMap payload{{requestPayloadKey, QVariant::fromValue(EntryOpenRequest{entryId, taskId})}};
    center.post(openActionsRequest);
    co_await clock.sleep(std::chrono::milliseconds(150));
    center.post(openEntryRequest, nullptr, payload);
    co_await clock.sleep(std::chrono::milliseconds(700));
    // Receivers may get the same request twice, at 150 and 850 ms.
    center.post(openEntryRequest, nullptr, payload);
}

void postOpenEntryRequest(QUuid entryId, std::optional<QUuid> taskId)
{
    fireAndForget(postOpenEntryRequest(NotificationCenter::shared(), Clock::system(), entryId, taskId),
                  QStringLiteral("OpenEntry"));
}

} // namespace quorvel
