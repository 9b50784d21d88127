/*
 * Hands out one calendar gateway, one OAuth helper and one e-mail helper for the whole process,
 * each created when its accessor first runs.
 */
#include "AppAccountServices.h"

#include "SafeLinkOpener.h"
#include "account/EmailSignIn.h"
#include "account/OAuthSignIn.h"
#include "gateway/SupabaseService.h"
#include "meetings/CalendarGateway.h"

namespace quorvel {

CalendarGateway &appCalendarGateway()
{
    static CalendarGateway *const instance =
        new CalendarGateway(SupabaseService::shared(), SafeLinkOpener::shared().browserOpener());
    return *instance;
}

OAuthSignIn &appOAuthSignIn()
{
    // Asking appCalendarGateway() here creates the calendar gateway first, whichever accessor the
    // app calls before the others.
    static OAuthSignIn *const instance =
        new OAuthSignIn(SupabaseService::shared(), appCalendarGateway(), SafeLinkOpener::shared().browserOpener());
    return *instance;
}

EmailSignIn &appEmailSignIn()
{
    static EmailSignIn *const instance = new EmailSignIn(SupabaseService::shared());
    return *instance;
}

} // namespace quorvel
