#pragma once

#include <QtCore/QPointF>
#include <QtCore/QPoint>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

#include <optional>

namespace quorvel {

// Placed behind the content of a floating panel that should act as its grip: a press that stays within
// 3 px of where it started is a click (`click`); past that the window follows the pointer and the
// release is `dragEnded`. Positions are the pointer's screen coordinates (the event's global position),
// never the event's place in the window, so moving the window under the pointer does not feed back.
// As a native Wayland client the compositor places windows: past 3 px the handle hands the move to
// `QWindow::startSystemMove()` and reports `dragEnded` at once; so it does on an X window manager that moves a mapped
// window only by its own move (weston's), reporting `dragEnded` once the move is over.
class PanelDragHandle : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr double clickRadius = 3.0;

    explicit PanelDragHandle(QQuickItem *parent = nullptr);

    bool isPressed() const { return m_pressLocation.has_value(); }
    bool moved() const { return m_moved; }

Q_SIGNALS:
    // A press ended without moving the window.
    void click();
    // A press that moved the window ended.
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    std::optional<QPointF> m_pressLocation;
    std::optional<QPoint> m_pressOrigin;
    bool m_moved = false;
    bool m_movedByWindowManager = false;
};

} // namespace quorvel
