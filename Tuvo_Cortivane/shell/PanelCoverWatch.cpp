/*
 * Tells whether a stay-on-top window of this application lies over a strip along the top of an
 * item. Changes to the item, to the strip's height or to a top-level window lead to the same
 * recomputation, which compares global rectangles and signals only when the answer flips.
 */
#include "PanelCoverWatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel {

PanelCoverWatch::PanelCoverWatch(QObject *parent)
    : QObject(parent)
{
    // Every window's show, move, resize and hide passes here; only top-level windows' are looked at.
    QCoreApplication::instance()->installEventFilter(this);
}

PanelCoverWatch::~PanelCoverWatch() = default;

void PanelCoverWatch::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (m_item) {
        // The item's height is not followed because the strip takes its height from the extent.
        connect(m_item, &QQuickItem::widthChanged, this, &PanelCoverWatch::update);
        connect(m_item, &QQuickItem::xChanged, this, &PanelCoverWatch::update);
        connect(m_item, &QQuickItem::yChanged, this, &PanelCoverWatch::update);
        connect(m_item, &QQuickItem::windowChanged, this, &PanelCoverWatch::update);
    }
    Q_EMIT itemChanged();
    update();
}

void PanelCoverWatch::setExtent(qreal extent)
{
    if (qFuzzyCompare(m_extent, extent))
        return;
    m_extent = extent;
    Q_EMIT extentChanged();
    update();
}

// An item at global (100, 50), 300 wide, with an extent of 40 gives a 300 × 40 strip there;
// fractions round outwards. Empty without an item in a visible window, which update() reads as not
// covered.
QRect PanelCoverWatch::band() const
{
    if (!m_item || !m_item->window() || !m_item->window()->isVisible())
        return {};
    const QPointF topLeft = m_item->mapToGlobal(QPointF(0, 0));
    return QRectF(topLeft, QSizeF(m_item->width(), m_extent)).toAlignedRect();
}

bool PanelCoverWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (auto *window = qobject_cast<QWindow *>(watched); window && !window->parent())
            update();
        break;
    default:
        break;
    }
    // The event is only observed; the base class lets it travel on to its receiver.
    return QObject::eventFilter(watched, event);
}

void PanelCoverWatch::update()
{
    const QRect watchedBand = band();
    bool covered = false;
    if (!watchedBand.isEmpty()) {
        const QWindow *own = m_item->window();
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            // The item's own window would always meet the strip, and windows without the
            // stay-on-top flag do not count even when they overlap it.
            if (window == own || !window->isVisible() || !(window->flags() & Qt::WindowStaysOnTopHint))
                continue;
            if (window->geometry().intersects(watchedBand)) {
                covered = true;
                break;
            }
        }
    }
    if (covered == m_covered)
        return;
    m_covered = covered;
    Q_EMIT coveredChanged();
}

} // namespace quorvel
