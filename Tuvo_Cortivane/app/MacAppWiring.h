#pragma once

#include "QuorvelMacApp.h"

namespace quorvel {

class MenuBarWindowState;

// The application object's collaborators over the shared services of this process: appOAuthSignIn for
// callbacks, NoteRowGateway::fetchEntryIfPresent for note checks, appCalendarGateway for the calendar's
// authorisation; meeting links open through SafeLinkOpener.
QuorvelMacApp::Collaborators sharedMacAppCollaborators();
// The menu-bar window's state over the shared services (made once, never released).
MenuBarWindowState &sharedMenuBarWindowState();
// Keeps the tray label, the menu-bar window and the meetings' poll in step with the shared services
// and the application's activity.
void followSharedServices(QuorvelMacApp &app);

} // namespace quorvel
