#include "HudNotice.h"

#include "AppNotificationCenter.h"

#include "notifications/UserNotificationCenter.h"
#include "support/FireAndForget.h"

namespace quorvel::HudNotice {

void post(const QString &identifier, const QString &title, const QString &body)
{
    NotificationRequest request;
    request.identifier = identifier;
    request.content.title = title;
    request.content.body = body;
    // The tag names the HUD; a failure's message is the service's, never the notice's words.
    fireAndForget(appNotificationCenter().add(std::move(request)), identifier + QStringLiteral(" notice"));
}

void withdraw(const QString &identifier)
{
    appNotificationCenter().removeDeliveredNotifications({identifier});
}

} // namespace quorvel::HudNotice
