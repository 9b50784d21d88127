#include "OpaquePanelShape.h"

#include "CompositingManagerWatch.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <queue>

namespace quorvel {

namespace {

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

QQuickItem *findCard(QQuickItem *root)
{
    std::queue<QQuickItem *> pending;
    pending.push(root);
    while (!pending.empty()) {
        QQuickItem *item = pending.front();
        pending.pop();
        if (item != root && item->objectName().endsWith(QLatin1String("Card")))
            return item;
        for (QQuickItem *child : item->childItems())
            pending.push(child);
    }
    return nullptr;
}

qreal radiusOf(const QQuickItem *item)
{
    return std::max(item->property("radius").toReal(), item->property("cornerRadius").toReal());
}

// The item that draws the card's rounded surface: the card itself, else the first child as large as it.
QQuickItem *surfaceOf(QQuickItem *card)
{
    if (radiusOf(card) > 0)
        return card;
    for (QQuickItem *child : card->childItems()) {
        if (radiusOf(child) > 0 && child->width() >= card->width() - 1 && child->height() >= card->height() - 1)
            return child;
    }
    return card;
}

} // namespace

QList<QRect> OpaquePanelShape::roundedRectangles(const QRect &rect, int radius)
{
    if (rect.isEmpty())
        return {};
    const int r = std::max(0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    QList<QRect> rectangles;
    for (int row = 0; row < r; ++row) {
        // How far the arc stands in from the side at the middle of this row.
        const double dy = r - row - 0.5;
        const int inset = int(std::lround(r - std::sqrt(double(r) * r - dy * dy)));
        const int width = rect.width() - 2 * inset;
        rectangles.append(QRect(rect.x() + inset, rect.y() + row, width, 1));
        rectangles.append(QRect(rect.x() + inset, rect.y() + rect.height() - 1 - row, width, 1));
    }
    rectangles.append(QRect(rect.x(), rect.y() + r, rect.width(), rect.height() - 2 * r));
    return rectangles;
}

void OpaquePanelShape::attach(QQuickWindow *window)
{
    if (!window || !x11Connection() || window->findChild<OpaquePanelShape *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    if (QQuickItem *card = findCard(window->contentItem()))
        new OpaquePanelShape(window, card);
}

bool OpaquePanelShape::isCut(QQuickWindow *window)
{
    const auto *shape = window ? window->findChild<OpaquePanelShape *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return shape && shape->m_cut;
}

OpaquePanelShape::OpaquePanelShape(QQuickWindow *window, QQuickItem *card)
    : QObject(window)
    , m_window(window)
    , m_card(card)
    , m_translucentColor(window->color())
{
    QQuickItem *surface = surfaceOf(card);
    m_radius = int(std::ceil(radiusOf(surface)));
    const QColor fill = surface->property("color").value<QColor>();
    m_opaqueColor = fill.isValid() && fill.alpha() > 0 ? fill : QGuiApplication::palette().window().color();
    // Opaque to the eye; a fully opaque clear colour would ask Qt for a window format without alpha, which
    // a GL window that already has its translucent surface then renders as black.
    m_opaqueColor.setAlpha(254);

    connect(&CompositingManagerWatch::shared(), &CompositingManagerWatch::presenceChanged, this, &OpaquePanelShape::apply);
    for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged,
                        &QQuickItem::visibleChanged})
        connect(card, signal, this, &OpaquePanelShape::apply);
    connect(window, &QWindow::widthChanged, this, &OpaquePanelShape::apply);
    connect(window, &QWindow::heightChanged, this, &OpaquePanelShape::apply);
    apply();
}

void OpaquePanelShape::apply()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !m_card)
        return;
    const auto id = xcb_window_t(m_window->winId());
    if (CompositingManagerWatch::shared().isPresent()) {
        if (m_cut) {
            // A mask of None gives the window its whole rectangle back.
            xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
            xcb_flush(connection);
            if (m_translucentColor.alpha() < 255)
                m_window->setColor(m_translucentColor);
            m_cut = false;
        }
        return;
    }
    const qreal ratio = m_window->devicePixelRatio();
    QRect card;
    if (m_card->isVisible()) {
        const QRectF scene = m_card->mapRectToScene(QRectF(0, 0, m_card->width(), m_card->height()));
        card = QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect();
    }
    QList<xcb_rectangle_t> rectangles;
    for (const QRect &part : roundedRectangles(card, int(std::lround(m_radius * ratio))))
        rectangles.append({qint16(part.x()), qint16(part.y()), quint16(part.width()), quint16(part.height())});
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         quint32(rectangles.size()), rectangles.constData());
    xcb_flush(connection);
    // An opaque window keeps its own colour: only translucent ones show black.
    if (m_translucentColor.alpha() < 255)
        m_window->setColor(m_opaqueColor);
    m_cut = true;
}

} // namespace quorvel
