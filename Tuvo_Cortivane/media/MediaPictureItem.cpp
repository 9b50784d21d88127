/*
 * Setters store a value, notify and ask for a repaint; paint then works out the target rectangle
 * afresh from the current size, fit and radius.
 */
#include "MediaPictureItem.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace quorvel {

MediaPictureItem::MediaPictureItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setClip(true);
}

void MediaPictureItem::setImage(const QImage &image)
{
    // Unlike the other setters this one does not compare: the same picture set again still
    // notifies and repaints.
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

void MediaPictureItem::setFit(bool fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    Q_EMIT fitChanged();
    update();
}

void MediaPictureItem::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void MediaPictureItem::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF bounds(width(), height());
    // A 200x100 picture in a 100x100 item is drawn 100x50 at (0, 25) when fitted; when filling it
    // stays 200x100 at (-50, 0) and the overhang is cut at the item's bounds.
    const QSizeF drawn = QSizeF(m_image.size()).scaled(bounds, m_fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((bounds.width() - drawn.width()) / 2, (bounds.height() - drawn.height()) / 2), drawn);
    // `smooth: false` keeps hard pixel edges (codes meant for a camera).
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth());
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_radius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), bounds), m_radius, m_radius);
        painter->setClipPath(rounded);
    }
    painter->drawImage(target, m_image);
}

} // namespace quorvel
