/*
 * Posts the change notice with the note's id wrapped in a QVariant as a QUuid, and reads the
 * note's id from inbox rows of type actionsReady.
 */
#include "assistant/TuvoActionsSignal.h"

#include "inbox/AppNotification.h"
#include "support/NotificationCenter.h"

#include <QtCore/QVariant>

namespace quorvel::TuvoActionsSignal {

void postChanged(NotificationCenter &center, const QUuid &entryId)
{
    center.post(tuvoActionsChanged, nullptr, {{entryIdKey, QVariant::fromValue(entryId)}});
}

std::optional<QUuid> entryId(const AppNotification &notification)
{
    if (notification.type != NotificationType::actionsReady)
        return std::nullopt;
    return notification.entryId;
}

} // namespace quorvel::TuvoActionsSignal
