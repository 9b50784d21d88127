#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;
class NotificationCenter;
struct Notification;

// A note to open, and optionally a task in it. Travels in "Quorvel.OpenEntry" under the user-info key "object".
struct EntryOpenRequest
{
    QUuid entryId;
    std::optional<QUuid> taskId;

    static std::optional<EntryOpenRequest> from(const Notification &notification);
    friend bool operator==(const EntryOpenRequest &, const EntryOpenRequest &) = default;
};

// Opens a note at a task: "Quorvel.OpenActions", 0.15 s later "Quorvel.OpenEntry", and the same request
// again 0.7 s after that, so a page that appears late still gets it. Always runs to the end.
QCoro::Task<> postOpenEntryRequest(NotificationCenter &center, Clock &clock, QUuid entryId,
                                   std::optional<QUuid> taskId = std::nullopt);
// The same over the shared centre and the system clock, for callers that do not wait.
void postOpenEntryRequest(QUuid entryId, std::optional<QUuid> taskId = std::nullopt);

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::EntryOpenRequest)
