// What the board map's region and card views draw, as plain maps for QML.
#include "BoardCanvasState.h"

#include "boards/BoardViewStyle.h"
#include "support/DateCoding.h"

#include <QtCore/QLocale>
#include <QtCore/QVariantMap>

namespace quorvel {

namespace {

// The channels pass through unscaled, so Color must hold them as fractions from 0 to 1, which is
// what fromRgbF takes.
QColor boardItemColor(const Color &c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.opacity));
}

// The opacity replaces the accent's own alpha and is not multiplied with it: an accent with alpha
// 0.5 and an opacity of 0.2 gives 0.2. Values outside 0 to 1 are clamped first.
QColor boardAccentAt(const QColor &accent, double opacity)
{
    QColor c = accent;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QVariantMap boardPaletteItem(const BoardPalette &palette)
{
    return {{QStringLiteral("text"), boardItemColor(palette.text)},
            {QStringLiteral("secondaryText"), boardItemColor(palette.secondaryText)},
            {QStringLiteral("tertiaryText"), boardItemColor(palette.tertiaryText)},
            {QStringLiteral("cardFill"), boardItemColor(palette.cardFill)}};
}

} // namespace

// The items carry colours already mixed from the accent, so a new accent has to announce both the
// appearance and the item lists. Setting the same colour again emits nothing.
void BoardCanvasState::setAccentColor(const QColor &color)
{
    if (m_accentColor == color)
        return;
    m_accentColor = color;
    Q_EMIT appearanceChanged();
    Q_EMIT itemsChanged();
}

// The palette is picked while the items are built, so switching the scheme makes the lists stale
// and itemsChanged must follow.
void BoardCanvasState::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT appearanceChanged();
    Q_EMIT itemsChanged();
}

// Builds the whole list anew on each read from the layout, the zoom level and the colours. Rects
// stay in content coordinates, so panning or zooming within one level needs no new list.
QVariantList BoardCanvasState::regionItems() const
{
    const BoardPalette palette = BoardPalette::forScheme(m_dark ? ColorAppearance::dark : ColorAppearance::light);
    const BoardZoomLevel level = zoomLevel();
    QVariantList items;
    for (const BoardLayout::Region &region : m_layout.regions) {
        // Text sizes follow from the region's height in the layout, not from the current scale.
        const auto sizes = BoardRegionView::continentSizes(region.rect.height());
        // A missing subtitle or an emoji that showsEmoji turns down becomes an empty string. The
        // emoji is dereferenced only after that check has passed.
        items.append(QVariantMap{
            {QStringLiteral("id"), region.id},
            {QStringLiteral("title"), region.title},
            {QStringLiteral("subtitle"), region.subtitle.value_or(QString())},
            {QStringLiteral("emoji"), BoardGlyph::showsEmoji(region.emoji) ? *region.emoji : QString()},
            {QStringLiteral("rect"), region.rect},
            {QStringLiteral("entryCount"), region.entryCount},
            {QStringLiteral("openTaskCount"), region.openTaskCount},
            {QStringLiteral("continents"), level == BoardZoomLevel::continents},
            {QStringLiteral("fill"), boardAccentAt(m_accentColor, BoardRegionView::fillOpacity(level, palette))},
            {QStringLiteral("stroke"), boardAccentAt(m_accentColor, BoardRegionView::strokeOpacity(level, palette))},
            {QStringLiteral("glyphSize"), sizes.glyph},
            {QStringLiteral("titleSize"), sizes.title},
            {QStringLiteral("subtitleSize"), sizes.subtitle},
            {QStringLiteral("countSize"), sizes.counts},
            {QStringLiteral("palette"), boardPaletteItem(palette)},
        });
    }
    return items;
}

// Cards come out region by region, in the order of each region's entryIDs. Everything that is the
// same for all cards is worked out once before the loops.
QVariantList BoardCanvasState::cardItems() const
{
    QVariantList items;
    // The list is empty below the threshold: a scale of 0.59 gives no cards, 0.6 gives them all.
    // handleHover and the link painting use the same limit, so the three must change together.
    if (m_scale < cardsThreshold)
        return items;
    const BoardPalette palette = BoardPalette::forScheme(m_dark ? ColorAppearance::dark : ColorAppearance::light);
    const bool detail = zoomLevel() == BoardZoomLevel::detail;
    const auto entries = entriesByID(m_board);
    const QSet<QString> linked = linkedEntryIDs();
    // The template names only the parts, day and short month; the locale decides their order, as
    // in "5 Mar" or "Mar 5".
    const DateCoding::CldrDateFormat dayMonth = DateCoding::CldrDateFormat::fromTemplate(QStringLiteral("dMMM"), DateCoding::CldrDateFormat::currentLocaleId());
    // The outline helper works with Color, so the accent is converted the opposite way to
    // boardItemColor.
    const Color accent{m_accentColor.redF(), m_accentColor.greenF(), m_accentColor.blueF(), m_accentColor.alphaF()};
    for (const BoardLayout::Region &region : m_layout.regions) {
        for (const QString &id : region.entryIDs) {
            const auto entry = entries.constFind(id);
            const auto frame = m_layout.entryFrames.constFind(id);
            // An id needs both an entry and a frame. The layout can briefly be older than the
            // board, as when setBoard clears the hover, and dereferencing an end iterator would be
            // undefined.
            if (entry == entries.constEnd() || frame == m_layout.entryFrames.constEnd())
                continue;
            const bool hovered = m_hoveredEntryID == id;
            // The linked set contains the hovered id too, so the hovered card has both flags set
            // when it reaches outline.
            const bool isLinked = m_hoveredEntryID && linked.contains(id);
            const auto outline = BoardEntryCard::outline(hovered, isLinked, accent, palette);
            QVariantList tasks;
            // Open tasks are looked up only at the detail level; at other levels an empty list is
            // passed.
            for (const BoardTask &task : BoardEntryCard::visibleTasks(detail ? m_board.openTasksForEntry(id) : QList<BoardTask>(), detail))
                tasks.append(QVariantMap{{QStringLiteral("id"), task.id}, {QStringLiteral("title"), task.title}});
            // Without a hover each card has opacity 1. When A is hovered and linked to B, both
            // keep 1 while an unlinked C fades to 0.28. The snippet is blank outside the detail
            // level.
            items.append(QVariantMap{
                {QStringLiteral("id"), id},
                {QStringLiteral("rect"), *frame},
                {QStringLiteral("k"), region.cardScale},
                {QStringLiteral("title"), entry->title},
                {QStringLiteral("snippet"), detail ? entry->snippet : QString()},
                {QStringLiteral("showsDetail"), detail},
                {QStringLiteral("titleLines"), BoardEntryCard::titleLineLimit(detail)},
                {QStringLiteral("date"), entry->timestamp ? dayMonth.format(*entry->timestamp) : QString()},
                {QStringLiteral("openTaskCount"), entry->openTaskCount},
                {QStringLiteral("tasks"), tasks},
                {QStringLiteral("symbol"), BoardEntryCard::sourceSymbol(entry->sourceType)},
                {QStringLiteral("symbolColor"), boardItemColor(BoardEntryCard::sourceColor(entry->sourceType, palette))},
                {QStringLiteral("stroke"), boardItemColor(outline.stroke)},
                {QStringLiteral("strokeWidth"), outline.width},
                {QStringLiteral("shadowOpacity"), outline.shadowOpacity},
                {QStringLiteral("opacity"), !m_hoveredEntryID || linked.contains(id) ? 1.0 : 0.28},
                {QStringLiteral("accent"), m_accentColor},
                {QStringLiteral("palette"), boardPaletteItem(palette)},
            });
        }
    }
    return items;
}

} // namespace quorvel
