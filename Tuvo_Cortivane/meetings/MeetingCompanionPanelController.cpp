/*
 * Builds the companion window on show(), keeps it placed by its top-right corner, and takes it
 * down on close(). Every size or place change runs through applyFrame(), which derives the frame
 * from the corner and the current form, clamps it, and writes the clamped corner back. User moves
 * arrive as window signals, wait for a quiet moment and end in settle(), while screen changes end
 * in displaysChanged(). The panel state lives only while the companion is expanded; the chrome and
 * pill state live as long as the window. The window must go before the states its items are bound
 * to.
 */
#include "MeetingCompanionPanelController.h"

#include "DesktopWorkArea.h"
#include "ProbeFrame.h"
#include "LaunchKind.h"

#include "CompanionDragProbe.h"
#include "CompanionKeyPanel.h"
#include "CompanionPanelChrome.h"
#include "MeetingCompanionPanelState.h"
#include "MeetingCompanionPillState.h"
#include "MeetingCompanionSession.h"
#include "dictation/DictationCoordinator.h"
#include "preferences/Preferences.h"
#include "FloatingPanel.h"
#include "support/Clock.h"
#include "support/Logger.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>

namespace quorvel {

namespace PanelGeometry = CompanionPanelGeometry;

namespace {

// The main index is the primary screen's position in the same list; each entry pairs the full
// geometry with the work area.
PanelGeometry::Displays applicationCompanionDisplays()
{
    PanelGeometry::Displays displays;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        displays.list.append({QRectF(screens[i]->geometry()), QRectF(DesktopWorkArea::of(*screens[i]))});
        if (screens[i] == QGuiApplication::primaryScreen())
            displays.main = i;
    }
    return displays;
}

// Empty means absent, which lets build() fall back to the default corner instead of parsing an
// empty text.
std::optional<QString> storedCompanionText(const Preferences *preferences, const QString &key)
{
    if (!preferences || !preferences->contains(key))
        return std::nullopt;
    const QVariant value = preferences->value(key);
    // A value that is not text counts as absent.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Placing the window and recognizing its own moves both use this rounding, so the two agree: a
// frame at x 1111.5 is placed at 1112 and is compared with 1112.
QRect companionWindowRect(const QRectF &frame)
{
    return {qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height())};
}

} // namespace

MeetingCompanionPanelController::MeetingCompanionPanelController(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    // The three defaults let the rest of the class use the clock, the displays and the button test
    // without null checks. The other collaborators may stay null and are tested where used.
    if (!m_setup.clock)
        m_setup.clock = &Clock::system();
    if (!m_setup.displays)
        m_setup.displays = applicationCompanionDisplays;
    if (!m_setup.primaryButtonHeld)
        m_setup.primaryButtonHeld = [] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); };
}

// The watches are cut first, so hiding the window cannot call back into a half-destroyed
// controller. The panel state is held by a guarded pointer, which owns nothing, and so needs an
// explicit delete.
MeetingCompanionPanelController::~MeetingCompanionPanelController()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        disconnect(watch);
    m_settleWork.reset();
    if (m_panel)
        m_panel->hide();
    // The window's items bind to the states: the window goes first.
    m_panel.reset();
    delete m_panelState;
}

CompanionKeyPanel *MeetingCompanionPanelController::panel() const
{
    return m_panel.get();
}

QQuickItem *MeetingCompanionPanelController::root() const
{
    return m_root.data();
}

MeetingCompanionSession *MeetingCompanionPanelController::session() const
{
    return m_session.data();
}

MeetingCompanionPanelState *MeetingCompanionPanelController::panelState() const
{
    return m_panelState.data();
}

PanelGeometry::Displays MeetingCompanionPanelController::displays() const
{
    return m_setup.displays();
}

bool MeetingCompanionPanelController::demo() const
{
    return hasLaunchSwitch(m_setup.arguments, QStringLiteral("--demo-companion-panel"));
}

void MeetingCompanionPanelController::show(MeetingCompanionSession *session)
{
    if (m_panel) {
        if (m_chrome && m_chrome->isCollapsed())
            expand();
        m_panel->raise();
        return;
    }
    build(session);
}

void MeetingCompanionPanelController::build(MeetingCompanionSession *session)
{
    if (!m_setup.engine)
        return;
    const PanelGeometry::Displays displays = m_setup.displays();
    // Both stored keys are offered to the lookup, but this class writes only topRightKey;
    // originKey is just read.
    m_anchorTopRight = PanelGeometry::savedAnchor(displays, storedCompanionText(m_setup.preferences, topRightKey),
                                             storedCompanionText(m_setup.preferences, originKey))
                           .value_or(PanelGeometry::defaultAnchor(displays));
    const bool collapsed = (m_setup.preferences && m_setup.preferences->value(collapsedKey).toBool())
        || hasLaunchSwitch(m_setup.arguments, QStringLiteral("--demo-companion-collapsed"));
    m_session = session;
    m_chrome = std::make_unique<CompanionPanelChrome>(collapsed, PanelGeometry::heightForAnchor(displays, m_anchorTopRight));
    m_pillState = std::make_unique<MeetingCompanionPillState>(m_setup.coordinator);
    // Made before the QML root so that it can go in as an initial property. Starting collapsed
    // passes a null panel state, which expand() fills in later.
    if (!collapsed)
        makePanelState();

    QQmlEngine &engine = *m_setup.engine;
    if (!engine.importPathList().contains(QStringLiteral("qrc:/")))
        engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/TuvoCortivane/Meetings/MeetingCompanionPanelRoot.qml")));
    QObject *object = component.isReady()
        ? component.createWithInitialProperties({{QStringLiteral("chrome"), QVariant::fromValue(m_chrome.get())},
                                                 {QStringLiteral("session"), QVariant::fromValue(session)},
                                                 {QStringLiteral("pillState"), QVariant::fromValue(m_pillState.get())},
                                                 {QStringLiteral("panelState"), QVariant::fromValue(m_panelState.data())}})
        : nullptr;
    auto *root = qobject_cast<QQuickItem *>(object);
    // This covers a component that is not ready, a failed creation and a root that is not an item.
    // The states just made are dropped and m_panel stays null, so a later show() tries the whole
    // build again.
    if (!root) {
        delete object;
        Logger(QStringLiteral("MeetingCompanionPanelController"))
            .error(u"❌", QStringLiteral("the companion could not be loaded: ") + component.errorString());
        delete m_panelState;
        m_pillState.reset();
        m_chrome.reset();
        return;
    }
    // Keeps the QML engine's garbage collector from deleting the root while the window holds it.
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    m_panel = std::make_unique<CompanionKeyPanel>();
    m_panel->hold(root);
    m_root = root;
    // The root's signals are declared in QML and have no C++ member to point at, so they are
    // connected by name. The receivers must then be declared slots, and renaming a signal or slot
    // breaks the connection only at run time.
    connect(root, SIGNAL(editorFocusChanged(bool)), this, SLOT(onEditorFocus(bool)));
    connect(root, SIGNAL(collapseRequested()), this, SLOT(onCollapse()));
    connect(root, SIGNAL(expandRequested()), this, SLOT(onExpand()));
    connect(root, SIGNAL(dragEnded()), this, SLOT(onDragEnded()));
    connect(root, SIGNAL(closeRequested()), this, SLOT(onClose()));

    // The window gets its size and place before it is shown, and the move watches are connected
    // after that, so the first placement does not look like a user's move.
    applyFrame();
    FloatingPanel::show(m_panel.get(), companionWindowRect(m_appliedFrame).topLeft());

    m_watches.append(connect(m_panel.get(), &QWindow::xChanged, this, &MeetingCompanionPanelController::windowMoved));
    m_watches.append(connect(m_panel.get(), &QWindow::yChanged, this, &MeetingCompanionPanelController::windowMoved));
    if (m_setup.dictation) {
        // Queued, so each delivery sees the phase after the change.
        m_watches.append(connect(m_setup.dictation, &DictationCoordinator::phaseChanged, this,
                                 &MeetingCompanionPanelController::dictationChanged, Qt::QueuedConnection));
    }
    watchScreens();

    // The drag probe needs both switches, and a probe that is still alive is not started twice.
    if (demo() && hasLaunchSwitch(m_setup.arguments, QStringLiteral("--probe-companion-drag")) && !m_probe)
        m_probe = CompanionDragProbe::start(this, *m_setup.clock);
}

void MeetingCompanionPanelController::watchScreens()
{
    if (!qGuiApp)
        return;
    // Shared by the screens present now and those added later. Connections of a vanished screen
    // end with it; their handles stay in the list until it is cleared, and disconnecting them
    // again does nothing.
    auto follow = [this](QScreen *screen) {
        m_watches.append(connect(screen, &QScreen::geometryChanged, this, &MeetingCompanionPanelController::displaysChanged));
        m_watches.append(
            connect(screen, &QScreen::availableGeometryChanged, this, &MeetingCompanionPanelController::displaysChanged));
    };
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
    m_watches.append(connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen *screen) {
        follow(screen);
        displaysChanged();
    }));
    m_watches.append(connect(qGuiApp, &QGuiApplication::screenRemoved, this, &MeetingCompanionPanelController::displaysChanged));
    m_watches.append(
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &MeetingCompanionPanelController::displaysChanged));
}

void MeetingCompanionPanelController::makePanelState()
{
    // An existing state is kept, so whatever the panel holds survives a repeated call.
    if (m_panelState)
        return;
    MeetingCompanionPanelState::Setup setup;
    setup.coordinator = m_setup.coordinator;
    setup.session = m_session;
    setup.notetaker = m_setup.notetaker;
    setup.clock = m_setup.clock;
    setup.readClipboardText = m_setup.readClipboardText;
    m_panelState = new MeetingCompanionPanelState(std::move(setup));
    // During build() there is no root yet and the state goes in as an initial property; on a later
    // expand() it has to be set here.
    if (m_root)
        m_root->setProperty("panelState", QVariant::fromValue(m_panelState.data()));
}

void MeetingCompanionPanelController::dropPanelState()
{
    // The property is cleared before the delete, so no binding is left reading a destroyed object.
    if (m_root)
        m_root->setProperty("panelState", QVariant::fromValue<QObject *>(nullptr));
    // Its view is gone: the panel's view state and a refusal on show go with it.
    delete m_panelState;
}

void MeetingCompanionPanelController::applyFrame()
{
    if (!m_chrome)
        return;
    // The corner is fixed and the left edge follows from the width: with a corner at (1400, 40)
    // and a width of 300, the frame starts at (1100, 40). Switching form thus keeps the right edge
    // in place unless clamping shifts it.
    const QSizeF size = m_chrome->isCollapsed() ? PanelGeometry::pillSize : QSizeF(PanelGeometry::panelWidth, m_chrome->expandedHeight());
    const QRectF target = PanelGeometry::clampedFrame(m_setup.displays(),
                                                 QPointF(m_anchorTopRight.x() - size.width(), m_anchorTopRight.y()), size);
    // The corner is taken back from the clamped frame, so the next change starts from where the
    // window really is.
    m_anchorTopRight = PanelGeometry::topRight(target);
    m_appliedFrame = target;
    if (m_panel && m_panel->geometry() != companionWindowRect(target))
        FloatingPanel::place(m_panel.get(), companionWindowRect(target));
}

// Only the position is compared, so a change of size alone never counts as a move by the user.
void MeetingCompanionPanelController::windowMoved()
{
    // xcb reports the controller's own moves after they were asked: those land where it put the window.
    if (!m_panel || m_panel->position() == companionWindowRect(m_appliedFrame).topLeft())
        return;
    scheduleSettle();
}

void MeetingCompanionPanelController::scheduleSettle()
{
    // Each move replaces the pending timer, so the delay runs from the last one: moves at 0, 100
    // and 200 ms settle at 550 ms. If the button is still held then, the next look is at 900 ms,
    // and the window is not pulled away mid-drag.
    m_settleWork = m_setup.clock->singleShot(settleDelay, [this] {
        if (m_setup.primaryButtonHeld())
            scheduleSettle();
        else
            settle();
    });
}

void MeetingCompanionPanelController::settle()
{
    // A drag end calls this directly, so a timer still waiting is dropped to avoid settling twice.
    m_settleWork.reset();
    if (!m_panel)
        return;
    // The corner comes from the real window, since the user's move is not in m_appliedFrame.
    // Saving follows applyFrame() so that the clamped corner is the one stored.
    m_anchorTopRight = PanelGeometry::topRight(QRectF(m_panel->geometry()));
    applyFrame();
    savePosition();
}

void MeetingCompanionPanelController::expand()
{
    if (!m_chrome || !m_chrome->isCollapsed())
        return;
    // The height and the panel state are ready before the chrome switches form, so the full panel
    // does not appear without them. The height is computed anew because the corner may have moved
    // while collapsed.
    m_chrome->setExpandedHeight(PanelGeometry::heightForAnchor(m_setup.displays(), m_anchorTopRight));
    makePanelState();
    m_chrome->setCollapsed(false);
    applyFrame();
    persistCollapsed(false);
}

void MeetingCompanionPanelController::collapse()
{
    if (!m_chrome || m_chrome->isCollapsed())
        return;
    // The pill has no editor, so the keyboard is given up first. The chrome then switches form
    // before the panel state is dropped, which lets the view go before the state it shows.
    if (m_panel)
        m_panel->setKeyboardFocusEnabled(false);
    m_chrome->setCollapsed(true);
    dropPanelState();
    applyFrame();
    persistCollapsed(true);
}

void MeetingCompanionPanelController::setEditorFocus(bool focused)
{
    if (!m_panel)
        return;
    // Dictation wins over the editor: while it is busy, even a field that gains focus leaves the
    // window without the keyboard.
    const bool dictating = m_setup.dictation && DictationCoordinator::isBusy(m_setup.dictation->phase());
    if (!focused || dictating) {
        m_panel->setKeyboardFocusEnabled(false);
        return;
    }
    // Qt refuses to activate a window that does not accept the focus: the flag goes first.
    m_panel->setKeyboardFocusEnabled(true);
    m_panel->requestActivate();
}

// This only withdraws the keyboard. When dictation ends, the window gets it back through a later
// setEditorFocus(true), not from here.
void MeetingCompanionPanelController::dictationChanged()
{
    if (m_panel && m_setup.dictation && DictationCoordinator::isBusy(m_setup.dictation->phase()))
        m_panel->setKeyboardFocusEnabled(false);
}

void MeetingCompanionPanelController::displaysChanged()
{
    if (!m_panel || !m_chrome)
        return;
    const PanelGeometry::Displays displays = m_setup.displays();
    const QRectF frame(m_panel->geometry());
    // Any overlap with a visible area counts as seen. A window at x 2000 on a removed second
    // screen, with only 0 to 1920 left, overlaps nothing and returns to the default corner.
    // Nothing is saved here, so a temporary screen change does not itself overwrite the stored
    // corner.
    const bool seen = std::any_of(displays.list.begin(), displays.list.end(),
                                  [&](const PanelGeometry::Display &display) { return display.visible.intersects(frame); });
    if (!seen)
        m_anchorTopRight = PanelGeometry::defaultAnchor(displays);
    // Must precede applyFrame(), which reads the expanded height; a new corner or work area may
    // allow a different one.
    m_chrome->setExpandedHeight(PanelGeometry::heightForAnchor(displays, m_anchorTopRight));
    applyFrame();
}

void MeetingCompanionPanelController::savePosition()
{
    // A demonstration or probe leaves the user's preferences as it found them.
    if (isNormalLaunch(m_setup.arguments) && m_setup.preferences)
        m_setup.preferences->setValue(topRightKey, PanelGeometry::pointText(m_anchorTopRight));
}

void MeetingCompanionPanelController::persistCollapsed(bool collapsed)
{
    if (isNormalLaunch(m_setup.arguments) && m_setup.preferences)
        m_setup.preferences->setValue(collapsedKey, collapsed);
}

void MeetingCompanionPanelController::close()
{
    if (m_panel)
        savePosition();
    m_settleWork.reset();
    // Cut before the window is hidden, so no late move or screen signal can start another settle.
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    m_session = nullptr;
    if (!m_panel)
        return;
    m_panel->hide();
    // The window may be handling the click that closed it: it goes after that returns, its states after it.
    CompanionKeyPanel *window = m_panel.release();
    // The holder becomes the parent of the states and is deleted after the window reports its
    // destruction, taking them with it. Releasing the pointers here leaves the controller empty at
    // once, so a show() right after builds a fresh window while the old one is still waiting to
    // go.
    QObject *holder = new QObject;
    if (m_panelState)
        m_panelState->setParent(holder);
    m_panelState = nullptr;
    // The pill state and the chrome exist whenever the window does, because build() resets both if
    // it fails; hence no null check here.
    m_pillState.release()->setParent(holder);
    m_chrome.release()->setParent(holder);
    connect(window, &QObject::destroyed, holder, &QObject::deleteLater);
    window->deleteLater();
    m_root = nullptr;
}

void MeetingCompanionPanelController::onEditorFocus(bool focused)
{
    setEditorFocus(focused);
}

void MeetingCompanionPanelController::onCollapse()
{
    collapse();
}

void MeetingCompanionPanelController::onExpand()
{
    expand();
}

// The end of the drag is known here, so the settle delay is skipped.
void MeetingCompanionPanelController::onDragEnded()
{
    settle();
}

void MeetingCompanionPanelController::onClose()
{
    close();
}

} // namespace quorvel
