/*
 * Owns the call's floating window, its QML root and its card state, building the three together in
 * makePanel and letting them go together in hide. Showing builds the panel on demand, queues a fit
 * and picks a position; the fit later resizes the window from the root's implicit size. The last
 * corner is kept in the controller, so it survives the rebuild between two showings. The static
 * focus functions have no controller to ask and find the window by its object name.
 */
#include "TuvoCallPanelController.h"

#include "DesktopWorkArea.h"
#include "CompanionKeyPanel.h"
#include "TuvoCallCardState.h"
#include "TuvoCallCoordinator.h"
#include "FloatingPanel.h"
#include "support/Logger.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Held as a QPointer, so it reads as null once the engine is destroyed instead of dangling.
QPointer<QQmlEngine> &panelEngine()
{
    static QPointer<QQmlEngine> engine;
    return engine;
}

TuvoCallPanelGeometry::Displays applicationDisplays()
{
    TuvoCallPanelGeometry::Displays displays;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        // Both rectangles are needed: clampedToScreen finds a display by its full geometry but
        // keeps the panel inside the work area.
        displays.list.append({QRectF(screens[i]->geometry()), QRectF(DesktopWorkArea::of(*screens[i]))});
        if (screens[i] == QGuiApplication::primaryScreen())
            displays.main = i;
    }
    return displays;
}

// The position is rounded to the nearest pixel but the size is rounded up, so the card's edge is
// not cut off: 300.2 by 419.6 becomes 301 by 420.
QRect windowRect(const QRectF &frame)
{
    return {qRound(frame.x()), qRound(frame.y()), int(std::ceil(frame.width())), int(std::ceil(frame.height()))};
}

CompanionKeyPanel *callWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    // A hidden one is a dropped panel waiting for its deletion.
    for (QWindow *window : windows) {
        if (window->objectName() == TuvoCallPanelController::windowName && window->isVisible())
            return qobject_cast<CompanionKeyPanel *>(window);
    }
    return nullptr;
}

} // namespace

void setTuvoCallPanelEngine(QQmlEngine *engine)
{
    panelEngine() = engine;
}

QQmlEngine *tuvoCallPanelEngine()
{
    return panelEngine().data();
}

TuvoCallPanelController::TuvoCallPanelController(TuvoCallCoordinator *coordinator, QObject *parent)
    : TuvoCallPanelController(coordinator, Setup{}, parent)
{
}

TuvoCallPanelController::TuvoCallPanelController(TuvoCallCoordinator *coordinator, Setup setup, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_setup(std::move(setup))
{
    // Missing sources are filled in here, so show and fitToContent can call them without a check.
    if (!m_setup.displays)
        m_setup.displays = applicationDisplays;
    if (!m_setup.pointer)
        m_setup.pointer = [] { return QPointF(QCursor::pos()); };
}

TuvoCallPanelController::~TuvoCallPanelController()
{
    // The card's items bind to its state: the window goes first.
    delete m_panel;
    delete m_cardState;
}

QQuickWindow *TuvoCallPanelController::window() const
{
    return m_panel.data();
}

TuvoCallCoordinator *TuvoCallPanelController::coordinator() const
{
    return m_coordinator.data();
}

QQuickItem *TuvoCallPanelController::root() const
{
    return m_root.data();
}

TuvoCallCardState *TuvoCallPanelController::cardState() const
{
    return m_cardState.data();
}

// Leaves the panel, root and state members unset when it stops early, so show can test m_panel
// alone to learn whether the build worked.
void TuvoCallPanelController::makePanel()
{
    if (!m_setup.engine || !m_coordinator)
        return;
    QQmlEngine &engine = *m_setup.engine;
    // The engine outlives a single panel, so the path is added only if an earlier build has not
    // done so.
    if (!engine.importPathList().contains(u"qrc:/"_s))
        engine.addImportPath(u"qrc:/"_s);
    TuvoCallCardState::Setup cardSetup;
    cardSetup.coordinator = m_coordinator;
    cardSetup.clock = m_setup.clock;
    cardSetup.shortcuts = m_setup.shortcuts;
    cardSetup.focusWindow = &TuvoCallPanelController::focusCallWindow;
    cardSetup.releaseWindowFocus = &TuvoCallPanelController::releaseCallWindowFocus;
    auto *state = new TuvoCallCardState(std::move(cardSetup));

    QQmlComponent component(&engine, QUrl(u"qrc:/TuvoCortivane/Calls/TuvoCallPanel.qml"_s));
    // The state goes in as an initial property so that the card's bindings find it from their
    // first evaluation.
    QObject *object = component.isReady()
        ? component.createWithInitialProperties({{u"cardState"_s, QVariant::fromValue(state)}})
        : nullptr;
    auto *root = qobject_cast<QQuickItem *>(object);
    // Also reached when a root was created but is not a QQuickItem, so object may be non-null
    // here. Neither it nor the state has an owner yet, and both are deleted by hand.
    if (!root) {
        delete object;
        delete state;
        Logger(u"TuvoCallPanel"_s).error(u"❌", u"the call panel could not be loaded: "_s + component.errorString());
        return;
    }
    // Keeps the QML engine's garbage collector from deleting the root while C++ code still holds
    // it.
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    auto *panel = new CompanionKeyPanel;
    panel->setObjectName(windowName);
    panel->setTitle(u"Call with Tuvo"_s);
    // A starting size, used until a fit finds that the card wants another one.
    panel->resize(300, 420);
    panel->hold(root);
    m_panel = panel;
    m_root = root;
    m_cardState = state;
    connect(root, &QQuickItem::implicitWidthChanged, this, &TuvoCallPanelController::scheduleFit);
    connect(root, &QQuickItem::implicitHeightChanged, this, &TuvoCallPanelController::scheduleFit);
}

void TuvoCallPanelController::show()
{
    if (!m_panel)
        makePanel();
    if (!m_panel)
        return;
    // Read before the window is shown: only a panel coming on screen is placed, while a visible
    // one stays where the user has it.
    const bool wasVisible = m_panel->isVisible();
    scheduleFit();
    QPoint position = m_panel->position();
    if (!wasVisible) {
        const QSizeF size(m_panel->size());
        // With no display and no remembered corner there is no frame, and the window's own
        // position is used.
        if (const std::optional<QRectF> frame =
                TuvoCallPanelGeometry::placement(m_setup.displays(), m_setup.pointer(), m_lastTopLeft, size))
            position = windowRect(*frame).topLeft();
    }
    FloatingPanel::show(m_panel, position, FloatingPanel::Layer::overFullScreen);
}

void TuvoCallPanelController::hide()
{
    if (!m_panel)
        return;
    // A panel not on screen (the app hidden) has no corner worth keeping.
    if (m_panel->isVisible())
        m_lastTopLeft = QPointF(m_panel->position());
    m_panel->hide();
    // The window may be handling the click that closed the call: it goes after that returns, its state after it.
    CompanionKeyPanel *panel = m_panel;
    TuvoCallCardState *state = m_cardState;
    // Cleared before the deferred deletion happens, so a show that comes first builds a new panel
    // instead of reusing the one about to go.
    m_panel = nullptr;
    m_root = nullptr;
    m_cardState = nullptr;
    // The state was made without a parent, so the window's destruction is what triggers its
    // deletion.
    if (state)
        connect(panel, &QObject::destroyed, state, &QObject::deleteLater);
    panel->deleteLater();
}

void TuvoCallPanelController::scheduleFit()
{
    // Queuing lets the current handler return first, so a width and height changed in one go are
    // both in place when the size is read.
    QPointer<TuvoCallPanelController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->fitToContent();
        },
        Qt::QueuedConnection);
}

void TuvoCallPanelController::fitToContent()
{
    // The panel may have been hidden and dropped between the request and this turn.
    if (!m_panel || !m_root)
        return;
    const QSizeF fitting(m_root->implicitWidth(), m_root->implicitHeight());
    const std::optional<QRectF> frame =
        TuvoCallPanelGeometry::fitted(m_setup.displays(), QRectF(m_panel->geometry()), fitting);
    if (!frame)
        return;
    // The root gets the exact fractional size, while the window takes it rounded up to whole
    // pixels.
    m_root->setSize(fitting);
    FloatingPanel::place(m_panel, windowRect(*frame));
}

void TuvoCallPanelController::focusCallWindow()
{
    if (CompanionKeyPanel *window = callWindow()) {
        // Qt refuses to activate a window that does not accept the focus: the flag goes first.
        window->setKeyboardFocusEnabled(true);
        window->requestActivate();
    }
}

void TuvoCallPanelController::releaseCallWindowFocus()
{
    if (CompanionKeyPanel *window = callWindow())
        window->setKeyboardFocusEnabled(false);
}

} // namespace quorvel
