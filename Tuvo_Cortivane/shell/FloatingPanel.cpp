#include "FloatingPanel.h"

#include "OpaquePanelShape.h"
#include "ToplevelsUnderLock.h"
#include "X11Connection.h"
#include "X11Stacking.h"
#include "X11Withdrawal.h"
#include "session/DesktopSession.h"
#include "support/Clock.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QRegion>
#include <QtGui/QWindow>
#include <QtQuick/QQuickWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <cstdlib>
#include <cstring>

namespace quorvel::FloatingPanel {

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFF;
// How long a panel that moves only as it maps waits for the moves asked of it to stop before it maps again.
constexpr auto remapSettleTime = std::chrono::milliseconds(150);
// How long a show keeps mapping a panel the manager left elsewhere again where it was put: weston on a busy machine
// takes a window in late, but within seconds.
constexpr Clock::Duration placementPatience = std::chrono::seconds(15);

xcb_atom_t desktopAtom(xcb_connection_t *connection)
{
    return x11Atom(connection, "_NET_WM_DESKTOP");
}

void putOnAllDesktops(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t atom = desktopAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window->winId());
    // Read by the window manager when the window maps…
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // …and asked of it for a window that is already mapped.
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof(message));
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom;
    message.data.data32[0] = allDesktops;
    message.data.data32[1] = 1; // a normal application
    xcb_send_event(connection, 0, x11Root(connection), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

// Raises its window again whenever another program's window covers some of it (under a Wayland
// compositor's X window manager, any managed window, the app's own too). Menus, tooltips and screen lockers
// (windows that bypass the manager themselves) are left above.
class AboveKeeper final : public QObject
{
public:
    static inline const QString name = QStringLiteral("aboveKeeper");

    explicit AboveKeeper(QWindow *window)
        : QObject(window)
        , m_window(window)
        , m_coverers(DesktopSession::isWayland() ? X11Stacking::Coverers::managedWindows
                                                 : X11Stacking::Coverers::otherProgramsNotOverlays)
    {
        setObjectName(name);
        connect(&X11Stacking::shared(), &X11Stacking::stackingChanged, this, &AboveKeeper::keepAbove);
    }

    void keepAbove()
    {
        if (!m_window->isVisible() || !m_window->handle())
            return;
        const QRect whole(QPoint(), m_window->size());
        if (X11Stacking::visibleRegion(m_window, whole, m_coverers) != QRegion(whole))
            X11Stacking::raise(m_window);
    }

private:
    QWindow *m_window;
    X11Stacking::Coverers m_coverers;
};

// How a panel was last shown, so it can be shown the same way at another place.
class ShownWith final : public QObject
{
public:
    static inline const QString name = QStringLiteral("shownWith");

    explicit ShownWith(QWindow *window)
        : QObject(window)
    {
        setObjectName(name);
        remapSettle.setSingleShot(true);
        remapSettle.setInterval(remapSettleTime);
    }

    // Found by name: it has no meta-object of its own to be told apart by.
    static ShownWith *of(QWindow *window)
    {
        return static_cast<ShownWith *>(window->findChild<QObject *>(name, Qt::FindDirectChildrenOnly));
    }

    Layer layer = Layer::aboveOthers;
    std::function<void()> beforeMapping;
    // Where it was mapped: where a manager that moves a window only as it maps keeps it.
    QPoint at;
    // Panels shown later have higher numbers: such a manager stacks them above this one.
    quint64 serial = 0;
    // A panel following an animation is asked to move at every frame. Mapped anew at each, a fresh window would
    // map and go again before the manager has placed it: weston then leaves it at its frame's corner, draws the
    // last one where X has none, or hands the focus back to the window under it. The panel is mapped once, where
    // the moves end.
    QTimer remapSettle;
    QRect remapTo;
    // Until when (on the monotonic clock) a panel the manager left elsewhere is mapped again where it was put:
    // set by each show the app asks for, kept by the nudge's own.
    Clock::Duration placeUntil{};
    // How long the next nudge waits between its looks: longer after each map the manager did not place.
    Clock::Duration nudgeWait{100};
    bool nudging = false;
};

void showAgain(QWindow *window, ShownWith &shown, const QRect &frame);

quint64 lastShowSerial = 0;

// Where the X server has the window's top left corner, after a round trip: every move asked before it is handled.
std::optional<QPoint> serverTopLeft(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->handle())
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, x11Root(connection), 0, 0), nullptr);
    if (!origin)
        return std::nullopt;
    const QPoint at(origin->dst_x, origin->dst_y);
    std::free(origin);
    return at;
}

// On a busy machine weston at times takes a mapped X window in after its first frame was committed, and leaves
// it at its own corner, or takes it in only seconds later. Once shown, a panel the manager does not have where it
// was put is drawn again and, if that does not move it, mapped again there, each time waiting longer for the
// manager to take it in, until it lands or the time its show allows is over.
class PlacementNudge final : public QObject
{
public:
    static inline const QString name = QStringLiteral("placementNudge");
    static constexpr Clock::Duration firstLook{100};
    static constexpr Clock::Duration longestLook{1600};

    PlacementNudge(QWindow *window, QPoint at, Clock::Duration wait)
        : QObject(window)
        , m_window(window)
        , m_at(at)
        , m_wait(wait)
    {
        setObjectName(name);
        window->installEventFilter(this);
        // Looked at even when no frame is ever shown: a window the manager has not taken in has none.
        lookIn(m_wait);
    }

    // Gives way to the nudge of a newer show.
    void retire()
    {
        setObjectName(QString());
        m_look.reset();
        m_window->removeEventFilter(this);
        deleteLater();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed() && !m_drawn)
            lookIn(firstLook);
        return false;
    }

private:
    void lookIn(Clock::Duration delay)
    {
        m_look = Clock::system().singleShot(delay, [this] { look(); });
    }

    void look()
    {
        ShownWith *shown = ShownWith::of(m_window);
        if (!shown || !m_window->isVisible() || shown->remapSettle.isActive() || shown->at != m_at) {
            retire();
            return;
        }
        if (isPlaced()) {
            shown->nudgeWait = firstLook;
            retire();
            return;
        }
        // Left where the manager has it: it is still shown, and a later show places it anew.
        if (Clock::system().monotonic() >= shown->placeUntil) {
            retire();
            return;
        }
        if (!m_window->isExposed()) {
            lookIn(m_wait);
            return;
        }
        if (!m_drawn) {
            m_drawn = true;
            if (auto *quick = qobject_cast<QQuickWindow *>(m_window))
                quick->update();
            else
                m_window->requestUpdate();
            lookIn(m_wait);
            return;
        }
        retire();
        shown->nudgeWait = std::min(m_wait * 2, longestLook);
        shown->nudging = true;
        showAgain(m_window, *shown, QRect(m_at, m_window->size()));
        shown->nudging = false;
    }

    // Where it was put, in the frame the manager keeps it in: before the manager takes it in, the server has it
    // where it was asked to be, which says nothing of where the manager will put it.
    bool isPlaced() const;

    QWindow *m_window;
    QPoint m_at;
    Clock::Duration m_wait;
    std::unique_ptr<ClockTimer> m_look;
    bool m_drawn = false;
};

// Passes each move of the frame a window manager keeps the window in on to Qt, where the manager's own moves tell
// the window nothing (weston's); ends as the window hides.
class ManagerMoveFollower final : public QObject, public QAbstractNativeEventFilter
{
public:
    static inline const QString name = QStringLiteral("managerMoveFollower");

    ManagerMoveFollower(QWindow *window, xcb_connection_t *connection, xcb_window_t frame)
        : QObject(window)
        , m_window(window)
        , m_frame(frame)
    {
        setObjectName(name);
        const uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_change_window_attributes(connection, frame, XCB_CW_EVENT_MASK, mask);
        xcb_flush(connection);
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                deleteLater();
        });
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ManagerMoveFollower() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    xcb_window_t frame() const { return m_frame; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) == XCB_CONFIGURE_NOTIFY
            && reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == m_frame) {
            QMetaObject::invokeMethod(this, [this] {
                if (m_window && m_window->isVisible())
                    takeInManagerMove(m_window);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWindow> m_window;
    xcb_window_t m_frame;
};

// The window the manager keeps `id` in, or none.
xcb_window_t frameOf(xcb_connection_t *connection, xcb_window_t id)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    const xcb_window_t parent = tree && tree->parent != tree->root ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    return parent;
}

bool PlacementNudge::isPlaced() const
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !m_window->handle())
        return true;
    return frameOf(connection, xcb_window_t(m_window->winId())) != XCB_WINDOW_NONE && serverTopLeft(m_window) == m_at;
}

// Shows the panel again as it was last shown, at `frame`.
void showAgain(QWindow *window, ShownWith &shown, const QRect &frame)
{
    // Copied: showing again replaces what they are read from.
    const Layer layer = shown.layer;
    const std::function<void()> beforeMapping = shown.beforeMapping;
    window->hide();
    window->resize(frame.size());
    show(window, frame.topLeft(), layer, beforeMapping);
}

// Maps the panel again at `frame` once no other move was asked for a while.
void showAgainWhenSettled(QWindow *window, ShownWith &shown, const QRect &frame)
{
    shown.remapTo = frame;
    if (!shown.remapSettle.isActive()) {
        QObject::disconnect(&shown.remapSettle, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(&shown.remapSettle, &QTimer::timeout, &shown, [window, &shown] {
            if (window->isVisible())
                showAgain(window, shown, shown.remapTo);
        });
    }
    shown.remapSettle.start();
    // The size needs no map; the place waits.
    window->resize(frame.size());
}

// Whether a panel of `layer` shown now bypasses the window manager.
bool bypassesWindowManager(Layer layer)
{
    if (!x11Connection())
        return false;
    // Weston's lock screen covers only the windows its manager holds: a panel that passed the manager by would
    // show the user's words over it.
    if (ToplevelsUnderLock::applies())
        return false;
    switch (layer) {
    case Layer::aboveOthers:
    case Layer::overTheApp:
        return false;
    case Layer::overFullScreen:
        return true;
    }
    return false;
}

} // namespace

QPoint bottomCentre(const QRect &available, const QSize &size, int bottomOffset)
{
    const int x = available.x() + (available.width() - size.width()) / 2;
    const int y = available.y() + available.height() - bottomOffset - size.height();
    return {x, y};
}

QPoint topRight(const QRect &available, const QSize &size, int margin)
{
    return {available.x() + available.width() - margin - size.width(), available.y() + margin};
}

void show(QWindow *window, QPoint position, Layer layer, const std::function<void()> &beforeMapping)
{
    if (!window)
        return;
    ShownWith *shown = ShownWith::of(window);
    if (!shown)
        shown = new ShownWith(window);
    shown->layer = layer;
    shown->beforeMapping = beforeMapping;
    // A shown panel asked to stand elsewhere, where it moves only as it maps, is mapped again there. Asked to stay
    // where it is (where Qt has it), it stays, or goes on where it is on its way to.
    if (movesOnlyAsItMaps() && window->isVisible()) {
        const bool onItsWay = shown->remapSettle.isActive();
        const bool staysPut = position == window->position();
        if (onItsWay && staysPut)
            return;
        if (!staysPut && (onItsWay || position != shown->at)) {
            showAgainWhenSettled(window, *shown, QRect(position, window->size()));
            return;
        }
    }
    shown->at = position;
    // Only a map stacks a window there: showing a shown panel again changes nothing of its place.
    if (!window->isVisible())
        shown->serial = ++lastShowSerial;
    shown->remapSettle.stop();
    Qt::WindowFlags flags = window->flags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus;
    const bool bypass = bypassesWindowManager(layer);
    if (bypass)
        flags |= Qt::BypassWindowManagerHint;
    window->setFlags(flags);
    ToplevelsUnderLock::install();
    putBeforeMapping(window, position);
    window->create();
    putOnAllDesktops(window);
    OpaquePanelShape::attach(qobject_cast<QQuickWindow *>(window));
    if (beforeMapping)
        beforeMapping();
    if (movesOnlyAsItMaps()) {
        // Found by name: the nudge has no meta-object of its own to be told apart by.
        if (auto *earlier = static_cast<PlacementNudge *>(window->findChild<QObject *>(PlacementNudge::name, Qt::FindDirectChildrenOnly)))
            earlier->retire();
        if (!shown->nudging) {
            shown->placeUntil = Clock::system().monotonic() + placementPatience;
            shown->nudgeWait = PlacementNudge::firstLook;
        }
        new PlacementNudge(window, position, shown->nudgeWait);
    }
    window->show();
    window->raise();
    if (!bypass)
        X11Withdrawal::watchShow(window);
    // Found by name: the keeper has no meta-object of its own to be told apart by.
    if (bypass && !window->findChild<QObject *>(AboveKeeper::name, Qt::FindDirectChildrenOnly))
        (new AboveKeeper(window))->keepAbove();
}

void putBeforeMapping(QWindow *window, QPoint position)
{
    if (!window)
        return;
    // Weston's manager places a window only as it first maps and, mapped again, where it had it: a hidden window
    // gets a new native window, so it shows where it is put now.
    if (movesOnlyAsItMaps() && window->handle() && !window->isVisible())
        window->destroy();
    window->setPosition(position);
}

bool movesOnlyAsItMaps()
{
    return ToplevelsUnderLock::applies();
}

void place(QWindow *window, const QRect &frame)
{
    if (!window)
        return;
    ShownWith *shown = ShownWith::of(window);
    if (!movesOnlyAsItMaps() || !shown || !window->isVisible()) {
        window->setGeometry(frame);
        return;
    }
    if (frame.topLeft() == shown->at && !shown->remapSettle.isActive()) {
        window->setGeometry(frame);
        return;
    }
    showAgainWhenSettled(window, *shown, frame);
}

void startManagerMove(QWindow *window)
{
    if (!window)
        return;
    xcb_connection_t *connection = x11Connection();
    if (connection && window->handle()) {
        const xcb_window_t frame = frameOf(connection, xcb_window_t(window->winId()));
        // Found by name: the follower has no meta-object of its own to be told apart by.
        auto *follower = static_cast<ManagerMoveFollower *>(
            window->findChild<QObject *>(ManagerMoveFollower::name, Qt::FindDirectChildrenOnly));
        if (follower && follower->frame() != frame) {
            delete follower;
            follower = nullptr;
        }
        if (!follower && frame != XCB_WINDOW_NONE)
            new ManagerMoveFollower(window, connection, frame);
    }
    window->startSystemMove();
}

QPoint takeInManagerMove(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!window || !connection || !window->handle())
        return window ? window->position() : QPoint();
    const auto id = xcb_window_t(window->winId());
    // A round trip on Qt's own connection: the server has handled every move asked before it.
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, x11Root(connection), 0, 0), nullptr);
    const QPoint at = origin ? QPoint(origin->dst_x, origin->dst_y) : window->position();
    std::free(origin);
    if (ShownWith *shown = ShownWith::of(window); shown && !shown->remapSettle.isActive())
        shown->at = at;
    if (at == window->position())
        return at;
    // What a window manager sends after it moved a client's frame (ICCCM 4.1.5), which Qt takes as the place.
    xcb_configure_notify_event_t moved;
    std::memset(&moved, 0, sizeof(moved));
    moved.response_type = XCB_CONFIGURE_NOTIFY;
    moved.event = id;
    moved.window = id;
    moved.x = qint16(at.x());
    moved.y = qint16(at.y());
    moved.width = quint16(window->width());
    moved.height = quint16(window->height());
    xcb_send_event(connection, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&moved));
    xcb_flush(connection);
    return at;
}

void keepAbove(QWindow *window, QWindow *below)
{
    if (!window || !window->isVisible())
        return;
    if (!movesOnlyAsItMaps()) {
        window->raise();
        return;
    }
    // A restack there changes only the X server's order, not what the compositor draws, and sends the clicks
    // to the window it draws under: the panel is mapped again, on top, if `below` was mapped after it.
    ShownWith *shown = ShownWith::of(window);
    const ShownWith *under = below ? ShownWith::of(below) : nullptr;
    if (!shown || shown->remapSettle.isActive())
        return;
    if (under && below->isVisible() && under->serial > shown->serial)
        showAgainWhenSettled(window, *shown, QRect(shown->at, window->size()));
}

QMargins managerFrameMargins(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!window || !connection || !window->handle() || !window->isVisible())
        return {};
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t frame = frameOf(connection, id);
    if (frame == XCB_WINDOW_NONE)
        return {};
    xcb_get_geometry_reply_t *outer = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr);
    xcb_get_geometry_reply_t *inner = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, frame, 0, 0), nullptr);
    QMargins margins;
    if (outer && inner && origin) {
        const int left = origin->dst_x;
        const int top = origin->dst_y;
        margins = QMargins(left, top, std::max(0, int(outer->width) - left - int(inner->width)),
                           std::max(0, int(outer->height) - top - int(inner->height)));
    }
    std::free(outer);
    std::free(inner);
    std::free(origin);
    return margins;
}

void keepFrameOff(QWindow *window, const QRect &area)
{
    xcb_connection_t *connection = x11Connection();
    if (!window || !connection || !window->handle())
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t frame = frameOf(connection, id);
    if (frame == XCB_WINDOW_NONE)
        return;
    xcb_get_geometry_reply_t *outer = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr);
    xcb_get_geometry_reply_t *inner = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, frame, x11Root(connection), 0, 0), nullptr);
    if (outer && inner && origin) {
        const QRect local(0, 0, outer->width, outer->height);
        // The window itself keeps its input: the frame's shape clips its children's too.
        const QRect client(inner->x, inner->y, inner->width, inner->height);
        const QRegion hole = QRegion(area.translated(-origin->dst_x, -origin->dst_y) & local) - QRegion(client);
        if (hole.isEmpty()) {
            xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, frame, 0, 0, XCB_PIXMAP_NONE);
        } else {
            QList<xcb_rectangle_t> parts;
            for (const QRect &part : QRegion(local) - hole)
                parts.append({qint16(part.x()), qint16(part.y()), quint16(part.width()), quint16(part.height())});
            xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, frame, 0,
                                 0, quint32(parts.size()), parts.constData());
        }
        xcb_flush(connection);
    }
    std::free(outer);
    std::free(inner);
    std::free(origin);
}

bool takesKeyboard(Layer layer)
{
    return !(bypassesWindowManager(layer) && DesktopSession::isWayland());
}

bool mappingTakesKeyboard()
{
    return (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || ToplevelsUnderLock::applies())
        && QGuiApplication::applicationState() != Qt::ApplicationActive;
}

bool isOnAllDesktops(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window || !window->handle())
        return false;
    const xcb_atom_t atom = desktopAtom(connection);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window->winId()), atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool all = reply && xcb_get_property_value_length(reply) >= 4
        && *static_cast<const quint32 *>(xcb_get_property_value(reply)) == allDesktops;
    std::free(reply);
    return all;
}

} // namespace quorvel::FloatingPanel
