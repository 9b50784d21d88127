#pragma once

#include <QtCore/QStringList>

#include <functional>

class QQuickWindow;

namespace quorvel::test {

// How many frames a window drew while nothing on it changed.
struct IdleFrames
{
    // It stopped drawing for a moment within the ceiling (animations that end had ended).
    bool settled = false;
    // Frames drawn over the observation once it had settled.
    int drawn = 0;
    // The whole process's processor time over the observation, as a share of one core (every thread: the
    // render thread's drawing and the UI thread's timers and bindings).
    double processorShare = 0;
    // The animations running and the busy signs ticking at its end, as "type objectName in parent objectName":
    // what kept drawing.
    QStringList running;
};

// Waits until `window` has drawn no frame for `quietMs` (at most `ceilingMs`), then counts the frames it draws
// over the next `observeMs`. A looping animation draws every frame; an idle window draws none.
IdleFrames framesWhileIdle(QQuickWindow *window, int observeMs = 5000, int quietMs = 500, int ceilingMs = 30000);

// How many frames `window` draws for one change: it first waits for the window to stop drawing (as above), then
// runs `change` and counts the frames until none came for `quietMs` (at most `ceilingMs`). A step of a countdown
// that changes a text and a ring is one frame; -1 when the window never held still before the change.
int framesForOneChange(QQuickWindow *window, const std::function<void()> &change, int quietMs = 300, int ceilingMs = 10000);

// Frames a second `window` draws while `feed` runs every `everyMs` (as a capture publishes its level), counted over
// `observeMs` once the window first held still (as above; -1 when it never did): a live display draws at most one
// frame per change it is fed, a hidden one none.
double framesWhileFed(QQuickWindow *window, const std::function<void()> &feed, int everyMs = 20, int observeMs = 2000,
                      int quietMs = 300, int ceilingMs = 10000);

} // namespace quorvel::test
