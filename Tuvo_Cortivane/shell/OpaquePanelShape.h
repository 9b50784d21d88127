#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QColor>

class QQuickItem;
class QQuickWindow;

namespace quorvel {

// Fits a floating panel to a desktop without a compositing manager: the window is cut to its card's
// rounded shape (the SHAPE extension) and drawn on the card's colour made opaque, so neither the
// transparent margin nor the shadow band shows black over the program behind. With a compositor the
// window stays whole and translucent. Follows the compositor, the card's geometry and the window's size.
// The card is the first item, outermost first, whose objectName ends in "Card".
class OpaquePanelShape final : public QObject
{
    Q_OBJECT

public:
    // Once per window; a window without a card is left alone.
    static void attach(QQuickWindow *window);
    // For tests: whether the window is cut to its card now.
    static bool isCut(QQuickWindow *window);

    // A rounded rectangle as X rectangles: one row each in the corners, one block between them.
    static QList<QRect> roundedRectangles(const QRect &rect, int radius);

private:
    OpaquePanelShape(QQuickWindow *window, QQuickItem *card);
    void apply();

    QQuickWindow *m_window;
    QPointer<QQuickItem> m_card;
    QColor m_translucentColor;
    QColor m_opaqueColor;
    int m_radius = 0;
    bool m_cut = false;
};

} // namespace quorvel
