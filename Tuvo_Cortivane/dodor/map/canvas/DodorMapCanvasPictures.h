#pragma once

#include "dodormap/DodorNetworkFrame.h"

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <functional>

class QPainter;

namespace quorvel {

// A picture placed on the canvas: a label plate, or the "You" node's symbol and caption.
struct DodorCanvasPicture
{
    QString key; // same key, same pixels
    QImage image;
    QRectF rect; // view points
    double opacity = 1;
};

// Text pictures of the canvas, drawn on the UI thread and kept per text, style and palette.
class DodorMapCanvasPictures
{
public:
    static QFont font(DodorLabelFont kind);
    double measure(const QString &title, DodorLabelFont kind);

    // The plate's picture at its base colours; the picture's opacity is the node's emphasis.
    DodorCanvasPicture plate(const DodorFramePlate &plate, double ratio);
    QList<DodorCanvasPicture> centre(const DodorFrameCentre &centre, double ratio);

private:
    QImage cached(const QString &key, QSizeF size, double ratio, const std::function<void(QPainter &)> &draw);

    QHash<QString, QImage> m_images;
    QHash<QString, double> m_widths;
};

} // namespace quorvel
