#pragma once

#include "dodormap/DodorNetworkFrame.h"

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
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

// A line of text as the canvas shows it, told by the function that paints it: a check of what is readable
// finds no Text item for it and, under a software scene graph, no pixels either.
struct DodorCanvasText
{
    QString text;
    QColor colour; // the line's pen as seen, the picture's opacity and ground under it
    QColor ground; // what is seen around the line
    QRectF rect;   // view points
    // The picture that holds the line (shared, not copied), where in it the line lies (its points), and what it
    // is shown over and how much of it: enough to make the line's pixels as seen when they are asked for.
    QImage picture;
    QRectF inPicture;
    QColor backdrop;
    double opacity = 1;

    // The line's pixels as the canvas shows them: the picture's over the backdrop, at its opacity; with `under`
    // (what the map draws beneath its pictures, at `ratio` pixels a view point), over what lies there instead.
    QImage seen(const QImage &under = {}, double ratio = 1) const;
};

// Text pictures of the canvas, drawn on the UI thread and kept per text, style and palette.
class DodorMapCanvasPictures
{
public:
    // A frame's pictures follow, over the map's background from `backdrops` (the stops of its gradient): each
    // line is told against the one it stands out from least.
    void beginFrame(QList<QColor> backdrops);
    // The lines of the pictures made since the frame began.
    const QList<DodorCanvasText> &texts() const { return m_texts; }

    static QFont font(DodorLabelFont kind);
    double measure(const QString &title, DodorLabelFont kind);

    // The plate's picture at its base colours; the picture's opacity is the node's emphasis.
    DodorCanvasPicture plate(const DodorFramePlate &plate, double ratio);
    QList<DodorCanvasPicture> centre(const DodorFrameCentre &centre, double ratio);

private:
    QImage cached(const QString &key, QSizeF size, double ratio, const std::function<void(QPainter &)> &draw);
    // Tells a line painted in `pen` on `fill`, in a picture shown at `opacity`.
    void tell(const QString &text, const QColor &pen, const QColor &fill, double opacity, const QRectF &rect,
              const QImage &picture, const QRectF &inPicture);

    // The lines a plate's picture holds, in its own points: kept with the picture, which a frame reuses.
    struct PaintedLine
    {
        QString text;
        QColor pen;
        QRectF rect;
    };
    QHash<QString, QList<PaintedLine>> m_lines;
    QList<QColor> m_backdrops{Qt::white};
    QList<DodorCanvasText> m_texts;

    QHash<QString, QImage> m_images;
    QHash<QString, double> m_widths;
};

} // namespace quorvel
