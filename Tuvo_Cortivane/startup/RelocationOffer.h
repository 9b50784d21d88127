#pragma once

#include <QtCore/QString>

namespace quorvel {

// Whether this program runs from a temporary mount that will be gone after a restart. Packages and builds
// run where they are. An AppImage runs from its own mount under "/.mount_", but the runtime names the image
// in $APPIMAGE, which the login entry starts instead; only a program inside such a mount with no $APPIMAGE
// (the mount's contents started by hand) has nothing lasting a login entry could point at.
bool isRunningFromDiskImage();
bool isTemporaryMount(const QString &programFolder, const QString &appImage);
// Runs once per launch after launching finished; Linux has no move to offer, so it does nothing.
void offerMoveToApplications();

} // namespace quorvel
