/*
 * Builds the read-aloud window from QML on demand, sizes it to its content and places it on
 * screen. show makes the window if needed, chooses a placement when it was hidden, then positions,
 * shows and shapes it. From then on phase changes, layout ticks and changes of the content's
 * fittingSize queue a call to reposition, which keeps the placement chosen at show. hide drops the
 * connections and the window, while orderOut keeps both for the next show. An input shape set
 * through xcb limits clicks to the card.
 */
#include "ReadAloudPanelController.h"

#include "DesktopWorkArea.h"
#include "FloatingPanel.h"
#include "ModuleWindow.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace quorvel {

namespace {

// A QPointer, so the engine reads as null once it has been destroyed. The function-local static is
// made at first use and so does not depend on the order of static initialisation.
QPointer<QQmlEngine> &panelEnginePointer()
{
    static QPointer<QQmlEngine> engine;
    return engine;
}

// Takes the first screen in Qt's list that the card touches, not the one holding most of it, and
// the primary screen when it touches none. With no screen at all the result is an invalid
// rectangle, which makes reposition skip the clamping.
QRect availableAreaFor(const QRect &card)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->geometry().intersects(card))
            return DesktopWorkArea::of(*screen);
    }
    if (QScreen *primary = QGuiApplication::primaryScreen())
        return DesktopWorkArea::of(*primary);
    return {};
}

} // namespace

void setReadAloudPanelEngine(QQmlEngine *engine)
{
    panelEnginePointer() = engine;
}

QQmlEngine *readAloudPanelEngine()
{
    return panelEnginePointer().data();
}

ReadAloudPanelController::ReadAloudPanelController(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
}

ReadAloudPanelController::~ReadAloudPanelController()
{
    hide();
}

// Returns true at once while a window exists. Otherwise it needs an engine and a coordinator, and
// on false nothing has been kept, so a later show can try again.
bool ReadAloudPanelController::makeWindow()
{
    if (m_window)
        return true;
    // An engine given in the setup wins over the shared one.
    QQmlEngine *engine = m_setup.engine ? m_setup.engine : readAloudPanelEngine();
    if (!engine || !m_setup.coordinator)
        return false;
    QQuickWindow *window = createModuleWindow(*engine, QStringLiteral("ReadAloud/ReadAloudPanel.qml"),
                                              {{QStringLiteral("coordinator"), QVariant::fromValue<QObject *>(m_setup.coordinator)}});
    if (!window)
        return false;
    window->setObjectName(windowName);
    window->setColor(Qt::transparent);
    m_window = window;
    // Two hops: the first lets the property change finish, the second lets the content rebuild for it.
    m_subscription << connect(m_setup.coordinator, &ReadAloudCoordinator::phaseChanged, this,
                              &ReadAloudPanelController::scheduleRefit, Qt::QueuedConnection);
    m_subscription << connect(m_setup.coordinator, &ReadAloudCoordinator::layoutTickChanged, this,
                              &ReadAloudPanelController::scheduleRefit, Qt::QueuedConnection);
    // The layouts settle their implicit sizes at their own time (a polish before the next frame, a text
    // wrapping at its new width), often after the hops above: the content's own measure says when.
    const QMetaProperty fitting = window->metaObject()->property(window->metaObject()->indexOfProperty("fittingSize"));
    // Looked up by its signature text, which works because the method is declared with Q_SLOT;
    // renaming it means changing this string too. If the window has no notifying fittingSize
    // property the connection is left out, and only phase changes and layout ticks re-fit the
    // window.
    const QMetaMethod refit = metaObject()->method(metaObject()->indexOfSlot("refitWhenSettled()"));
    if (fitting.hasNotifySignal() && refit.isValid())
        m_subscription << connect(window, fitting.notifySignal(), this, refit);
    return true;
}

// Merges a burst of size changes into one re-fit: the first call queues the work and sets the
// flag, and further calls return until the queued part has run.
void ReadAloudPanelController::refitWhenSettled()
{
    if (m_refitPending)
        return;
    m_refitPending = true;
    QMetaObject::invokeMethod(
        this, [self = QPointer<ReadAloudPanelController>(this)] {
            if (!self)
                return;
            // Cleared before reposition, so a size change set off by the resize itself can queue
            // another pass instead of being swallowed.
            self->m_refitPending = false;
            self->reposition(false);
        },
        Qt::QueuedConnection);
}

// The second of the two hops described in makeWindow. Unlike refitWhenSettled it does not merge
// calls, so each one queues its own re-fit.
void ReadAloudPanelController::scheduleRefit()
{
    QMetaObject::invokeMethod(
        this, [self = QPointer<ReadAloudPanelController>(this)] {
            if (self)
                self->reposition(false);
        },
        Qt::QueuedConnection);
}

void ReadAloudPanelController::show()
{
    if (!makeWindow())
        return;
    const bool wasVisible = m_window->isVisible();
    // The placement is chosen only when the window comes up from hidden. Calling show on a visible
    // panel keeps its anchor and merely re-fits it.
    if (!wasVisible) {
        std::optional<QRect> anchor;
        if (const auto rect = m_setup.coordinator->toolbarAnchor())
            anchor = rect->toAlignedRect();
        QList<QRect> screens;
        for (QScreen *screen : QGuiApplication::screens())
            screens << screen->geometry();
        m_placement = ReadAloudPanelPlacement::choose(m_setup.coordinator->openedFromToolbar(), anchor, screens);
    }
    // Without a usable content size there is no origin, and the window is shown at the position it
    // already has.
    const std::optional<QPoint> origin = reposition(!wasVisible);
    applyFocus();
    FloatingPanel::show(m_window, origin.value_or(m_window->position()));
    applyFocus();
    // applyInputShape does nothing until the window has a platform handle, so the call inside
    // reposition may have had no effect on a first show. This one follows the actual showing.
    applyInputShape();
    if (m_setup.coordinator->phase() == ReadAloudCoordinator::Phase::pasting)
        m_window->requestActivate();
}

// Uses m_window unchecked: show calls it only after makeWindow has succeeded.
void ReadAloudPanelController::applyFocus()
{
    // The panel takes the keyboard when clicked into, in every phase (its buttons are reached by Tab then); only
    // the paste box asks for it as it shows, every other phase shows leaving it with the program in front.
    const bool pasting = m_setup.coordinator->phase() == ReadAloudCoordinator::Phase::pasting;
    m_window->setProperty("_q_showWithoutActivating", !pasting);
    m_window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
}

// The member is cleared before the window is hidden, so a re-fit still in the event queue finds no
// window and returns, and the next show builds a new one. Calling it twice is harmless, which the
// destructor relies on.
void ReadAloudPanelController::hide()
{
    for (const auto &connection : std::as_const(m_subscription))
        disconnect(connection);
    m_subscription.clear();
    if (!m_window)
        return;
    QQuickWindow *window = m_window;
    m_window = nullptr;
    window->hide();
    // The content's own button may be what asked: the window goes once its handler has returned.
    window->deleteLater();
}

// Hides without destroying: the window and its connections stay, and the next show sees it hidden
// and chooses the placement afresh.
void ReadAloudPanelController::orderOut()
{
    if (m_window)
        m_window->hide();
}

std::optional<QPoint> ReadAloudPanelController::reposition(bool initial)
{
    if (!m_window)
        return std::nullopt;
    const QSizeF fitting = m_window->property("fittingSize").toSizeF();
    // Rounded up so that content is never cut: a fitting width of 351.2 gives a window 352 wide.
    const QSize size(qCeil(fitting.width()), qCeil(fitting.height()));
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    // Read before the resize, because refitOrigin needs the old size to find the centre and the
    // bottom edge to keep.
    const QRect frame(m_window->position(), m_window->size());
    m_window->resize(size);
    QPoint origin;
    if (initial) {
        QScreen *screen = QGuiApplication::primaryScreen();
        // A placement under the button needs no screen to start from, the one at the bottom does.
        if (!m_placement.underButton && !screen)
            return std::nullopt;
        const QRect available = screen ? DesktopWorkArea::of(*screen) : QRect();
        const bool island = m_setup.islandVisible && m_setup.islandVisible();
        origin = ReadAloudPanelPlacement::initialOrigin(m_placement, size, available, island);
    } else {
        origin = ReadAloudPanelPlacement::refitOrigin(m_placement, frame, size);
    }
    // The card is clamped, not the window, so the transparent band may reach past the edge of the
    // screen.
    const QRect available = availableAreaFor(ReadAloudPanelPlacement::cardRect(origin, size));
    if (available.isValid())
        origin = ReadAloudPanelPlacement::clampedOrigin(origin, size, available);
    FloatingPanel::place(m_window, QRect(origin, size));
    applyInputShape();
    return origin;
}

void ReadAloudPanelController::applyInputShape()
{
    if (!m_window || !m_window->handle())
        return;
    // Null when the application does not run on Qt's X11 platform, and the window then keeps its
    // default input area.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // Only the card takes pointer input; the shadow band lets clicks through.
    const QRect card = ReadAloudPanelPlacement::cardRect({0, 0}, m_window->size());
    const qreal ratio = m_window->devicePixelRatio();
    // The X server counts in device pixels and Qt in logical ones. A 400×300 window has its card
    // at 34,34 with 332×232; at ratio 2 the rectangle sent is 68,68 with 664×464.
    const xcb_rectangle_t rect{int16_t(card.x() * ratio), int16_t(card.y() * ratio), uint16_t(card.width() * ratio),
                               uint16_t(card.height() * ratio)};
    // XCB_SHAPE_SO_SET replaces the previous input shape, so nothing has to be cleared after a
    // resize.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(m_window->winId()), 0, 0, 1, &rect);
    // xcb buffers requests, and without the flush the new shape could wait until something else is
    // sent.
    xcb_flush(connection);
}

} // namespace quorvel
