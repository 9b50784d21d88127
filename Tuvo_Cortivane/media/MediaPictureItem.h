#pragma once

#include <QtGui/QImage>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickPaintedItem>

namespace quorvel {

// Paints a decoded picture, fitted inside (letterboxed) or filling its bounds (cropped), centred, within
// a rounded rectangle; scaled smoothly unless the item's `smooth` is off.
class MediaPictureItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY fitChanged)
    // Corners are cut here rather than by a layer: layers are not redrawn by every scene graph backend.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit MediaPictureItem(QQuickItem *parent = nullptr);

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    bool fit() const { return m_fit; }
    void setFit(bool fit);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void fitChanged();
    void radiusChanged();

private:
    QImage m_image;
    bool m_fit = false;
    qreal m_radius = 0;
};

} // namespace quorvel
