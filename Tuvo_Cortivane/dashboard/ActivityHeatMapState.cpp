/*
 * Turns a year grid of daily activity into the values a QML view binds to. setGrid stores the grid
 * with its totals, a moment and a time zone, and the getters compute their results from these on
 * each read. Today and the year come from the stored moment in the stored zone, not from the
 * system clock, so they move on only with the next setGrid. One signal serves all properties, so a
 * change of appearance makes the view read the squares and labels again too.
 */
#include "ActivityHeatMapState.h"

#include "Palette.h"
#include "support/DateCoding.h"

#include <QtCore/QSet>
#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

QList<ActivityHeatMapState::MonthLabel> ActivityHeatMapState::monthLabels(const QList<QList<DailyActivityData>> &weeks,
                                                                         int year, const QTimeZone &zone,
                                                                         const QLocale &locale)
{
    QList<MonthLabel> labels;
    QSet<int> labelled;
    for (int column = 0; column < weeks.size(); ++column) {
        for (const DailyActivityData &day : weeks.at(column)) {
            const QDate date = day.date.toTimeZone(zone).date();
            // Days of the neighbouring year are passed over, not the whole week: the first column
            // of 2025 begins on 30 December and still gets January's label from its third day.
            if (date.year() != year)
                continue;
            if (!labelled.contains(date.month())) {
                labelled.insert(date.month());
                labels.append({column, locale.monthName(date.month(), QLocale::ShortFormat)});
            }
            // Only the week's first day within the year is looked at, so a month that begins
            // midweek is labelled one column later. In 2025 the week of 27 January counts as
            // January, and February's label goes to column 5, which begins on 3 February.
            break;
        }
    }
    return labels;
}

QString ActivityHeatMapState::tooltip(const DailyActivityData &day, const QDate &today, const QTimeZone &zone,
                                      const QLocale &locale)
{
    if (day.compositeScore < 0)
        return {};
    const DateCoding::CldrDateFormat format(u"EEE, d MMM yyyy"_s, DateCoding::CldrDateFormat::localeId(locale),
                                QString::fromUtf8(zone.id()));
    QString line = format.format(day.date);
    if (day.date.toTimeZone(zone).date() == today)
        line.prepend(u"Today · "_s);
    if (day.compositeScore == 0)
        return line + u" — no activity"_s;
    line += u" — "_s + QString::number(day.compositeScore) + u" min"_s;
    const QString breakdown = day.tooltip();
    return breakdown.isEmpty() ? line : line + u'\n' + breakdown;
}

QString ActivityHeatMapState::totalsLine(int activeDays, int minutes, int year)
{
    return u"%1 active · %2 min · %3"_s.arg(activeDays).arg(minutes).arg(year);
}

void ActivityHeatMapState::setGrid(QList<QList<DailyActivityData>> weeks, int activeDays, int minutes, QDateTime now,
                                   QTimeZone zone)
{
    m_weeks = std::move(weeks);
    m_activeDays = activeDays;
    m_minutes = minutes;
    m_now = std::move(now);
    m_zone = std::move(zone);
    // Emitted after all five values are stored, since a binding may call the getters at once.
    Q_EMIT changed();
}

void ActivityHeatMapState::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}

QColor ActivityHeatMapState::levelColor(HeatMapIntensity intensity) const
{
    // The empty level is drawn in the view's secondary colour, not the level's own.
    if (intensity == HeatMapIntensity::none)
        return Qt::transparent;
    return Palette::toQColor(color(intensity, m_dark ? ColorAppearance::dark : ColorAppearance::light));
}

QVariantList ActivityHeatMapState::weekList() const
{
    const QDate today = m_now.toTimeZone(m_zone).date();
    const QLocale locale;
    QVariantList weeks;
    for (const QList<DailyActivityData> &week : m_weeks) {
        QVariantList days;
        for (const DailyActivityData &day : week) {
            // Padding is told by its score before intensity() is asked, and it is never marked as
            // today even if its date matches.
            const bool padding = day.compositeScore < 0;
            days.append(QVariantMap{
                {u"score"_s, day.compositeScore},
                {u"color"_s, padding ? QColor(Qt::transparent) : levelColor(day.intensity())},
                {u"today"_s, !padding && day.date.toTimeZone(m_zone).date() == today},
                {u"tooltip"_s, tooltip(day, today, m_zone, locale)},
            });
        }
        // Wrapped in a QVariant, because appending the list itself would join its days onto the
        // outer list and lose the weeks.
        weeks.append(QVariant(days));
    }
    return weeks;
}

QPoint ActivityHeatMapState::todayCell() const
{
    const QDate today = m_now.toTimeZone(m_zone).date();
    for (qsizetype column = 0; column < m_weeks.size(); ++column)
        for (qsizetype row = 0; row < m_weeks[column].size(); ++row) {
            const DailyActivityData &day = m_weeks[column][row];
            // The same test as for the today mark in weekList, so the cell found is a square
            // marked there.
            if (day.compositeScore >= 0 && day.date.toTimeZone(m_zone).date() == today)
                return QPoint(int(column), int(row));
        }
    return QPoint(-1, -1);
}

QVariantList ActivityHeatMapState::monthLabelList() const
{
    QVariantList list;
    for (const MonthLabel &label : monthLabels(m_weeks, m_now.toTimeZone(m_zone).date().year(), m_zone))
        list.append(QVariantMap{{u"column"_s, label.column}, {u"name"_s, label.name}});
    return list;
}

QString ActivityHeatMapState::totalsLine() const
{
    return totalsLine(m_activeDays, m_minutes, m_now.toTimeZone(m_zone).date().year());
}

QVariantList ActivityHeatMapState::legend() const
{
    QVariantList list;
    // The colours go through levelColor like those of the squares, so the legend follows the dark
    // setting with them.
    for (HeatMapIntensity intensity : allHeatMapIntensities())
        list.append(QVariantMap{{u"color"_s, levelColor(intensity)},
                                {u"help"_s, label(intensity) + u" · "_s + rangeLabel(intensity)}});
    return list;
}

} // namespace quorvel
