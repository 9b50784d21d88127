#include "DodorMapCanvasPictures.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QColor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Enough for every plate of a few busy frames; past it the cache starts over.
constexpr qsizetype dodorPictureCacheLimit = 1024;
constexpr double dodorPlateMaxWidth = 290;

QColor dodorPictureColour(const Color &colour)
{
    return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue),
                            float(std::clamp(colour.opacity, 0.0, 1.0)));
}

QString dodorColourKey(const Color &colour)
{
    return dodorPictureColour(colour).name(QColor::HexArgb);
}

} // namespace

QFont DodorMapCanvasPictures::font(DodorLabelFont kind)
{
    QFont font = QGuiApplication::font();
    switch (kind) {
    case DodorLabelFont::project:
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        break;
    case DodorLabelFont::other:
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        break;
    case DodorLabelFont::secondLine:
        font.setPixelSize(10);
        font.setWeight(QFont::Normal);
        break;
    }
    return font;
}

double DodorMapCanvasPictures::measure(const QString &title, DodorLabelFont kind)
{
    const QString key = QString::number(int(kind)) + u'|' + title;
    const auto found = m_widths.constFind(key);
    if (found != m_widths.cend())
        return *found;
    if (m_widths.size() > dodorPictureCacheLimit)
        m_widths.clear();
    const double width = std::min(QFontMetricsF(font(kind)).horizontalAdvance(title), dodorPlateMaxWidth);
    m_widths.insert(key, width);
    return width;
}

QImage DodorMapCanvasPictures::cached(const QString &key, QSizeF size, double ratio,
                                      const std::function<void(QPainter &)> &draw)
{
    const QString full = key + u'@' + QString::number(ratio);
    const auto found = m_images.constFind(full);
    if (found != m_images.cend())
        return *found;
    if (m_images.size() > dodorPictureCacheLimit)
        m_images.clear();
    QImage image(QSize(std::max(1, int(std::ceil(size.width() * ratio))), std::max(1, int(std::ceil(size.height() * ratio)))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        draw(painter);
    }
    m_images.insert(full, image);
    return image;
}

DodorCanvasPicture DodorMapCanvasPictures::plate(const DodorFramePlate &plate, double ratio)
{
    const Color &fill = plate.fill;
    const QSizeF size = plate.rect.size();
    const QString key = u"plate|"_s + plate.title + u'|' + QString::number(int(plate.titleFont)) + u'|'
                        + plate.secondLine.value_or(QString()) + u'|' + QString::number(plate.secondLine.has_value())
                        + u'|' + dodorColourKey(fill) + dodorColourKey(plate.titleColour)
                        + dodorColourKey(plate.secondColour) + u'|' + QString::number(size.width()) + u'x'
                        + QString::number(size.height());
    const QImage image = cached(key, size, ratio, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dodorPictureColour(fill));
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 5, 5);
        const QFont titleFont = font(plate.titleFont);
        painter.setFont(titleFont);
        painter.setPen(dodorPictureColour(plate.titleColour));
        const QFontMetricsF titleMetrics(titleFont);
        painter.drawText(QPointF(6, 4 + titleMetrics.ascent()),
                         titleMetrics.elidedText(plate.title, Qt::ElideRight, size.width() - 12));
        if (plate.secondLine) {
            const QFont secondFont = font(DodorLabelFont::secondLine);
            painter.setFont(secondFont);
            painter.setPen(dodorPictureColour(plate.secondColour));
            painter.drawText(QPointF(6, 21 + QFontMetricsF(secondFont).ascent()), *plate.secondLine);
        }
    });
    return DodorCanvasPicture{key, image, plate.rect, plate.opacity};
}

QList<DodorCanvasPicture> DodorMapCanvasPictures::centre(const DodorFrameCentre &centre, double ratio)
{
    QList<DodorCanvasPicture> pictures;
    // The person symbol: a head over rounded shoulders, 18 points tall, light.
    const QSizeF symbolSize(20, 20);
    const QString symbolKey = u"you-symbol|"_s + dodorColourKey(centre.symbolColour);
    const QImage symbol = cached(symbolKey, symbolSize, ratio, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dodorPictureColour(centre.symbolColour));
        painter.drawEllipse(QPointF(10, 6), 4, 4);
        QPainterPath shoulders;
        shoulders.moveTo(2.5, 18);
        shoulders.cubicTo(2.5, 12.5, 6, 11, 10, 11);
        shoulders.cubicTo(14, 11, 17.5, 12.5, 17.5, 18);
        shoulders.closeSubpath();
        painter.drawPath(shoulders);
    });
    pictures.append({symbolKey, symbol, QRectF(centre.centre - QPointF(10, 10), symbolSize), 1});

    QFont captionFont = QGuiApplication::font();
    captionFont.setPixelSize(12);
    captionFont.setWeight(QFont::DemiBold);
    const QString caption = QCoreApplication::translate("DodorMapCanvas", "You");
    const QFontMetricsF metrics(captionFont);
    const QSizeF captionSize(std::ceil(metrics.horizontalAdvance(caption)) + 2, std::ceil(metrics.height()));
    const QString captionKey = u"you-caption|"_s + caption + u'|' + dodorColourKey(centre.captionColour);
    const QImage captionImage = cached(captionKey, captionSize, ratio, [&](QPainter &painter) {
        painter.setFont(captionFont);
        painter.setPen(dodorPictureColour(centre.captionColour));
        painter.drawText(QPointF(1, metrics.ascent()), caption);
    });
    const QPointF captionCentre = centre.centre + QPointF(0, centre.captionOffset);
    pictures.append({captionKey, captionImage,
                     QRectF(captionCentre - QPointF(captionSize.width() / 2, captionSize.height() / 2), captionSize), 1});
    return pictures;
}

} // namespace quorvel
