/*
 * Maps a push's payload to how the app presents it.
 */
#include "assistant/TuvoPushPolicy.h"

#include "inbox/AppNotification.h"

#include <QtCore/QMetaType>

namespace quorvel::TuvoPushPolicy {

Presentation classify(const QVariantMap &userInfo)
{
    const QVariant type = userInfo.value(QStringLiteral("type"));
    // A byte array would also convert through toString(), so the stored type must be text first.
    if (type.typeId() == QMetaType::QString && type.toString() == toString(NotificationType::actionsReady))
        return {};
    return Presentation{.banner = true, .sound = true, .badge = true, .list = false};
}

} // namespace quorvel::TuvoPushPolicy
