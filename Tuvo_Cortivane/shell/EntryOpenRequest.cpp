#include "EntryOpenRequest.h"

#include "MainWindowRequests.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"

namespace quorvel {

std::optional<EntryOpenRequest> EntryOpenRequest::from(const Notification &notification)
{
    const QVariant payload = MainWindowRequests::payload(notification);
    if (!payload.canConvert<EntryOpenRequest>())
        return std::nullopt;
    return payload.value<EntryOpenRequest>();
}

QCoro::Task<> postOpenEntryRequest(NotificationCenter &center, Clock &clock, QUuid entryId, std::optional<QUuid> taskId)
{
    const QVariantMap payload = MainWindowRequests::withPayload(QVariant::fromValue(EntryOpenRequest{entryId, taskId}));
    center.post(MainWindowRequests::openActions);
    co_await clock.sleep(std::chrono::milliseconds(150));
    center.post(MainWindowRequests::openEntry, nullptr, payload);
    co_await clock.sleep(std::chrono::milliseconds(700));
    center.post(MainWindowRequests::openEntry, nullptr, payload);
}

void postOpenEntryRequest(QUuid entryId, std::optional<QUuid> taskId)
{
    fireAndForget(postOpenEntryRequest(NotificationCenter::shared(), Clock::system(), entryId, taskId),
                  QStringLiteral("OpenEntry"));
}

} // namespace quorvel
