#pragma once

namespace quorvel {

class CalendarGateway;
class EmailSignIn;
class OAuthSignIn;

// The app's sign-in and calendar-connection helpers over SupabaseService::shared(); browser pages open only
// through SafeLinkOpener. Built on first use, never released.
CalendarGateway &appCalendarGateway();
OAuthSignIn &appOAuthSignIn();
EmailSignIn &appEmailSignIn();

} // namespace quorvel
