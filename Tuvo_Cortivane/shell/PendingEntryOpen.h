#pragma once

#include "EntryOpenRequest.h"

#include <QtCore/QObject>

#include <optional>

namespace quorvel {

class NotificationCenter;

// The "open this note" requests of one notification centre ("Quorvel.OpenEntry", from Ask, the map, the
// search palette, notifications and note links). A request is handed to every notes list that exists;
// when none does yet (the window switches to Notes in the same turn), it waits here until the first list
// that appears takes it, so Notes opens on the asked note instead of its first row.
// The main window's state makes the one of its notification centre when it appears (`PendingEntryOpen::of`).
class PendingEntryOpen : public QObject
{
    Q_OBJECT

public:
    // The one of `center`, made on first use as its child; it listens from then on.
    static PendingEntryOpen &of(NotificationCenter &center);

    // The request no list has taken, once.
    std::optional<EntryOpenRequest> take();
    // A list that handled `requested` says so, and the request waits no longer.
    void markTaken() { m_pending.reset(); }

Q_SIGNALS:
    void requested(const quorvel::EntryOpenRequest &request);

private:
    explicit PendingEntryOpen(NotificationCenter &center);

    std::optional<EntryOpenRequest> m_pending;
};

} // namespace quorvel
