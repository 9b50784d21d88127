#include "WindowReadability.h"

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quorvel::test {

namespace {

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool isFlickable(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

// What a user sees of an item: texts, controls, pictures, filled shapes and scrolling views.
bool drawsSomething(const QQuickItem *item)
{
    if (isText(item) || isFlickable(item) || item->inherits("QQuickControl") || item->inherits("QQuickImage"))
        return true;
    if (item->inherits("QQuickRectangle"))
        return item->property("color").value<QColor>().alpha() > 0;
    return false;
}

QString describe(const QQuickItem *item)
{
    QString name = item->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(item->metaObject()->className());
    const QString text = isText(item) ? item->property("text").toString() : QString();
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text.left(40) + QStringLiteral("\"");
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

double opacityOf(const QQuickItem *item)
{
    double opacity = 1;
    for (const QQuickItem *at = item; at; at = at->parentItem())
        opacity *= at->opacity();
    return opacity;
}

QQuickItem *scrollingViewOf(const QQuickItem *item)
{
    for (QQuickItem *at = item->parentItem(); at; at = at->parentItem())
        if (isFlickable(at))
            return at;
    return nullptr;
}

// Cut away by a clipping item between the item and `upTo` (exclusive): the user never sees it there.
bool clippedAway(const QQuickItem *item, const QQuickItem *upTo)
{
    QRectF rect = sceneRect(item);
    for (const QQuickItem *at = item->parentItem(); at && at != upTo; at = at->parentItem())
        if (at->clip())
            rect &= sceneRect(at);
    return rect.width() < 1 || rect.height() < 1;
}

QRectF seenRect(const QQuickItem *item)
{
    QRectF rect = sceneRect(item);
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem())
        if (at->clip())
            rect &= sceneRect(at);
    if (const QQuickWindow *window = item->window())
        rect &= QRectF(0, 0, window->width(), window->height());
    return rect;
}

void walk(QQuickItem *item, const std::function<void(QQuickItem *)> &visit)
{
    if (!item->isVisible() || item->opacity() < 0.01)
        return;
    visit(item);
    for (QQuickItem *child : item->childItems())
        walk(child, visit);
}

double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The colour most of the rectangle shows: behind a line of text, the ground it is drawn on.
QColor groundOf(const QImage &picture, const QRect &area)
{
    QHash<QRgb, int> counts;
    QHash<QRgb, QRgb> sample;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const QRgb bucket = pixel & 0xfff0f0f0;
            ++counts[bucket];
            sample.insert(bucket, pixel);
        }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    return QColor::fromRgb(sample.value(best));
}

} // namespace

double WindowReadability::contrastRatio(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QStringList WindowReadability::unreachable(QQuickItem *root)
{
    QStringList found;
    const QQuickWindow *window = root ? root->window() : nullptr;
    if (!window)
        return {QStringLiteral("no window")};
    walk(root, [&](QQuickItem *item) {
        if (!drawsSomething(item) || item->width() < 1 || item->height() < 1)
            return;
        QQuickItem *view = scrollingViewOf(item);
        if (clippedAway(item, view))
            return;
        QRectF rect;
        double right = window->width();
        double bottom = window->height();
        if (view) {
            const QQuickItem *content = view->property("contentItem").value<QQuickItem *>();
            if (!content)
                return;
            rect = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
            right = std::max(content->width(), view->width());
            bottom = std::max(content->height(), view->height());
        } else {
            rect = sceneRect(item);
        }
        if (rect.right() > right + 1 || rect.bottom() > bottom + 1)
            found << describe(item) + QStringLiteral(" reaches %1,%2 of %3×%4%5")
                                          .arg(rect.right())
                                          .arg(rect.bottom())
                                          .arg(right)
                                          .arg(bottom)
                                          .arg(view ? QStringLiteral(" in ") + describe(view) : QString());
    });
    return found;
}

QStringList WindowReadability::unreadable(QQuickItem *root, const QImage &grab, double minimumRatio)
{
    QStringList found;
    if (!root || !root->window() || grab.isNull())
        return {QStringLiteral("no picture")};
    const double scale = double(grab.width()) / root->window()->width();
    walk(root, [&](QQuickItem *item) {
        if (!isText(item) || item->property("text").toString().trimmed().isEmpty())
            return;
        // A disabled control's text is faint on purpose; a symbol or an emoji is a picture, not a label.
        if (!item->isEnabled() || item->objectName() == u"symbolGlyph" || item->objectName() == u"symbolFallback")
            return;
        const QString text = item->property("text").toString();
        if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            return;
        const QRectF seen = seenRect(item);
        if (seen.width() < 4 || seen.height() < 4)
            return;
        QColor colour = item->property("color").value<QColor>();
        const double alpha = colour.alphaF() * opacityOf(item);
        const QRect area = QRectF(seen.topLeft() * scale, seen.size() * scale).toAlignedRect() & grab.rect();
        if (area.isEmpty())
            return;
        const QColor ground = groundOf(grab, area);
        const QColor drawn = QColor::fromRgbF(float(colour.redF() * alpha + ground.redF() * (1 - alpha)),
                                              float(colour.greenF() * alpha + ground.greenF() * (1 - alpha)),
                                              float(colour.blueF() * alpha + ground.blueF() * (1 - alpha)));
        const double ratio = contrastRatio(drawn, ground);
        if (ratio < minimumRatio)
            found << describe(item) + QStringLiteral(" %1 on %2: %3").arg(drawn.name(), ground.name()).arg(ratio, 0, 'f', 2);
    });
    return found;
}

} // namespace quorvel::test
