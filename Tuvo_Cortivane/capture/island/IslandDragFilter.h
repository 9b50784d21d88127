#pragma once

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointF>

#include <functional>
#include <memory>

class QMouseEvent;
class QQuickWindow;

namespace quorvel {

class QuickActionsPanelController;

// The island's drag: a left press on the island's background is held back until it is known to be a click
// (released within 4 px: the press and the release then reach the island together) or a drag (the panel
// follows the pointer, clamped by the controller). Presses on text fields and scrolling lists go on at once.
// Positions are the pointer's screen coordinates, so moving the window under the pointer does not feed back.
// Where a mapped window moves only as the window manager moves it (weston's), the drag is handed to the manager's
// own move, which sends the window no more of the press: the next pointer event the window gets ends it.
// Also reports the panel's exposure changes, which tell whether it is covered.
class IslandDragFilter : public QObject
{
    Q_OBJECT

public:
    static constexpr double dragThreshold = 4.0;

    IslandDragFilter(QQuickWindow &window, QuickActionsPanelController &controller);
    ~IslandDragFilter() override;

    bool isDragging() const { return m_dragging; }
    std::function<void()> onExposureChange;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isDraggableBackground(QPointF windowPosition) const;
    void endWindowManagerMove();
    void replay(const QMouseEvent &release);

    QQuickWindow &m_window;
    QuickActionsPanelController &m_controller;
    std::unique_ptr<QMouseEvent> m_heldPress;
    QPointF m_startPointer;
    QPoint m_startOrigin;
    bool m_dragging = false;
    bool m_movedByWindowManager = false;
    bool m_pointerLeftForTheMove = false;
    bool m_replaying = false;
};

} // namespace quorvel
