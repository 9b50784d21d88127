#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>

class QWindow;

namespace quorvel::X11WindowShape {

// The X SHAPE requests our floating panels use, in one place. Rectangles are in the window's own pixels.
// Away from X11 (Wayland, offscreen) each call does nothing and the queries answer nothing.

// Whether the application talks to an X server.
bool available();
// Only these rectangles of the window are drawn (an empty list: none of it).
void setBounding(QWindow *window, const QList<QRect> &rectangles);
// The whole rectangle is drawn again.
void clearBounding(QWindow *window);
// Only these rectangles take the pointer.
void setInput(QWindow *window, const QList<QRect> &rectangles);
// What the server holds as the window's bounding shape (one rectangle when unshaped): for tests.
QList<QRect> bounding(QWindow *window);
// The same for the area of the window that takes the pointer.
QList<QRect> input(QWindow *window);

} // namespace quorvel::X11WindowShape
