/*
 * Paints the plates and the centre's symbol and caption into images, and records how each line of
 * text ends up looking. Images are cached by a key made from what affects their pixels, so moving
 * or fading a plate repaints nothing. A frame starts with beginFrame, which sets the backdrops and
 * empties the text records; plate and centre then return pictures and pass their text to tell. A
 * record keeps the colours of its least readable case, and DodorCanvasText::seen can rebuild the
 * line's actual pixels from it.
 */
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
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Enough for every plate of a few busy frames; past it the cache starts over.
constexpr qsizetype dodorPictureCacheLimit = 1024;
// Caps the measured width of the text, before any insets, in points.
constexpr double dodorPlateMaxWidth = 290;

QColor dodorPictureColour(const Color &colour)
{
    return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue),
                            float(std::clamp(colour.opacity, 0.0, 1.0)));
}

QString dodorColourKey(const Color &colour)
{
    // Eight bits a channel, so colours that round to the same bytes share an image. The text has a
    // fixed length, which lets keys join several colours without a separator.
    return dodorPictureColour(colour).name(QColor::HexArgb);
}

// `top` painted over the opaque `bottom`, `amount` of it.
QColor dodorOver(const QColor &top, const QColor &bottom, double amount = 1)
{
    // The result is opaque. White with alpha 0.5 over black, at amount 0.5, gives a = 0.25 and so
    // a grey of 0.25.
    const double a = top.alphaF() * amount;
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)), float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white 1.
double dodorLuminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double dodorContrast(const QColor &first, const QColor &second)
{
    const double a = dodorLuminance(first);
    const double b = dodorLuminance(second);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, black and white 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

// Starts from the application's font and changes size and weight. Both measure and plate take
// their fonts from here, so measured widths agree with what is painted.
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
    // The font kind is in the key because the same title has a different width in each font.
    const QString key = QString::number(int(kind)) + u'|' + title;
    const auto found = m_widths.constFind(key);
    if (found != m_widths.cend())
        return *found;
    if (m_widths.size() > dodorPictureCacheLimit)
        m_widths.clear();
    // The capped width is what gets stored; a longer title is elided when its plate is painted.
    const double width = std::min(QFontMetricsF(font(kind)).horizontalAdvance(title), dodorPlateMaxWidth);
    m_widths.insert(key, width);
    return width;
}

// Returns the stored image for this key and ratio, or calls `draw` once to make it. The callback
// must depend on nothing that the key leaves out, or a stale image would be returned.
QImage DodorMapCanvasPictures::cached(const QString &key, QSizeF size, double ratio,
                                      const std::function<void(QPainter &)> &draw)
{
    const QString full = key + u'@' + QString::number(ratio);
    const auto found = m_images.constFind(full);
    if (found != m_images.cend())
        return *found;
    if (m_images.size() > dodorPictureCacheLimit) {
        m_images.clear();
        // The lines are recorded only while a plate is painted, so they are emptied along with the
        // images: a plate whose image survived without its lines would report no text.
        m_lines.clear();
    }
    // Rounded up so that no edge is cut off, and at least one pixel so that the image is not null:
    // 50.5 points at ratio 1.5 is 75.75, so 76 pixels.
    QImage image(QSize(std::max(1, int(std::ceil(size.width() * ratio))), std::max(1, int(std::ceil(size.height() * ratio)))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that `draw` works in points whatever the ratio.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is shared with the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        draw(painter);
    }
    m_images.insert(full, image);
    return image;
}

void DodorMapCanvasPictures::beginFrame(QList<QColor> backdrops)
{
    // An empty list keeps the former backdrops, as tell needs at least one to produce a record.
    if (!backdrops.isEmpty())
        m_backdrops = std::move(backdrops);
    m_texts.clear();
}

// Works out the text and ground colours over each backdrop and keeps the pair with the lowest
// contrast. White text on a black fill at opacity 0.5 is white on mid-grey over a white backdrop,
// about 4.0, and mid-grey on black over a black one, about 5.3, so the white backdrop is recorded.
void DodorMapCanvasPictures::tell(const QString &text, const QColor &pen, const QColor &fill, double opacity, const QRectF &rect,
                                  const QImage &picture, const QRectF &inPicture)
{
    std::optional<DodorCanvasText> faintest;
    for (const QColor &backdrop : std::as_const(m_backdrops)) {
        const QColor under = dodorOver(fill, backdrop);
        // The pen is laid over the fill first, then the result is faded as a whole, because the
        // opacity applies to the finished picture.
        DodorCanvasText told{text, dodorOver(dodorOver(pen, under), backdrop, opacity), dodorOver(under, backdrop, opacity), rect,
                             picture, inPicture, backdrop, opacity};
        if (!faintest || dodorContrast(told.colour, told.ground) < dodorContrast(faintest->colour, faintest->ground))
            faintest = told;
    }
    m_texts.append(*faintest);
}

QImage DodorCanvasText::seen(const QImage &under, double underRatio) const
{
    const double ratio = picture.devicePixelRatio();
    // From points to picture pixels, widened to whole pixels and kept inside the picture. With no
    // overlap the result is a null image.
    const QRect area = QRectF(inPicture.topLeft() * ratio, inPicture.size() * ratio).toAlignedRect() & picture.rect();
    QImage pixels(area.size(), QImage::Format_RGB32);
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage beneath = under.isNull() ? QImage() : under.convertToFormat(QImage::Format_RGB32);
    // Where the line's first pixel lies in `under`.
    const QPoint origin = (rect.topLeft() * underRatio).toPoint();
    // Picture pixels to pixels of `under`: at ratios 2 and 1 the step is 0.5, so two neighbouring
    // picture pixels read the same one beneath.
    const double step = underRatio / ratio;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QRgb at = source.pixel(area.x() + x, area.y() + y);
            const QPoint below = origin + QPoint(int(x * step), int(y * step));
            // Where `under` is null or does not reach, the recorded backdrop stands in.
            const QColor ground = beneath.valid(below) ? QColor::fromRgb(beneath.pixel(below)) : backdrop;
            const double a = qAlpha(at) / 255.0;
            const auto channel = [&](int premultiplied, int beneathChannel) {
                // The picture's channel is already multiplied by its alpha, so only the ground is
                // scaled. A value of 50 at alpha 51 (a = 0.2) over 100 gives 50 + 80 = 130, and at
                // opacity 0.5 the final value is 65 + 50 = 115.
                const double over = premultiplied + beneathChannel * (1 - a);
                return int(std::lround(over * opacity + beneathChannel * (1 - opacity)));
            };
            pixels.setPixel(x, y, qRgb(channel(qRed(at), ground.red()), channel(qGreen(at), ground.green()),
                                       channel(qBlue(at), ground.blue())));
        }
    return pixels;
}

DodorCanvasPicture DodorMapCanvasPictures::plate(const DodorFramePlate &plate, double ratio)
{
    const Color &fill = plate.fill;
    const QSizeF size = plate.rect.size();
    // Position and opacity are left out on purpose, as they do not change the pixels. The
    // has_value flag tells an empty second line from none.
    const QString key = u"plate|"_s + plate.title + u'|' + QString::number(int(plate.titleFont)) + u'|'
                        + plate.secondLine.value_or(QString()) + u'|' + QString::number(plate.secondLine.has_value())
                        + u'|' + dodorColourKey(fill) + dodorColourKey(plate.titleColour)
                        + dodorColourKey(plate.secondColour) + u'|' + QString::number(size.width()) + u'x'
                        + QString::number(size.height());
    // Stays empty when the image comes from the cache; the lines are then read from m_lines. That
    // table needs no ratio in its key, since the rectangles are in points.
    std::optional<QList<PaintedLine>> drawn;
    const QImage image = cached(key, size, ratio, [&](QPainter &painter) {
        QList<PaintedLine> &lines = drawn.emplace();
        painter.setPen(Qt::NoPen);
        painter.setBrush(dodorPictureColour(fill));
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 5, 5);
        const QFont titleFont = font(plate.titleFont);
        painter.setFont(titleFont);
        painter.setPen(dodorPictureColour(plate.titleColour));
        const QFontMetricsF titleMetrics(titleFont);
        // The 12 points are the 6-point inset on both sides.
        const QString title = titleMetrics.elidedText(plate.title, Qt::ElideRight, size.width() - 12);
        // drawText takes the baseline, so the ascent is added to the line's top: with an ascent of
        // 11 the title's baseline is at 15.
        painter.drawText(QPointF(6, 4 + titleMetrics.ascent()), title);
        lines.append({title, dodorPictureColour(plate.titleColour),
                      QRectF(6, 4, titleMetrics.horizontalAdvance(title), titleMetrics.height())});
        if (plate.secondLine) {
            const QFont secondFont = font(DodorLabelFont::secondLine);
            painter.setFont(secondFont);
            painter.setPen(dodorPictureColour(plate.secondColour));
            const QFontMetricsF secondMetrics(secondFont);
            painter.drawText(QPointF(6, 21 + secondMetrics.ascent()), *plate.secondLine);
            lines.append({*plate.secondLine, dodorPictureColour(plate.secondColour),
                          QRectF(6, 21, secondMetrics.horizontalAdvance(*plate.secondLine), secondMetrics.height())});
        }
    });
    if (drawn)
        m_lines.insert(key, *drawn);
    // Runs on cache hits too, because beginFrame has emptied the records. Each line is given
    // twice: moved to the plate's place in the view, and where it lies in the image.
    for (const PaintedLine &line : m_lines.value(key))
        tell(line.text, line.pen, dodorPictureColour(fill), plate.opacity, line.rect.translated(plate.rect.topLeft()), image,
             line.rect);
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
    // The symbol is 20 points square, so half of that puts its middle on the centre. It has no
    // text and is not told.
    pictures.append({symbolKey, symbol, QRectF(centre.centre - QPointF(10, 10), symbolSize), 1});

    QFont captionFont = QGuiApplication::font();
    captionFont.setPixelSize(12);
    captionFont.setWeight(QFont::DemiBold);
    const QString caption = QCoreApplication::translate("DodorMapCanvas", "You");
    const QFontMetricsF metrics(captionFont);
    // On a backing in the map's own colour, 5 points round the word: the edges into the centre pass under it.
    const QPointF pad(5, 2);
    // One spare point on either side of the word, which is why it is drawn 1 point in. An advance
    // of 21.3 gives 22 + 2 = 24, and with the padding a caption 34 points wide.
    const QSizeF textSize(std::ceil(metrics.horizontalAdvance(caption)) + 2, std::ceil(metrics.height()));
    const QSizeF captionSize = textSize + QSizeF(2 * pad.x(), 2 * pad.y());
    // The word itself is in the key, since its translation can change.
    const QString captionKey = u"you-caption|"_s + caption + u'|' + dodorColourKey(centre.captionColour) + u'|'
                               + dodorColourKey(centre.captionBacking);
    const QImage captionImage = cached(captionKey, captionSize, ratio, [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dodorPictureColour(centre.captionBacking));
        painter.drawRoundedRect(QRectF(QPointF(0, 0), captionSize), 5, 5);
        painter.setFont(captionFont);
        painter.setPen(dodorPictureColour(centre.captionColour));
        painter.drawText(pad + QPointF(1, metrics.ascent()), caption);
    });
    // The offset runs to the middle of the caption, not to its top edge.
    const QPointF captionCentre = centre.centre + QPointF(0, centre.captionOffset);
    const QRectF captionRect(captionCentre - QPointF(captionSize.width() / 2, captionSize.height() / 2), captionSize);
    pictures.append({captionKey, captionImage, captionRect, 1});
    tell(caption, dodorPictureColour(centre.captionColour), dodorPictureColour(centre.captionBacking), 1,
         QRectF(captionRect.topLeft() + pad, textSize), captionImage, QRectF(pad, textSize));
    return pictures;
}

} // namespace quorvel
