#pragma once

#include "capture/island/QuickActionsPanelController.h"
#include "capture/island/QuickActionsWidgetState.h"
#include "shell/X11WindowShape.h"

#include <QtCore/QPoint>
#include <QtQuick/QQuickWindow>

namespace quorvel::test {

// What a press on the island at `point` (in the island window's own pixels) needs after the pointer came
// over it: the island grown to its controls and laid out, and the server's input shape holding the point,
// so the press reaches the island's window.
inline bool islandReadyForPressAt(const QuickActionsPanelController &controller, QPoint point)
{
    const QuickActionsWidgetState *face = controller.widget();
    QQuickWindow *panel = controller.panel();
    const QRectF surface = controller.surfaceFrame();
    if (!face || !panel || !face->isExpanded() || surface.width() != face->islandWidth()
        || surface.height() < face->barHeight())
        return false;
    const QList<QRect> input = X11WindowShape::input(panel);
    return input == QList<QRect>{surface.toAlignedRect()} && input.first().contains(point);
}

} // namespace quorvel::test
