#pragma once

#include <QtCore/QUrl>

namespace quorvel {

class CalendarGateway;
class OAuthSignIn;

// The gateway's round trips through the browser (sign-in, calendar authorisation), built once over the
// shared gateway. Pages they open go through openWebLink.
CalendarGateway &sharedCalendarGateway();
OAuthSignIn &sharedOAuthSignIn();

// Opens an http or https address with a host in the user's browser; anything else is dropped.
void openWebLink(const QUrl &url);

} // namespace quorvel
