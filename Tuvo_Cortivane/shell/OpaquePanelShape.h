#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtGui/QColor>

class QQuickItem;
class QQuickWindow;

namespace quorvel {

// Fits a translucent Qt Quick panel to a desktop without a compositing manager: the window is cut to what
// it draws now (the SHAPE extension) and drawn on its surface's colour made opaque, so neither the
// transparent margin nor a shadow band shows black over the program behind. With a compositor the window
// stays whole and translucent; the two forms switch when a compositor starts or stops.
//
// What a window draws is its surfaces: every visible item, outermost first, whose objectName ends in
// "Card", "Surface", "Bubble", "Pill" or "Panel" (nothing inside a surface is looked at; an ApplicationWindow's own
// content item, which Qt names after the window's type, is none), plus the popups
// open in it. A surface is its rounded rectangle (its own radius or cornerRadius, else that of a child as
// large as it), or its `outline` when it gives one (a polygon in its own coordinates). The cut is worked
// out again on every frame, so it follows content that is reloaded, grows, shrinks or slides; it may lag a
// frame behind, and what it then shows is the surface's own colour, never black.
class OpaquePanelShape final : public QObject
{
    Q_OBJECT

public:
    // Once per window; an opaque window is left alone.
    static void attach(QQuickWindow *window);
    // For tests: whether the window is cut to its surfaces now.
    static bool isCut(QQuickWindow *window);

    // A rounded rectangle as X rectangles: one row each in the corners, one block between them.
    static QList<QRect> roundedRectangles(const QRect &rect, int radius);
    // What the window draws now, in its own pixels; `fill` (if given) is told the first surface's colour.
    static QList<QRect> drawnRectangles(QQuickWindow *window, QColor *fill = nullptr);

private:
    explicit OpaquePanelShape(QQuickWindow *window);
    void apply();

    QQuickWindow *m_window;
    QColor m_translucentColor;
    QList<QRect> m_applied;
    // A window that never showed a surface keeps its whole rectangle.
    bool m_hadSurface = false;
    bool m_cut = false;
};

} // namespace quorvel
