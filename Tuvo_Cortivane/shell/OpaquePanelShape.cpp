#include "OpaquePanelShape.h"

#include "CompositingManagerWatch.h"
#include "X11WindowShape.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QPolygonF>
#include <QtGui/QRegion>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cmath>
#include <queue>

namespace quorvel {

namespace {

bool isSurface(const QQuickItem *item)
{
    const QString &name = item->objectName();
    for (const char *suffix : {"Card", "Surface", "Bubble", "Pill", "Panel"}) {
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}

qreal radiusOf(const QQuickItem *item)
{
    return std::max(item->property("radius").toReal(), item->property("cornerRadius").toReal());
}

// The item that draws the surface's rounded fill: the surface itself, else the first child as large as it.
const QQuickItem *fillOf(const QQuickItem *surface)
{
    if (radiusOf(surface) > 0)
        return surface;
    for (const QQuickItem *child : surface->childItems()) {
        if (radiusOf(child) > 0 && child->width() >= surface->width() - 1 && child->height() >= surface->height() - 1)
            return child;
    }
    return surface;
}

// Popups (tool tips, menus) live in the window's overlay, beside the content.
bool isOverlay(const QQuickItem *item)
{
    return item->inherits("QQuickOverlay");
}

QList<QRect> rectanglesOf(const QQuickItem *surface, qreal ratio)
{
    const QVariant outline = surface->property("outline");
    if (outline.canConvert<QPolygonF>() && !outline.value<QPolygonF>().isEmpty()) {
        QPolygonF scene;
        for (const QPointF &point : outline.value<QPolygonF>())
            scene.append(surface->mapToScene(point) * ratio);
        const QRegion region(scene.toPolygon());
        return QList<QRect>(region.begin(), region.end());
    }
    const QRectF scene = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
    const QRect pixels = QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect();
    return OpaquePanelShape::roundedRectangles(pixels, int(std::lround(radiusOf(fillOf(surface)) * ratio)));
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

QList<QRect> OpaquePanelShape::drawnRectangles(QQuickWindow *window, QColor *fill)
{
    QList<QRect> rectangles;
    if (!window || !window->contentItem())
        return rectangles;
    const qreal ratio = window->devicePixelRatio();
    bool coloured = false;
    // An ApplicationWindow's own content item is named after the window's type ("ReadAloudPanel"): it is the
    // whole window, never one of its surfaces.
    const QQuickItem *windowContent = window->property("contentItem").value<QQuickItem *>();
    std::queue<std::pair<QQuickItem *, bool>> pending;
    pending.push({window->contentItem(), false});
    while (!pending.empty()) {
        const auto [item, inOverlay] = pending.front();
        pending.pop();
        if (!item->isVisible())
            continue;
        // An open popup draws its whole frame.
        const bool popup = inOverlay && item->width() > 0 && item->height() > 0;
        if (item != window->contentItem() && item != windowContent && (isSurface(item) || popup)) {
            rectangles.append(rectanglesOf(item, ratio));
            if (fill && !coloured && !popup) {
                const QColor colour = fillOf(item)->property("color").value<QColor>();
                if (colour.isValid() && colour.alpha() > 0) {
                    *fill = colour;
                    coloured = true;
                }
            }
            continue;
        }
        for (QQuickItem *child : item->childItems())
            pending.push({child, !popup && isOverlay(item)});
    }
    return rectangles;
}

void OpaquePanelShape::attach(QQuickWindow *window)
{
    if (!window || !X11WindowShape::available() || window->color().alpha() == 255
        || window->findChild<OpaquePanelShape *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new OpaquePanelShape(window);
}

bool OpaquePanelShape::isCut(QQuickWindow *window)
{
    const auto *shape = window ? window->findChild<OpaquePanelShape *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return shape && shape->m_cut;
}

OpaquePanelShape::OpaquePanelShape(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
    , m_translucentColor(window->color())
{
    connect(&CompositingManagerWatch::shared(), &CompositingManagerWatch::presenceChanged, this, &OpaquePanelShape::apply);
    // Every frame: what is drawn may have been reloaded, grown, shrunk or moved by an animation.
    connect(window, &QQuickWindow::afterAnimating, this, &OpaquePanelShape::apply);
    connect(window, &QWindow::widthChanged, this, &OpaquePanelShape::apply);
    connect(window, &QWindow::heightChanged, this, &OpaquePanelShape::apply);
    apply();
}

void OpaquePanelShape::apply()
{
    if (CompositingManagerWatch::shared().isPresent()) {
        if (m_cut) {
            X11WindowShape::clearBounding(m_window);
            m_window->setColor(m_translucentColor);
            m_applied.clear();
            m_cut = false;
        }
        return;
    }
    QColor fill;
    const QList<QRect> drawn = drawnRectangles(m_window, &fill);
    if (drawn.isEmpty() && !m_hadSurface)
        return;
    m_hadSurface = true;
    if (!fill.isValid())
        fill = m_cut ? m_window->color() : QGuiApplication::palette().window().color();
    // Opaque to the eye; a fully opaque clear colour would ask Qt for a window format without alpha, which
    // a GL window that already has its translucent surface then renders as black.
    fill.setAlpha(254);
    if (m_window->color() != fill)
        m_window->setColor(fill);
    if (m_cut && drawn == m_applied)
        return;
    X11WindowShape::setBounding(m_window, drawn);
    m_applied = drawn;
    m_cut = true;
}

} // namespace quorvel
