#pragma once

#include "IslandGeometry.h"

#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace quorvel {

class QuickActionsPanelController;

// A small card hanging under the capture island in a floating panel of its own, kept attached while the
// island moves. It knows nothing of its content: its owner gives a component, and a callback saying where
// the card's top centre hangs (the island's `anchorBelowIsland`). The window is sized only by `layout`,
// from the size the content reports; the card fades in sliding down 8 px.
class IslandHangingPanel : public QObject
{
    Q_OBJECT

public:
    struct Configuration
    {
        QString identifier;
        double width = 0;
        // The card's top stays at least 8 px below the top of the screen's free area.
        bool keepsBelowMenuBar = false;
    };
    using AnchorProvider = std::function<std::optional<QPointF>()>;

    IslandHangingPanel(Configuration configuration, QQmlEngine &engine,
                       std::function<QList<IslandGeometry::IslandScreen>()> screens = {}, QObject *parent = nullptr);
    ~IslandHangingPanel() override;

    // Where a card of `size` hangs from `anchor`: its top centre on the anchor, pulled down below the top
    // of the free area of the anchor's screen (else the first screen) when asked. A window manager's frame
    // (`managerFrame` past the card on each side) hangs from the anchor in its place, so that no part of the
    // card's window lies over the island and takes its pointer.
    static QRectF frameFor(QPointF anchor, QSizeF size, bool keepsBelowMenuBar,
                           const QList<IslandGeometry::IslandScreen> &screens, QMargins managerFrame = {});
    // The frame a window manager draws around a card under `island`: the card's own once it is framed, else the
    // island's (a floating panel of the same kind, framed alike).
    static QMargins managerFrameOf(QWindow *card, QWindow *island);
    // The app's windows that are such cards: a part of the island, never a window covering it (a window
    // manager's frame around a card, weston's shadow margin, reaches over the island's surface).
    static QList<QWindow *> hangingCards();
    // The property that marks such a card's window.
    static constexpr char hangingCardMark[] = "hangsFromIsland";

    // Starts showing `content` under `island`; nothing happens while the island has no window.
    void present(QuickActionsPanelController *island, AnchorProvider anchorProvider, QQmlComponent *content);
    void dismiss();
    // Follows a moved anchor (the island's surface changed within its window).
    void reanchor();
    // Puts the card on screen if it is wanted, not shown and anchored.
    void updatePresentation();
    // Fits and places the window for a content size; sizes of zero or less are ignored.
    void layout(QSizeF size);

    // The window's content reports its measured size.
    Q_INVOKABLE void reportContentSize(double width, double height) { layout(QSizeF(width, height)); }

    QQuickWindow *panel() const;
    bool wantsVisible() const { return m_wantsVisible; }
    QPointF anchorTopCenter() const { return m_anchorTopCenter; }

private:
    void islandMoved();
    // As on its first showing: above the island's window, and, without a window manager, over any other
    // program's window that covers it.
    void keepAboveIsland();

    Configuration m_configuration;
    QQmlEngine &m_engine;
    std::function<QList<IslandGeometry::IslandScreen>()> m_screens;
    std::unique_ptr<QQuickWindow> m_panel;
    AnchorProvider m_anchorProvider = [] { return std::optional<QPointF>(); };
    QPointF m_anchorTopCenter;
    bool m_wantsVisible = false;
    QMetaObject::Connection m_islandObserver;
    // The island's surface grows and shrinks: the card follows its bottom too.
    QMetaObject::Connection m_surfaceObserver;
    QMetaObject::Connection m_stackingObserver;
    // A window manager still taking the window on may drop a restack asked meanwhile and tell nothing
    // more: for a while after each presentation the order is looked at again.
    QTimer m_restackCheck;
    int m_restackChecksLeft = 0;
    QSizeF m_lastContentSize;
    QPointer<QQmlComponent> m_content;
    QPointer<QuickActionsPanelController> m_island;
};

} // namespace quorvel
