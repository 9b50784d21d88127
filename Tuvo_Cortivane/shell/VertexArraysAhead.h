#pragma once

#include <QtCore/QObject>

class QQuickWindow;

namespace quorvel {

// Mesa keeps a vertex array in a merged form for its first four draws with new buffers, then turns it to a
// dynamic form for good; the vertex layout its shaders are compiled for changes with it, so each vertex program
// drawn after that is compiled a second time. Qt Quick points the array at new buffers for each batch, so a
// window whose frame holds more than four batches paid one more compile per program in its first frame: tens of
// milliseconds with the software renderer, the main window's first frame among them. Each Qt Quick window of
// the app has its array turned before its first batch, so the first compile is the one that stays; again
// whenever its scene graph starts afresh (a new context has a new array). Only with Mesa's OpenGL; elsewhere
// it does nothing.
class VertexArraysAhead final : public QObject
{
public:
    // Follows every Qt Quick window of the application for the rest of the run.
    static void install();

    // Turns `window`'s array before each first frame of its scene graph. Once per window; install() calls it for
    // each window as its native window is made.
    static void follow(QQuickWindow &window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace quorvel
