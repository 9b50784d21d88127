#pragma once

class QWindow;

namespace quorvel::X11Withdrawal {

// A window hidden and at once shown again can lose its map: the show reaches the window manager while the
// window still sits in the frame the hide is about to take away, and once the manager has let the window
// go nothing maps it. Watches a window just shown until the manager has taken it on (WM_STATE normal),
// and maps it again, with the desktop and the state it had asked for, if the manager lets go of it
// unmapped in between. Ends when the window is hidden; X11 only (nothing elsewhere).
void watchShow(QWindow *window);

} // namespace quorvel::X11Withdrawal
