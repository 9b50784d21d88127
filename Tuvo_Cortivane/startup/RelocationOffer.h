#pragma once

namespace quorvel {

// The offer to move the application out of a disk image it was started from. Linux has no disk-image
// installs: packages, AppImages and builds run where they are and keep shortcuts, permissions and the
// login entry across restarts, so the answer is always no and the offer never shows.
bool isRunningFromDiskImage();
// Runs once per launch after launching finished; does nothing while `isRunningFromDiskImage` is false.
void offerMoveToApplications();

} // namespace quorvel
