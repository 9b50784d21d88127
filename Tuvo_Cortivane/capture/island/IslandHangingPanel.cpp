#include "IslandHangingPanel.h"

#include "IslandClearance.h"
#include "QuickActionsPanelController.h"
#include "IslandTrace.h"
#include "FloatingPanel.h"
#include "ModuleWindow.h"
#include "X11Stacking.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>

#include <chrono>

namespace quorvel {

namespace {

// How long after a presentation the card's place above the island is looked at again: 4 s.
constexpr auto restackCheckInterval = std::chrono::milliseconds(200);
constexpr int restackChecks = 20;
// Marks a card's window, so the island can tell its cards from other windows.

// A dialog that asks the user something (the recording consent, the sound primer) stays above the card.
void keepAskingDialogInFront()
{
    QWindow *asking = QGuiApplication::modalWindow();
    if (asking && asking->isVisible())
        X11Stacking::raise(asking);
}

} // namespace

IslandHangingPanel::IslandHangingPanel(Configuration configuration, QQmlEngine &engine,
                                       std::function<QList<IslandGeometry::IslandScreen>()> screens, QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_engine(engine)
    , m_screens(screens ? std::move(screens) : QuickActionsPanelController::applicationScreens)
{
    m_restackCheck.setInterval(restackCheckInterval);
    connect(&m_restackCheck, &QTimer::timeout, this, [this] {
        if (--m_restackChecksLeft <= 0)
            m_restackCheck.stop();
        keepAboveIsland();
    });
}

IslandHangingPanel::~IslandHangingPanel()
{
    disconnect(m_islandObserver);
    disconnect(m_surfaceObserver);
    disconnect(m_stackingObserver);
}

QQuickWindow *IslandHangingPanel::panel() const
{
    return m_panel.get();
}

QRectF IslandHangingPanel::frameFor(QPointF anchor, QSizeF size, bool keepsBelowMenuBar,
                                    const QList<IslandGeometry::IslandScreen> &screens, QMargins managerFrame)
{
    QRectF frame(anchor.x() - size.width() / 2, anchor.y() + managerFrame.top(), size.width(), size.height());
    if (!keepsBelowMenuBar || screens.isEmpty())
        return frame;
    const IslandGeometry::IslandScreen *screen = &screens.first();
    for (const IslandGeometry::IslandScreen &candidate : screens) {
        if (candidate.frame.contains(anchor)) {
            screen = &candidate;
            break;
        }
    }
    const double limit = screen->available.top() + 8;
    if (frame.top() < limit)
        frame.moveTop(limit);
    return frame;
}

QMargins IslandHangingPanel::managerFrameOf(QWindow *card, QWindow *island)
{
    const QMargins own = FloatingPanel::managerFrameMargins(card);
    return own.isNull() ? FloatingPanel::managerFrameMargins(island) : own;
}

QList<QWindow *> IslandHangingPanel::hangingCards()
{
    QList<QWindow *> cards;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->property(hangingCardMark).toBool())
            cards.append(window);
    }
    return cards;
}

void IslandHangingPanel::present(QuickActionsPanelController *island, AnchorProvider anchorProvider, QQmlComponent *content)
{
    if (!island || !island->panel())
        return;
    m_anchorProvider = std::move(anchorProvider);
    m_wantsVisible = true;
    m_content = content;
    m_island = island;
    disconnect(m_islandObserver);
    disconnect(m_surfaceObserver);
    disconnect(m_stackingObserver);
    m_stackingObserver = connect(&X11Stacking::shared(), &X11Stacking::stackingChanged, this, &IslandHangingPanel::keepAboveIsland);
    m_islandObserver = connect(island, &QuickActionsPanelController::panelMoved, this, &IslandHangingPanel::islandMoved);
    m_surfaceObserver = connect(island, &QuickActionsPanelController::surfaceFrameChanged, this, &IslandHangingPanel::islandMoved);
    updatePresentation();
}

void IslandHangingPanel::updatePresentation()
{
    const bool visible = m_panel && m_panel->isVisible();
    if (IslandTrace::enabled()) {
        const std::optional<QPointF> anchor = m_anchorProvider();
        IslandTrace::write(QStringLiteral("[HangingPanel %1] presentIfAnchored wants=%2 visible=%3 anchor=%4")
                               .arg(m_configuration.identifier, m_wantsVisible ? u"true" : u"false",
                                    visible ? u"true" : u"false", anchor ? IslandTrace::text(*anchor) : QStringLiteral("nil")));
    }
    if (!m_wantsVisible || visible)
        return;
    // Where the cards stand aside while a dialog asks, they come back once it is answered.
    if (FloatingPanel::movesOnlyAsItMaps() && IslandClearance::dialogAsks())
        return;
    const std::optional<QPointF> anchor = m_anchorProvider();
    if (!anchor || !m_content)
        return;
    m_anchorTopCenter = *anchor;
    if (!m_panel) {
        std::unique_ptr<QQuickWindow> window(createModuleWindow(m_engine, QStringLiteral("Capture/island/IslandHangingWindow.qml"),
                                                                {{QStringLiteral("host"), QVariant::fromValue<QObject *>(this)}}));
        if (!window)
            return;
        window->setObjectName(m_configuration.identifier);
        window->setProperty(hangingCardMark, true);
        m_panel = std::move(window);
    }
    // The width first: the content reports its height as it loads, which may be at once.
    layout(QSizeF(m_configuration.width, 1));
    // Fresh content each time, so its entrance plays again.
    m_panel->setProperty("content", QVariant());
    m_panel->setProperty("content", QVariant::fromValue<QQmlComponent *>(m_content.data()));
    FloatingPanel::show(m_panel.get(), m_panel->position(), FloatingPanel::Layer::overTheApp);
    m_restackChecksLeft = restackChecks;
    m_restackCheck.start();
    keepAboveIsland();
    keepAskingDialogInFront();
}

void IslandHangingPanel::keepAboveIsland()
{
    QQuickWindow *island = m_island ? m_island->panel() : nullptr;
    if (!m_panel || !m_panel->isVisible() || !island)
        return;
    // Where a restack changes only the X server's order, the card maps again over an island mapped after it.
    if (FloatingPanel::movesOnlyAsItMaps())
        FloatingPanel::keepAbove(m_panel.get(), island);
    // The island's window may have been built again (another account signed in) after this one.
    // A window manager may take the restack for a raise to the top of the card's layer: a dialog asking
    // the user something is brought back over the card.
    if (!X11Stacking::isStackedAbove(m_panel.get(), island)) {
        X11Stacking::stackAbove(m_panel.get(), island);
        keepAskingDialogInFront();
    }
    if (!X11Stacking::windowManagerPresent()) {
        const QRect whole(QPoint(), m_panel->size());
        if (X11Stacking::visibleRegion(m_panel.get(), whole, X11Stacking::Coverers::otherPrograms) != QRegion(whole)) {
            X11Stacking::raise(m_panel.get());
            keepAskingDialogInFront();
        }
    }
}

void IslandHangingPanel::layout(QSizeF size)
{
    if (!m_panel || size.width() <= 0 || size.height() <= 0)
        return;
    m_lastContentSize = size;
    const QRect frame = frameFor(m_anchorTopCenter, size, m_configuration.keepsBelowMenuBar, m_screens(),
                                 managerFrameOf(m_panel.get(), m_island ? m_island->panel() : nullptr))
                            .toRect();
    if (frame != m_panel->geometry())
        FloatingPanel::place(m_panel.get(), frame);
}

void IslandHangingPanel::reanchor()
{
    if (!m_wantsVisible)
        return;
    if (!m_panel || !m_panel->isVisible()) {
        updatePresentation();
        return;
    }
    const std::optional<QPointF> anchor = m_anchorProvider();
    if (!anchor || *anchor == m_anchorTopCenter)
        return;
    m_anchorTopCenter = *anchor;
    layout(m_lastContentSize);
}

void IslandHangingPanel::islandMoved()
{
    reanchor();
    // The island's window is larger than what it draws and, framed by a window manager, catches the
    // pointer over its clear area: the card stays above it.
    if (m_panel && m_panel->isVisible()) {
        FloatingPanel::keepAbove(m_panel.get(), m_island ? m_island->panel() : nullptr);
        keepAskingDialogInFront();
    }
}

void IslandHangingPanel::dismiss()
{
    m_wantsVisible = false;
    disconnect(m_islandObserver);
    disconnect(m_surfaceObserver);
    disconnect(m_stackingObserver);
    m_restackCheck.stop();
    if (m_panel) {
        m_panel->hide();
        m_panel->setProperty("content", QVariant());
    }
}

} // namespace quorvel
