/*
 * Filters addresses before the desktop opens them, and builds the two browser flows on first use,
 * sign-in on top of the calendar gateway.
 */
#include "BrowserFlows.h"

#include "account/OAuthSignIn.h"
#include "gateway/SupabaseService.h"
#include "meetings/CalendarGateway.h"

#include <QtGui/QDesktopServices>

namespace quorvel {

void openWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

CalendarGateway &sharedCalendarGateway()
{
    // Allocated once and not deleted, so the reference stays valid while the process ends.
    static CalendarGateway *const gateway = new CalendarGateway(SupabaseService::shared(), openWebLink);
    return *gateway;
}

OAuthSignIn &sharedOAuthSignIn()
{
    static OAuthSignIn *const signIn = new OAuthSignIn(SupabaseService::shared(), sharedCalendarGateway(), openWebLink);
    return *signIn;
}

} // namespace quorvel
