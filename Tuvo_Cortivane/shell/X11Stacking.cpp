/*
 * Finds what covers a window on an X display and moves windows in the stack. Queries and moves go
 * over Qt's connection, while a second one only listens to the root: its socket wakes
 * readEvents(), which starts a short timer, and the timer emits stackingChanged. The server's
 * order lists the root's children, which under a window manager are frames, so windows are turned
 * into their top-level ancestor before they are compared. Where the position cannot be found out,
 * a window counts as visible and as already above.
 */
#include "X11Stacking.h"

#include "X11Connection.h"

#include "ItemOnScreenWatch.h"

#include <QtCore/QList>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quorvel {

namespace {

// Reads a single window id. A property of another type comes back without a value, so it gives
// XCB_WINDOW_NONE just as an absent one does.
xcb_window_t windowProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = XCB_WINDOW_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// The root's children, bottom first.
QList<xcb_window_t> stackingOrder(xcb_connection_t *connection)
{
    // A failed query gives an empty list, in which every lookup returns -1.
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, x11Root(connection)), nullptr);
    QList<xcb_window_t> children;
    if (tree) {
        const xcb_window_t *all = xcb_query_tree_children(tree);
        children = QList<xcb_window_t>(all, all + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    return children;
}

// The child of the root that holds `window`: a window manager's frame, or the window itself.
xcb_window_t topLevelOf(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_window_t root = x11Root(connection);
    // Climbs one parent at a time: for client 5 in frame 9 under the root, the first round moves
    // to 9 and the second finds the root as its parent and returns 9. A failed query returns the
    // window reached so far, and 16 rounds bound the climb.
    for (int depth = 0; depth < 16 && window != XCB_WINDOW_NONE; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
    return window;
}

bool hasAtom(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t wanted)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4 && !found; ++i)
            found = atoms[i] == wanted;
    }
    std::free(reply);
    return found;
}

// A window kept on top that the manager holds in the normal layer: it took the window on again while still
// forgetting its last hiding, and wiped the state it was shown with. Asked again, as a pager would.
void keepInTopLayer(xcb_connection_t *connection, QWindow *window, xcb_window_t id)
{
    if (!window->flags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    const xcb_atom_t state = x11Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = x11Atom(connection, "_NET_WM_STATE_ABOVE");
    // A window that already carries the state gets no message, so restacking it often does not
    // repeat the request.
    if (state == XCB_ATOM_NONE || above == XCB_ATOM_NONE || hasAtom(connection, id, state, above))
        return;
    // Zeroed first, so the second state slot, data32[2], stays empty.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = state;
    event.data.data32[0] = 1; // add
    event.data.data32[1] = above;
    // The source indication of the EWMH message: 2 stands for a pager.
    event.data.data32[3] = 2;
    // Sent to the root with the masks a window manager selects there, which is how the message
    // reaches it and not the window.
    xcb_send_event(connection, 0, x11Root(connection), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
}

// winId() would create a native window where none exists, so the handle is tested first; a window
// without one yields XCB_WINDOW_NONE.
xcb_window_t idOf(QWindow *window)
{
    return window && window->handle() ? xcb_window_t(window->winId()) : xcb_window_t(XCB_WINDOW_NONE);
}

// The rectangles are relative to their window's origin, and `at` shifts them to the root: with
// `at` (100, 50), a part at (5, 5) lands at (105, 55).
QRegion regionOf(xcb_shape_get_rectangles_reply_t *shape, QPoint at)
{
    QRegion region;
    const xcb_rectangle_t *parts = xcb_shape_get_rectangles_rectangles(shape);
    for (int r = 0; r < xcb_shape_get_rectangles_rectangles_length(shape); ++r)
        region += QRect(at.x() + parts[r].x, at.y() + parts[r].y, parts[r].width, parts[r].height);
    return region;
}

} // namespace

// The timer and its connection come before the early returns, so the object also exists off X11,
// where it never emits.
X11Stacking::X11Stacking()
    : m_coalesce(std::make_unique<QTimer>())
{
    m_coalesce->setSingleShot(true);
    // An island animating moves its cards every frame: one look per few frames is enough.
    m_coalesce->setInterval(20);
    connect(m_coalesce.get(), &QTimer::timeout, this, &X11Stacking::stackingChanged);
    if (!x11Connection())
        return;
    // What is on screen counts what other programs' windows cover (X11 tells a covered window nothing).
    ItemOnScreenWatch::setCoverage([](QWindow *window, const QRect &area) {
        return !visibleRegion(window, area, Coverers::otherPrograms).isEmpty();
    });
    connect(this, &X11Stacking::stackingChanged, this, [] { ItemOnScreenWatch::coverageChanged(); });
    // A connection of its own, so selecting the root's structure events leaves Qt's selection alone.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, and that object must be released too.
    // m_connection then stays null and no notifier is made.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    // The first mask reports changes to the root's children, the second the root's properties,
    // where a window manager announces itself.
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, x11Root(connection), XCB_CW_EVENT_MASK, &mask);
    // Nothing else is written on this connection, so without the flush the selection would sit in
    // the buffer and no event would arrive.
    xcb_flush(connection);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11Stacking::readEvents);
}

X11Stacking::~X11Stacking()
{
    // The notifier goes first, because disconnecting closes the descriptor it watches.
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(static_cast<xcb_connection_t *>(m_connection));
}

X11Stacking &X11Stacking::shared()
{
    // Made on the first call and never deleted, so references to it hold until the process ends.
    static X11Stacking *stacking = new X11Stacking;
    return *stacking;
}

void X11Stacking::readEvents()
{
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    bool changed = false;
    // Polls until the queue is empty: xcb may read several events from the socket at once, and the
    // notifier does not fire again for those already in memory.
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
        // The top bit marks events made by another client's send request: 150 becomes 22,
        // XCB_CONFIGURE_NOTIFY.
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_PROPERTY_NOTIFY:
            changed = true;
            break;
        default:
            break;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(connection)) {
        // A broken connection's descriptor stays readable, so an enabled notifier would fire
        // without end.
        m_notifier->setEnabled(false);
        return;
    }
    // Not restarted while it runs, so a stream of changes is still heard every 20 ms.
    if (changed && !m_coalesce->isActive())
        m_coalesce->start();
}

// Off X11 the answer is true, so callers do not take over work that a manager would do.
bool X11Stacking::windowManagerPresent()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return true;
    const xcb_atom_t check = x11Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t child = windowProperty(connection, x11Root(connection), check);
    // A manager that went away leaves the root's property behind; its own window answers only while it lives.
    return child != XCB_WINDOW_NONE && windowProperty(connection, child, check) == child;
}

bool X11Stacking::windowManagerKeepsAbove()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return true;
    // The list of supported features stands on the root as well and may outlast its manager, so a
    // living manager is required first.
    if (!windowManagerPresent())
        return false;
    const xcb_atom_t supported = x11Atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t above = x11Atom(connection, "_NET_WM_STATE_ABOVE");
    return supported != XCB_ATOM_NONE && above != XCB_ATOM_NONE && hasAtom(connection, x11Root(connection), supported, above);
}

// Starts with the whole area in root coordinates and subtracts each window above. An area 100 wide
// at x 0 in a window at root x 300 spans 300 to 400; a full-height cover from 380 on leaves the
// first 80.
QRegion X11Stacking::visibleRegion(QWindow *window, const QRect &area, Coverers coverers, const QList<QWindow *> &partsOfIt)
{
    xcb_connection_t *connection = x11Connection();
    const xcb_window_t id = idOf(window);
    if (!connection || id == XCB_WINDOW_NONE || area.isEmpty())
        return QRegion(area);
    const xcb_window_t root = x11Root(connection);
    // Translating the point (0, 0) gives the window's origin on the root, however deep it sits
    // inside a frame.
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (!origin)
        return QRegion(area);
    const QPoint offset(origin->dst_x, origin->dst_y);
    std::free(origin);

    const QList<xcb_window_t> order = stackingOrder(connection);
    const qsizetype own = order.indexOf(topLevelOf(connection, id));
    // The window went away or the tree could not be read; nothing is known to cover it.
    if (own < 0)
        return QRegion(area);
    QList<xcb_window_t> ignored;
    if (coverers == Coverers::otherPrograms || coverers == Coverers::otherProgramsNotOverlays) {
        for (QWindow *mine : QGuiApplication::topLevelWindows()) {
            // The order holds frames, so our windows are listed by their frames as well; a plain
            // window id would not match under a manager.
            if (mine->handle() && mine->isVisible())
                ignored.append(topLevelOf(connection, xcb_window_t(mine->winId())));
        }
    }
    for (QWindow *part : partsOfIt) {
        if (part && part->handle() && part->isVisible())
            ignored.append(topLevelOf(connection, xcb_window_t(part->winId())));
    }
    QRegion visible(area.translated(offset));
    // The four requests for one window, sent but not yet answered.
    struct Probe
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_shape_get_rectangles_cookie_t shape;
        xcb_shape_get_rectangles_cookie_t input;
    };
    QList<Probe> probes;
    // The order runs bottom first, so only entries after our own can cover it.
    for (qsizetype i = own + 1; i < order.size(); ++i) {
        const xcb_window_t above = order.at(i);
        if (ignored.contains(above))
            continue;
        probes.append({xcb_get_window_attributes(connection, above), xcb_get_geometry(connection, above),
                       xcb_shape_get_rectangles(connection, above, XCB_SHAPE_SK_BOUNDING),
                       xcb_shape_get_rectangles(connection, above, XCB_SHAPE_SK_INPUT)});
    }
    // All requests went out before the first reply is awaited, so ten windows cost about one round
    // trip and not forty. Each cookie is collected here, and each reply freed, even for windows
    // that turn out not to count.
    for (const Probe &probe : probes) {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(connection, probe.attributes, nullptr);
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, probe.geometry, nullptr);
        xcb_shape_get_rectangles_reply_t *shape = xcb_shape_get_rectangles_reply(connection, probe.shape, nullptr);
        xcb_shape_get_rectangles_reply_t *input = xcb_shape_get_rectangles_reply(connection, probe.input, nullptr);
        // A window that lets every click through is a compositing manager's overlay (it shows what lies
        // below), not a program's window in front.
        const bool passesClicks = input && xcb_shape_get_rectangles_rectangles_length(input) == 0;
        // override_redirect marks a window that bypasses the manager, such as a menu.
        const bool overlay = (coverers == Coverers::otherProgramsNotOverlays || coverers == Coverers::managedWindows)
            && attributes && attributes->override_redirect;
        // The replies are null for a window destroyed since the tree was read, which then covers
        // nothing. Unmapped and input-only windows show nothing, so they do not count either.
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !passesClicks && !overlay) {
            // The geometry gives the outer corner of the border, while shapes count from inside
            // it: x 10 with a border of 2 gives 12.
            const QPoint at(geometry->x + geometry->border_width, geometry->y + geometry->border_width);
            // Without a shape reply the full rectangle counts as covered.
            QRegion covered = shape ? regionOf(shape, at) : QRegion(QRect(at, QSize(geometry->width, geometry->height)));
            // Nor does any area of it that lets clicks through: weston frames a window with a clear margin, and
            // the app opens that margin's input over the island, which shows and answers there.
            if (input)
                covered &= regionOf(input, at);
            visible -= covered;
        }
        std::free(attributes);
        std::free(geometry);
        std::free(shape);
        std::free(input);
    }
    return visible.translated(-offset);
}

void X11Stacking::raise(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    const xcb_window_t id = idOf(window);
    if (!connection || id == XCB_WINDOW_NONE)
        return;
    // With a manager Qt's own raise() does the work; without one the server is told directly.
    if (windowManagerPresent()) {
        window->raise();
        return;
    }
    const quint32 above = XCB_STACK_MODE_ABOVE;
    // Stack mode alone, with no sibling, puts the window above all its siblings.
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection);
}

void X11Stacking::stackAbove(QWindow *window, QWindow *sibling)
{
    xcb_connection_t *connection = x11Connection();
    const xcb_window_t id = idOf(window);
    const xcb_window_t other = idOf(sibling);
    if (!connection || id == XCB_WINDOW_NONE || other == XCB_WINDOW_NONE)
        return;
    // A window the manager has not taken on (yet, or no more: shown again while its last hiding was still
    // being handled) has no frame, and the manager ignores a restack asked for it: it is stacked directly.
    const bool managed = topLevelOf(connection, id) != id;
    // A managed window lies inside a frame, so only the manager can move it in the stack.
    if (windowManagerPresent() && managed) {
        keepInTopLayer(connection, window, id);
        // As a pager asks: the manager restacks the frames.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = x11Atom(connection, "_NET_RESTACK_WINDOW");
        event.data.data32[0] = 2;
        // The sibling is named by its own id here, not by its frame's as in the direct call below.
        event.data.data32[1] = other;
        event.data.data32[2] = XCB_STACK_MODE_ABOVE;
        xcb_send_event(connection, 0, x11Root(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
    } else {
        // The server accepts only a true sibling, a child of the same parent, hence the other
        // window's top level. The values must follow the order of the mask bits, sibling before
        // mode.
        const quint32 values[] = {topLevelOf(connection, other), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    // No reply is awaited in either branch, so the buffered request is pushed out here.
    xcb_flush(connection);
}

bool X11Stacking::isStackedAbove(QWindow *window, QWindow *sibling)
{
    xcb_connection_t *connection = x11Connection();
    const xcb_window_t id = idOf(window);
    const xcb_window_t other = idOf(sibling);
    // An unknown position counts as already above, so a caller sees nothing to correct.
    if (!connection || id == XCB_WINDOW_NONE || other == XCB_WINDOW_NONE)
        return true;
    const QList<xcb_window_t> order = stackingOrder(connection);
    // A window missing from the order has index -1 and so is never above another; two windows with
    // the same top level give false.
    return order.indexOf(topLevelOf(connection, id)) > order.indexOf(topLevelOf(connection, other));
}

} // namespace quorvel
