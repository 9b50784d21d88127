#pragma once

#include <QtCore/QObject>

#include <functional>

namespace quorvel {

// Work the first window does not need waits until that window has drawn its first frame, so that the start shows
// the window sooner. main() holds such work from its start and lets it go once the main window has drawn; where
// nothing holds it (tests, tools, a start with no window) it runs when asked. User-interface thread only.
namespace FirstFrameWait {

// From now on, run() keeps the work it is given until release().
void hold();
// Runs what was kept, in the order it came; run() runs at once from then on.
void release();
// Whether work is being kept.
bool holding();
// Runs `work` now, or once released when held; not at all when `context` has been destroyed by then.
void run(QObject *context, std::function<void()> work);

} // namespace FirstFrameWait
} // namespace quorvel
