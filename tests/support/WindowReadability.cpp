#include "WindowReadability.h"

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>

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
    const QVariant value = item->property("text");
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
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

// A row an item view keeps aside for reuse (or let go of while something still holds it) is culled, not hidden:
// it keeps `visible` and its last place, at index -1, while the view draws another row there. A row that says its
// index is drawn only while the view holds it at that index.
bool droppedByItsView(QQuickItem *item)
{
    QQuickItem *content = item->parentItem();
    QQuickItem *view = content ? content->parentItem() : nullptr;
    if (!view || !view->inherits("QQuickItemView") || view->property("contentItem").value<QQuickItem *>() != content)
        return false;
    bool known = false;
    const int index = item->property("index").toInt(&known);
    if (!known)
        return false;
    if (index < 0)
        return true;
    QQuickItem *held = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, held), Q_ARG(int, index));
    return held != item;
}

void walk(QQuickItem *item, const std::function<void(QQuickItem *)> &visit)
{
    if (!item->isVisible() || item->opacity() < 0.01 || droppedByItsView(item))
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

// The pixels of `area` in `picture` (less those inside `leftOut`) counted by colour, near shades together, each
// shade with one pixel that shows it.
struct ShadeCounts
{
    QHash<QRgb, int> counts;
    QHash<QRgb, QRgb> sample;

    ShadeCounts(const QImage &picture, const QRect &area, const QRect &leftOut = {})
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (leftOut.contains(x, y))
                    continue;
                const QRgb pixel = picture.pixel(x, y);
                const QRgb bucket = pixel & 0xfff0f0f0;
                ++counts[bucket];
                sample.insert(bucket, pixel);
            }
    }
    // The most common shade that `counts` takes, and how many pixels show it (-1: none).
    std::pair<QColor, int> mostCommon(const std::function<bool(const QColor &)> &takes = {}) const
    {
        QRgb best = 0;
        int bestCount = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > bestCount && (!takes || takes(QColor::fromRgb(sample.value(it.key()))))) {
                best = it.key();
                bestCount = it.value();
            }
        return {QColor::fromRgb(sample.value(best)), bestCount};
    }
};

// The colour most of the rectangle shows: behind a line of text, the ground it is drawn on.
QColor groundOf(const QImage &picture, const QRect &area)
{
    return ShadeCounts(picture, area).mostCommon().first;
}

// The ground behind a line or a glyph drawn in `ink`: the colour most of the area shows that is not the ink's
// own (a symbol's glyph may cover most of its box), or, where only the ink is seen, that of the strip around
// the area.
QColor groundUnder(const QImage &picture, const QRect &area, const QColor &ink)
{
    const auto [inside, count] = ShadeCounts(picture, area).mostCommon(
        [&](const QColor &colour) { return WindowReadability::contrastRatio(colour, ink) >= WindowReadability::inkRatio; });
    // Past a plain ground, the many shades of a glyph's edge outnumber it bucket by bucket: the ground is
    // taken only where a good part of the area shows it.
    if (count * 5 >= area.width() * area.height())
        return inside;
    const auto [around, aroundCount] = ShadeCounts(picture, area.adjusted(-3, -3, 3, 3) & picture.rect(), area).mostCommon();
    return aroundCount < 0 ? groundOf(picture, area) : around;
}

// A text worth reading: enabled, with a letter or a digit, not a symbol's glyph.
bool isReadText(const QQuickItem *item)
{
    if (!isText(item) || !item->isEnabled() || item->objectName() == u"symbolGlyph" || item->objectName() == u"symbolFallback")
        return false;
    const QString text = item->property("text").toString();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// What the text paints, in its own coordinates: its content placed by its alignment, which may run past the
// box it was given.
QRectF paintedRect(const QQuickItem *item)
{
    const double contentWidth = item->property("contentWidth").toDouble();
    const double contentHeight = item->property("contentHeight").toDouble();
    const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();
    double x = 0;
    if (horizontal & Qt::AlignRight)
        x = item->width() - contentWidth;
    else if (horizontal & Qt::AlignHCenter)
        x = (item->width() - contentWidth) / 2;
    double y = 0;
    if (vertical & Qt::AlignBottom)
        y = item->height() - contentHeight;
    else if (vertical & Qt::AlignVCenter)
        y = (item->height() - contentHeight) / 2;
    const double left = item->property("leftPadding").toDouble();
    const double top = item->property("topPadding").toDouble();
    return {x + (horizontal & (Qt::AlignRight | Qt::AlignHCenter) ? 0 : left), y + (vertical & (Qt::AlignBottom | Qt::AlignVCenter) ? 0 : top),
            contentWidth, contentHeight};
}

// Where a text's painted lines are seen in the window.
QRectF seenPaint(const QQuickItem *item)
{
    QRectF rect = item->mapRectToScene(paintedRect(item));
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem())
        if (at->clip())
            rect &= sceneRect(at);
    if (item->clip())
        rect &= sceneRect(item);
    if (const QQuickWindow *window = item->window())
        rect &= QRectF(0, 0, window->width(), window->height());
    return rect;
}

// Whether an opaque fill under `subtree` covers `area` (scene coordinates): what is drawn before it there is
// hidden.
bool opaqueFillCovers(QQuickItem *subtree, const QRectF &area)
{
    bool covers = false;
    walk(subtree, [&](QQuickItem *item) {
        if (covers || !item->inherits("QQuickRectangle"))
            return;
        if (item->property("color").value<QColor>().alphaF() * opacityOf(item) < 0.85)
            return;
        if (seenRect(item).contains(area))
            covers = true;
    });
    return covers;
}

// Of two items, the one drawn later and the child of their common ancestor that holds it (none when one
// holds the other).
QQuickItem *laterBranch(QQuickItem *a, QQuickItem *b)
{
    QList<QQuickItem *> upA;
    for (QQuickItem *at = a; at; at = at->parentItem())
        upA.prepend(at);
    QList<QQuickItem *> upB;
    for (QQuickItem *at = b; at; at = at->parentItem())
        upB.prepend(at);
    qsizetype depth = 0;
    while (depth < upA.size() && depth < upB.size() && upA[depth] == upB[depth])
        ++depth;
    if (depth == 0 || depth >= upA.size() || depth >= upB.size())
        return nullptr;
    QQuickItem *branchA = upA[depth];
    QQuickItem *branchB = upB[depth];
    if (branchA->z() != branchB->z())
        return branchA->z() > branchB->z() ? branchA : branchB;
    const QList<QQuickItem *> siblings = upA[depth - 1]->childItems();
    return siblings.indexOf(branchA) > siblings.indexOf(branchB) ? branchA : branchB;
}

QColor colourAt(const QImage &picture, const QRect &area)
{
    const QRect inside = area & picture.rect();
    return inside.isEmpty() ? QColor() : groundOf(picture, inside);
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

namespace {

// How a line of text or a symbol stands out as the user sees it, from the pixels of `area` in `grab`: the ground is
// the colour most of the area shows, the ink every pixel that differs from it, read at `inkShare` of them from the
// most contrasting one. Antialiasing draws a stroke thinner than a pixel lighter than its colour: a regular
// text's stems reach its colour, a hairline's or a tiny caption's never do; the share passes over the odd pixel
// of another item inside the line's box.
struct SeenInk
{
    QColor ink;
    QColor ground;
    double ratio = 1;
    bool found = false;
};

SeenInk seenInk(const QImage &grab, const QRect &area, const QColor &asked)
{
    SeenInk seen;
    seen.ground = groundUnder(grab, area, asked);
    QList<QPair<double, QRgb>> inks;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = grab.pixel(x, y);
            if (const double ratio = WindowReadability::contrastRatio(QColor::fromRgb(pixel), seen.ground);
                ratio >= WindowReadability::inkRatio)
                inks.append({ratio, pixel});
        }
    if (inks.isEmpty())
        return seen;
    std::sort(inks.begin(), inks.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    const auto &at = inks[qsizetype(double(inks.size() - 1) * (1 - WindowReadability::inkShare))];
    seen.ink = QColor::fromRgb(at.second);
    seen.ratio = at.first;
    seen.found = true;
    return seen;
}

// The colour a text asks for, over `ground`, through its own and its parents' opacity.
QColor nominalOver(const QQuickItem *item, const QColor &ground)
{
    const QColor colour = item->property("color").value<QColor>();
    const double alpha = colour.alphaF() * opacityOf(item);
    return QColor::fromRgbF(float(colour.redF() * alpha + ground.redF() * (1 - alpha)),
                            float(colour.greenF() * alpha + ground.greenF() * (1 - alpha)),
                            float(colour.blueF() * alpha + ground.blueF() * (1 - alpha)));
}

// The items under `root` in the order they are painted: a parent before its children, siblings by their z
// and then in order.
QList<QQuickItem *> paintOrder(QQuickItem *root)
{
    QList<QQuickItem *> order;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() < 0.01 || droppedByItsView(item))
            return;
        order.append(item);
        QList<QQuickItem *> children = item->childItems();
        std::stable_sort(children.begin(), children.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        for (QQuickItem *child : children)
            visit(child);
    };
    visit(root);
    return order;
}

// The opaque fills under `root` painted after each text that cover part of its line: a floating bar over a
// scrolled page, a menu over the page under it. What they cover the user does not see.
QHash<const QQuickItem *, QList<QRectF>> coversOfTexts(QQuickItem *root)
{
    const QList<QQuickItem *> order = paintOrder(root);
    QList<QPair<qsizetype, QRectF>> fills;
    for (qsizetype at = 0; at < order.size(); ++at) {
        QQuickItem *item = order[at];
        if (item->inherits("QQuickRectangle") && item->property("color").value<QColor>().alphaF() * opacityOf(item) >= 0.85)
            fills.append({at, seenRect(item)});
    }
    QHash<const QQuickItem *, QList<QRectF>> covers;
    for (qsizetype at = 0; at < order.size(); ++at) {
        QQuickItem *item = order[at];
        if (!isText(item))
            continue;
        const QRectF line = seenPaint(item);
        for (const auto &[drawn, rect] : std::as_const(fills))
            if (drawn > at && rect.intersects(line))
                covers[item].append(rect);
    }
    return covers;
}

// The largest part of `area` that `cover` leaves seen.
QRectF outside(const QRectF &area, const QRectF &cover)
{
    if (!area.intersects(cover))
        return area;
    const QRectF parts[] = {QRectF(area.left(), area.top(), cover.left() - area.left(), area.height()),
                            QRectF(cover.right(), area.top(), area.right() - cover.right(), area.height()),
                            QRectF(area.left(), area.top(), area.width(), cover.top() - area.top()),
                            QRectF(area.left(), cover.bottom(), area.width(), area.bottom() - cover.bottom())};
    QRectF best;
    for (const QRectF &part : parts)
        if (part.width() > 0 && part.height() > 0 && part.width() * part.height() > best.width() * best.height())
            best = part;
    return best;
}

// What of `root` the user reads: while a modal popup (a sheet, a dialog) is open, only the popups; the page
// under its dimmed ground waits for it.
QList<QQuickItem *> readRoots(QQuickItem *root)
{
    QList<QQuickItem *> popups;
    for (QQuickItem *child : root->childItems()) {
        if (!child->inherits("QQuickOverlay"))
            continue;
        bool modal = false;
        for (QQuickItem *item : child->childItems())
            if (item->inherits("QQuickPopupItem") && item->isVisible()) {
                popups.append(item);
                modal = modal || (item->parent() && item->parent()->property("modal").toBool());
            }
        if (modal)
            return popups;
    }
    return {root};
}

// Texts under `root` that stand out from the picture behind them by less than the ratio `minimumRatio` gives
// for the text, as drawn: those `counts` picks. A text the picture shows no ink for (one under a card drawn
// over it) is taken at its colour over the ground there; one it shows is taken at the lower of its ink and its
// colour, so that neither a stray line in its box nor a colour the pixels round up passes it.
QStringList faintTexts(QQuickItem *root, const QImage &grab, const std::function<double(QQuickItem *)> &minimumRatio,
                       const std::function<bool(QQuickItem *)> &counts)
{
    QStringList found;
    if (!root || !root->window() || grab.isNull())
        return {QStringLiteral("no picture")};
    const double scale = double(grab.width()) / root->window()->width();
    const QHash<const QQuickItem *, QList<QRectF>> covers = coversOfTexts(root);
    const QList<QQuickItem *> roots = readRoots(root);
    for (QQuickItem *read : roots) walk(read, [&](QQuickItem *item) {
        if (!isText(item) || item->property("text").toString().trimmed().isEmpty() || !counts(item))
            return;
        QRectF seen = seenPaint(item);
        for (const QRectF &cover : covers.value(item))
            seen = outside(seen, cover);
        // Less than a line in sight (the window's edge or a scrolling view cuts it) is no line the user reads
        // there: the view scrolls it into sight.
        if (seen.width() < 4 || seen.height() < 0.8 * QFontMetricsF(item->property("font").value<QFont>()).height())
            return;
        const QRect area = QRectF(seen.topLeft() * scale, seen.size() * scale).toAlignedRect() & grab.rect();
        if (area.isEmpty())
            return;
        const SeenInk ink = seenInk(grab, area, item->property("color").value<QColor>());
        const QColor nominal = nominalOver(item, ink.ground);
        const double asked = WindowReadability::contrastRatio(nominal, ink.ground);
        const bool inkLower = ink.found && ink.ratio < asked;
        const double ratio = inkLower ? ink.ratio : asked;
        if (ratio < minimumRatio(item))
            found << describe(item) + QStringLiteral(" %1 on %2: %3")
                                          .arg((inkLower ? ink.ink : nominal).name(), ink.ground.name())
                                          .arg(ratio, 0, 'f', 2);
    });
    return found;
}

bool isSymbolGlyph(const QQuickItem *item)
{
    return item->objectName() == u"symbolGlyph" || item->objectName() == u"symbolFallback";
}

// A disabled control's text is faint on purpose; a symbol or an emoji is a picture, not a label.
bool isLabel(QQuickItem *item)
{
    if (!item->isEnabled() || isSymbolGlyph(item))
        return false;
    const QString text = item->property("text").toString();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Signs below the emoji blocks that are drawn as colour emoji even without U+FE0F after them (Unicode's
// Emoji_Presentation property): "⭐", "✅", "❌" and the rest.
bool hasEmojiPresentation(char32_t point)
{
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615},
        {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE},
        {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
        {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C},
        {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}};
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [point](const auto &range) { return point >= range.first && point <= range.second; });
}

// A text of signs and no words ("⚠", "✓", "→"): a symbol that carries meaning. Punctuation ("·", "•") only
// separates, and a colour emoji is a picture in its own colours.
bool isSymbolText(const QQuickItem *item)
{
    if (!isText(item) || isSymbolGlyph(item))
        return false;
    const QString text = item->property("text").toString();
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
        return false;
    bool sign = false;
    for (const char32_t point : text.toUcs4()) {
        if (point == 0xFE0F || point >= 0x1F000 || hasEmojiPresentation(point))
            return false;
        const QChar::Category category = QChar::category(point);
        sign = sign || category == QChar::Symbol_Other || category == QChar::Symbol_Math;
    }
    return sign;
}

// 18 pt, or 14 pt bold, at 96 dots an inch.
bool isLargeText(const QQuickItem *item)
{
    const QFont font = item->property("font").value<QFont>();
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 24 || (pixels >= 18.66 && font.weight() >= QFont::DemiBold);
}

} // namespace

QStringList WindowReadability::unreadable(QQuickItem *root, const QImage &grab, double minimumRatio)
{
    return faintTexts(root, grab, [minimumRatio](QQuickItem *) { return minimumRatio; }, isLabel);
}

QStringList WindowReadability::belowTextContrast(QQuickItem *root, const QImage &grab)
{
    return faintTexts(
               root, grab, [](QQuickItem *item) { return isLargeText(item) ? largeTextRatio : textRatio; }, isLabel)
           + faintPaintedTexts(root);
}

namespace {

// The pixels of a line that are neither its ground nor its ink, nor a blend of the two (its antialiased
// edges): what else is drawn across the line.
int foreignPixels(const QImage &pixels, const QColor &ground, const QColor &ink)
{
    const double gr = ground.red(), gg = ground.green(), gb = ground.blue();
    const double dr = ink.red() - gr, dg = ink.green() - gg, db = ink.blue() - gb;
    const double span = dr * dr + dg * dg + db * db;
    int foreign = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            const double pr = qRed(pixel) - gr, pg = qGreen(pixel) - gg, pb = qBlue(pixel) - gb;
            const double t = span > 0 ? std::clamp((pr * dr + pg * dg + pb * db) / span, 0.0, 1.0) : 0.0;
            const double er = pr - t * dr, eg = pg - t * dg, eb = pb - t * db;
            // Farther than a tenth of the way across the colour cube.
            if (er * er + eg * eg + eb * eb > 24.0 * 24.0)
                ++foreign;
        }
    return foreign;
}

} // namespace

QStringList WindowReadability::faintPaintedTexts(QQuickItem *root)
{
    QStringList found;
    if (!root)
        return found;
    walk(root, [&](QQuickItem *item) {
        if (item->metaObject()->indexOfMethod("paintedTexts()") < 0)
            return;
        QVariantList painted;
        QMetaObject::invokeMethod(item, "paintedTexts", Q_RETURN_ARG(QVariantList, painted));
        QRectF shown = seenRect(item);
        for (const QVariant &entry : std::as_const(painted)) {
            const QVariantMap line = entry.toMap();
            const QRectF rect = item->mapRectToScene(line.value(QStringLiteral("rect")).toRectF()) & shown;
            if (rect.width() < 4 || rect.height() < 4)
                continue;
            QColor colour = line.value(QStringLiteral("colour")).value<QColor>();
            const QColor ground = line.value(QStringLiteral("ground")).value<QColor>();
            double ratio = contrastRatio(colour, ground);
            // Its pixels as painted, where it tells them: a small line reads lighter than its pen, and what is
            // drawn across it shows.
            QString crossed;
            if (const QImage pixels = line.value(QStringLiteral("pixels")).value<QImage>(); !pixels.isNull()) {
                const SeenInk ink = seenInk(pixels, pixels.rect(), colour);
                if (ink.found && ink.ratio < ratio) {
                    ratio = ink.ratio;
                    colour = ink.ink;
                }
                if (const int foreign = foreignPixels(pixels, ink.ground, ink.found ? ink.ink : colour); foreign >= 4)
                    crossed = QStringLiteral(", crossed by %1 pixels of something else").arg(foreign);
                // Fewer pixels than the line is wide: the picture that holds it ends before the line does.
                const double pixelRatio = item->window() ? item->window()->effectiveDevicePixelRatio() : 1.0;
                if (pixels.width() + 2 < rect.width() * pixelRatio)
                    crossed += QStringLiteral(", cut at %1 of its %2 points").arg(pixels.width() / pixelRatio).arg(rect.width());
            }
            if (ratio < textRatio || !crossed.isEmpty())
                found << describe(item) + QStringLiteral(" paints \"") + line.value(QStringLiteral("text")).toString()
                             + QStringLiteral("\" %1 on %2: %3").arg(colour.name(), ground.name()).arg(ratio, 0, 'f', 2) + crossed;
        }
    });
    return found;
}

QStringList WindowReadability::faintSymbols(QQuickItem *root, const QImage &grab, double minimumRatio)
{
    return faintTexts(root, grab, [minimumRatio](QQuickItem *) { return minimumRatio; },
                      [](QQuickItem *item) { return item->isEnabled() && (isSymbolGlyph(item) || isSymbolText(item)); });
}

QStringList WindowReadability::unclearControls(QQuickItem *root, const QImage &grab, double minimumRatio)
{
    QStringList found;
    if (!root || !root->window() || grab.isNull())
        return {QStringLiteral("no picture")};
    const double scale = double(grab.width()) / root->window()->width();
    const auto pixels = [&](const QRectF &rect) {
        return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() & grab.rect();
    };
    walk(root, [&](QQuickItem *item) {
        // A box that can be ticked (a check box, a menu row's) is its mark ticked or not; a switch and a radio
        // button are measured unchosen, since chosen they take the highlight.
        const bool box = (item->inherits("QQuickCheckBox") || item->inherits("QQuickMenuItem")) && item->property("checkable").toBool();
        const bool toggle = item->inherits("QQuickSwitch") || item->inherits("QQuickRadioButton");
        if (!(box || toggle) || !item->isEnabled() || (toggle && item->property("checked").toBool()))
            return;
        auto *mark = item->property("indicator").value<QQuickItem *>();
        if (!mark || !mark->isVisible())
            return;
        const QRectF seen = seenRect(mark);
        if (seen.width() < 6 || seen.height() < 6)
            return;
        // The ground: the strips just above and below the mark.
        const QRect above = pixels(QRectF(seen.left(), seen.top() - 4, seen.width(), 3));
        const QRect below = pixels(QRectF(seen.left(), seen.bottom() + 1, seen.width(), 3));
        const QRect strip = above.isEmpty() ? below : above;
        if (strip.isEmpty())
            return;
        const QColor ground = groundOf(grab, strip);
        // The clearest pixel of the mark: its outline, its knob or its fill, whichever the style draws.
        double best = 1;
        const QRect area = pixels(seen);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                best = std::max(best, contrastRatio(QColor::fromRgb(grab.pixel(x, y)), ground));
        if (best < minimumRatio)
            found << describe(item) + (box && item->property("checked").toBool() ? QStringLiteral(" ticked") : QStringLiteral(" unchosen"))
                         + QStringLiteral(" on %1: %2").arg(ground.name()).arg(best, 0, 'f', 2);
    });
    return found;
}

QStringList WindowReadability::faintMarks(QQuickItem *root, const QImage &grab, double minimumRatio)
{
    QStringList found;
    if (!root || !root->window() || grab.isNull())
        return {QStringLiteral("no picture")};
    const double scale = double(grab.width()) / root->window()->width();
    const auto pixels = [&](const QRectF &rect) {
        return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() & grab.rect();
    };
    // What an opaque fill painted after a mark covers (a menu, a sheet over the page) the user does not see.
    const QList<QQuickItem *> order = paintOrder(root);
    QHash<const QQuickItem *, qsizetype> paintedAt;
    QList<QPair<qsizetype, QRectF>> fills;
    for (qsizetype at = 0; at < order.size(); ++at) {
        paintedAt.insert(order[at], at);
        if (order[at]->inherits("QQuickRectangle") && order[at]->property("color").value<QColor>().alphaF() * opacityOf(order[at]) >= 0.85)
            fills.append({at, seenRect(order[at])});
    }
    walk(root, [&](QQuickItem *item) {
        // A track under a mark (`decorativeMark: true`) shows no state of its own.
        if (!item->inherits("QQuickRectangle") || !item->isEnabled() || opacityOf(item) < 0.05
            || item->property("decorativeMark").toBool())
            return;
        const qsizetype at = paintedAt.value(item, -1);
        if (std::any_of(fills.cbegin(), fills.cend(), [&](const auto &fill) {
                return fill.first > at && fill.second.intersects(seenRect(item).adjusted(-4, -4, 4, 4));
            }))
            return;
        // A control's own parts (a switch's track, a radio's ring) are measured with their control.
        for (const QQuickItem *at = item->parentItem(); at && at != root; at = at->parentItem())
            if (at->inherits("QQuickSwitch") || at->inherits("QQuickRadioButton") || at->inherits("QQuickCheckBox"))
                return;
        const bool fills = item->property("color").value<QColor>().alpha() > 0;
        const QObject *border = item->property("border").value<QObject *>();
        const bool outlines = border && border->property("width").toReal() > 0
                              && border->property("color").value<QColor>().alpha() > 0;
        if (!fills && !outlines)
            return;
        const QRectF seen = seenRect(item);
        if (seen.width() < 5 || seen.height() < 5 || seen.width() > 16 || seen.height() > 16)
            return;
        // Dots and rings: round shapes.
        if (item->property("radius").toReal() < std::min(item->width(), item->height()) / 2 - 0.5)
            return;
        // The ground: the strips just above and below the mark and the marks drawn with it (a ring around a
        // dot), where nothing of them is drawn.
        QRectF group = seen;
        if (const QQuickItem *parent = item->parentItem())
            for (const QQuickItem *sibling : parent->childItems())
                if (sibling != item && sibling->inherits("QQuickRectangle") && opacityOf(sibling) >= 0.05
                    && seenRect(sibling).intersects(seen.adjusted(-4, -4, 4, 4)) && seenRect(sibling).width() <= 16)
                    group |= seenRect(sibling);
        const QRect above = pixels(QRectF(group.left(), group.top() - 4, group.width(), 2));
        const QRect below = pixels(QRectF(group.left(), group.bottom() + 2, group.width(), 2));
        const QRect strip = above.isEmpty() ? below : above;
        if (strip.isEmpty())
            return;
        const QColor ground = groundOf(grab, strip);
        double best = 1;
        const QRect area = pixels(seen);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                best = std::max(best, contrastRatio(QColor::fromRgb(grab.pixel(x, y)), ground));
        if (best < minimumRatio)
            found << describe(item) + QStringLiteral(" in ") + (item->parentItem() ? describe(item->parentItem()) : QString())
                         + QStringLiteral(" on %1: %2").arg(ground.name()).arg(best, 0, 'f', 2);
    });
    return found;
}

QStringList WindowReadability::cutTexts(QQuickItem *root)
{
    QStringList found;
    if (!root || !root->window())
        return {QStringLiteral("no window")};
    walk(root, [&](QQuickItem *item) {
        if (!isReadText(item) || item->property("text").toString().trimmed().isEmpty())
            return;
        // An elided text ends in "…" where it is cut; a wrapped one breaks its lines inside its box.
        if (item->property("truncated").toBool() || item->property("elide").toInt() != Qt::ElideNone)
            return;
        QRectF painted = item->mapRectToScene(paintedRect(item));
        if (painted.width() < 2 || painted.height() < 2)
            return;
        // Cut by the text's own box only where it clips; a view cuts what it scrolls out of sight.
        QRectF seen = painted;
        if (item->clip())
            seen &= item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem())
            if (at->clip())
                seen &= sceneRect(at);
        // Rows of a vertical list cut at its top or bottom are scrolled, not cut: only the sides count, and
        // only for a line the user sees at all.
        if (seen.height() < 2 || seen.width() < 2)
            return;
        if (seen.left() > painted.left() + 1 || seen.right() < painted.right() - 1)
            found << describe(item) + QStringLiteral(" shows %1 of its %2 px").arg(seen.width(), 0, 'f', 0).arg(painted.width(), 0, 'f', 0);
    });
    return found;
}

QStringList WindowReadability::offCentreControls(QQuickItem *root)
{
    QStringList found;
    if (!root || !root->window())
        return {QStringLiteral("no window")};
    walk(root, [&](QQuickItem *item) {
        if (!(item->inherits("QQuickSwitch") || item->inherits("QQuickRadioButton")) || !item->parentItem()
            || !item->property("text").toString().isEmpty())
            return;
        auto *mark = item->property("indicator").value<QQuickItem *>();
        if (!mark || !mark->isVisible())
            return;
        QRectF words;
        QRectF firstLine;
        for (QQuickItem *sibling : item->parentItem()->childItems()) {
            if (sibling == item)
                continue;
            walk(sibling, [&](QQuickItem *text) {
                if (!isReadText(text) || text->property("text").toString().trimmed().isEmpty())
                    return;
                const QRectF painted = text->mapRectToScene(paintedRect(text));
                words |= painted;
                if (firstLine.isEmpty() || painted.top() < firstLine.top())
                    firstLine = painted;
            });
        }
        if (words.isEmpty())
            return;
        // Centred on the words, or level with their first line (a switch beside a title and its caption).
        const double middle = sceneRect(mark).center().y();
        const double offset = middle - words.center().y();
        if (std::abs(offset) > 3 && (middle < firstLine.top() || middle > firstLine.bottom()))
            found << describe(item) + QStringLiteral(" sits %1 px off the middle of its row's words").arg(offset, 0, 'f', 0);
    });
    return found;
}

QStringList WindowReadability::overlappingTexts(QQuickItem *root)
{
    QStringList found;
    if (!root || !root->window())
        return {QStringLiteral("no window")};
    QList<QPair<QQuickItem *, QRectF>> texts;
    walk(root, [&](QQuickItem *item) {
        if (!isReadText(item) || item->property("text").toString().trimmed().isEmpty())
            return;
        const QRectF seen = seenPaint(item);
        if (seen.width() >= 2 && seen.height() >= 2)
            texts.append({item, seen});
    });
    for (qsizetype a = 0; a < texts.size(); ++a)
        for (qsizetype b = a + 1; b < texts.size(); ++b) {
            const QRectF both = texts[a].second & texts[b].second;
            // A line's box is taller than its letters: a pixel or two shared at the edge is no overlap.
            if (both.width() <= 2 || both.height() <= 3)
                continue;
            // A card drawn over the page hides the page's text under it: that is no text over text.
            if (QQuickItem *later = laterBranch(texts[a].first, texts[b].first); later && opaqueFillCovers(later, both))
                continue;
            found << describe(texts[a].first) + QStringLiteral(" over ") + describe(texts[b].first)
                             + QStringLiteral(" at %1,%2 %3×%4")
                                   .arg(both.x(), 0, 'f', 0)
                                   .arg(both.y(), 0, 'f', 0)
                                   .arg(both.width(), 0, 'f', 0)
                                   .arg(both.height(), 0, 'f', 0);
        }
    return found;
}

QStringList WindowReadability::unclearSegments(QQuickItem *root, const QImage &grab, double minimumRatio)
{
    QStringList found;
    if (!root || !root->window() || grab.isNull())
        return {QStringLiteral("no picture")};
    const double scale = double(grab.width()) / root->window()->width();
    const auto pixels = [scale](const QRectF &rect) {
        return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect();
    };
    walk(root, [&](QQuickItem *item) {
        if (!item->inherits("QQuickTabButton") || !item->property("checked").toBool() || item->width() < 8 || item->height() < 8)
            return;
        QQuickItem *other = nullptr;
        for (QQuickItem *sibling : item->parentItem()->childItems())
            if (sibling != item && sibling->inherits("QQuickTabButton") && sibling->isVisible() && !sibling->property("checked").toBool())
                other = sibling;
        if (!other)
            return;
        const QRectF chosen = seenRect(item);
        if (chosen.width() < 8 || chosen.height() < 8)
            return;
        const QColor otherFill = colourAt(grab, pixels(seenRect(other).adjusted(3, 3, -3, -3)));
        const QColor chosenFill = colourAt(grab, pixels(chosen.adjusted(3, 3, -3, -3)));
        double best = contrastRatio(chosenFill, otherFill);
        // An outline: the rows and columns just inside the chosen segment's edge, away from its corners.
        const double inset = std::max(4.0, chosen.height() / 3);
        for (int step = 0; step < 3; ++step) {
            const QRectF top(chosen.left() + inset, chosen.top() + step, chosen.width() - 2 * inset, 1);
            const QRectF left(chosen.left() + step, chosen.top() + inset, 1, chosen.height() - 2 * inset);
            for (const QRectF &edge : {top, left})
                if (const QColor line = colourAt(grab, pixels(edge)); line.isValid())
                    best = std::max(best, contrastRatio(line, otherFill));
        }
        if (best < minimumRatio)
            found << describe(item) + QStringLiteral(" chosen %1 beside %2: %3")
                                          .arg(chosenFill.name(), otherFill.name())
                                          .arg(best, 0, 'f', 2);
    });
    return found;
}

} // namespace quorvel::test
