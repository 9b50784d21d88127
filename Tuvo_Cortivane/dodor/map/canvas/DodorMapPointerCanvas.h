#pragma once

#include "DodorMapCanvas.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

class ClockTimer;
class DodorMapViewState;

// The map canvas with the screen's pointer input: its own mouse, hover, wheel and native pinch events
// become the screen's click, double-click, drag, hover, pinch and wheel handlers. A single click acts
// once the double-click interval passes without a second click; a drag starts after 3 points.
class DodorMapPointerCanvas : public DodorMapCanvas
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::DodorMapViewState *state READ state WRITE setState NOTIFY stateChanged)

public:
    explicit DodorMapPointerCanvas(QQuickItem *parent = nullptr);
    ~DodorMapPointerCanvas() override;

    DodorMapViewState *state() const { return m_state; }
    void setState(DodorMapViewState *state);

    // The double-click interval the pending single click waits out.
    static int doubleClickIntervalMs();

Q_SIGNALS:
    void stateChanged();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void pinch(const QNativeGestureEvent &event);
    void endDrag();

    QPointer<DodorMapViewState> m_state;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    bool m_secondClick = false;
    std::unique_ptr<ClockTimer> m_pendingTap;
    // The pinch's magnification so far, and whether it passed the recogniser's threshold.
    double m_magnification = 1;
    bool m_pinching = false;
};

} // namespace quorvel
