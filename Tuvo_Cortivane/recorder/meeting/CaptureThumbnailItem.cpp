/*
 * Paints a stored image centred over the whole item; setting a new image notifies bindings and
 * schedules a repaint.
 */
#include "CaptureThumbnailItem.h"

#include <QtGui/QPainter>

namespace quorvel {

CaptureThumbnailItem::CaptureThumbnailItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CaptureThumbnailItem::setImage(const QImage &image)
{
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

void CaptureThumbnailItem::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // A 400x300 image in a 100x100 item becomes about 133x100, so place starts near x = -17 and
    // the clip cuts both sides.
    const QSizeF target = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF place((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(), target.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(QRectF(QPointF(0, 0), size()));
    painter->drawImage(place, m_image);
}

} // namespace quorvel
