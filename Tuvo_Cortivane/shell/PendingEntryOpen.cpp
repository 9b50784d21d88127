/*
 * Keeps one open request at a time: a newer one replaces the one still waiting, and take() hands
 * it over and empties the slot.
 */
#include "PendingEntryOpen.h"

#include "MainWindowRequests.h"

#include "support/NotificationCenter.h"

namespace quorvel {

PendingEntryOpen::PendingEntryOpen(NotificationCenter &center)
    : QObject(&center)
{
    center.addObserver(MainWindowRequests::openEntry, this, [this](const Notification &notification) {
        const std::optional<EntryOpenRequest> request = EntryOpenRequest::from(notification);
        if (!request)
            return;
        // Stored before the signal goes out, so a directly connected list that calls markTaken()
        // clears this request instead of having it stored after.
        m_pending = request;
        // Lists that exist take it now (markTaken); otherwise it waits for the next one.
        Q_EMIT requested(*request);
    });
}

PendingEntryOpen &PendingEntryOpen::of(NotificationCenter &center)
{
    if (auto *existing = center.findChild<PendingEntryOpen *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new PendingEntryOpen(center);
}

std::optional<EntryOpenRequest> PendingEntryOpen::take()
{
    return std::exchange(m_pending, std::nullopt);
}

} // namespace quorvel
