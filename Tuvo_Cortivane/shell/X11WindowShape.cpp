/*
 * Sets and reads a window's bounding shape (what of it exists on screen) and input shape (where it
 * takes the pointer) with the X shape extension. The public functions pick the kind, and two
 * helpers do the work. Writes are flushed at once, reads wait for the reply, and off X11 writes do
 * nothing and reads return an empty list.
 */
#include "X11WindowShape.h"

#include "X11Connection.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace quorvel::X11WindowShape {

namespace {

// Replaces the whole shape. An empty list is sent too and leaves an empty shape: no part shows, or
// no part takes clicks. That differs from clearBounding(), which removes the shape.
void setRectangles(QWindow *window, xcb_shape_kind_t kind, const QList<QRect> &rectangles)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    QList<xcb_rectangle_t> parts;
    parts.reserve(rectangles.size());
    for (const QRect &part : rectangles) {
        if (!part.isEmpty())
            parts.append({qint16(part.x()), qint16(part.y()), quint16(part.width()), quint16(part.height())});
    }
    // Unsorted promises the server nothing about order, so callers may pass the rectangles as they
    // come.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(window->winId()), 0,
                         0, quint32(parts.size()), parts.constData());
    xcb_flush(connection);
}

QList<QRect> rectangles(QWindow *window, xcb_shape_kind_t kind)
{
    xcb_connection_t *connection = x11Connection();
    // The handle is tested because winId() would create a native window just to read its shape.
    if (!connection || !window || !window->handle())
        return {};
    xcb_shape_get_rectangles_reply_t *reply =
        xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, xcb_window_t(window->winId()), kind), nullptr);
    QList<QRect> rectangles;
    if (reply) {
        const xcb_rectangle_t *parts = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            rectangles.append(QRect(parts[i].x, parts[i].y, parts[i].width, parts[i].height));
    }
    std::free(reply);
    return rectangles;
}

} // namespace

bool available()
{
    return x11Connection() != nullptr;
}

void setBounding(QWindow *window, const QList<QRect> &rectangles)
{
    setRectangles(window, XCB_SHAPE_SK_BOUNDING, rectangles);
}

void clearBounding(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    // A mask of None gives the window its whole rectangle back.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, xcb_window_t(window->winId()), 0, 0, XCB_NONE);
    xcb_flush(connection);
}

// With an empty list every click falls through to what lies below.
void setInput(QWindow *window, const QList<QRect> &rectangles)
{
    setRectangles(window, XCB_SHAPE_SK_INPUT, rectangles);
}

QList<QRect> bounding(QWindow *window)
{
    return rectangles(window, XCB_SHAPE_SK_BOUNDING);
}

QList<QRect> input(QWindow *window)
{
    return rectangles(window, XCB_SHAPE_SK_INPUT);
}

} // namespace quorvel::X11WindowShape
