/*
 * Paints a grid of rounded day squares from a list of weeks and tells which day lies under a
 * point. Painting and hit testing read the same maps and use the same pitch and square size, so a
 * hit matches what is drawn. A changed list or fill is signalled and repainted; an equal one is
 * ignored.
 */
#include "ActivityHeatMapSquares.h"

#include <QtGui/QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int daysInWeek = 7;
constexpr qreal cornerRadius = 2;

} // namespace

ActivityHeatMapSquares::ActivityHeatMapSquares(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The last square has no gap after it: 7 * 10 - (10 - 8) gives 68 px.
    setImplicitSize(0, daysInWeek * pitch - (pitch - squareSize));
}

void ActivityHeatMapSquares::setWeeks(const QVariantList &weeks)
{
    if (weeks == m_weeks)
        return;
    m_weeks = weeks;
    // Without weeks the formula would give -2, hence the separate zero.
    setImplicitWidth(m_weeks.isEmpty() ? 0 : qreal(m_weeks.size() * pitch - (pitch - squareSize)));
    Q_EMIT weeksChanged();
    update();
}

void ActivityHeatMapSquares::setEmptyFill(const QColor &fill)
{
    if (fill == m_emptyFill)
        return;
    m_emptyFill = fill;
    Q_EMIT emptyFillChanged();
    update();
}

QVariantMap ActivityHeatMapSquares::day(int column, int row) const
{
    if (column < 0 || column >= m_weeks.size() || row < 0)
        return {};
    const QVariantList days = m_weeks.at(column).toList();
    return row < days.size() ? days.at(row).toMap() : QVariantMap();
}

QVariantMap ActivityHeatMapSquares::dayAt(QPointF position) const
{
    // Converting NaN or infinity to int is undefined, and a negative position such as -5 would
    // truncate to column 0.
    if (!std::isfinite(position.x()) || !std::isfinite(position.y()) || position.x() < 0 || position.y() < 0)
        return {};
    const int column = int(position.x()) / pitch;
    const int row = int(position.y()) / pitch;
    // At x = 27 column 2 leaves 7, inside the square; x = 28 leaves 8 and falls in the gap.
    if (position.x() - column * pitch >= squareSize || position.y() - row * pitch >= squareSize)
        return {};
    const QVariantMap found = day(column, row);
    if (found.isEmpty() || found.value(u"score"_s).toInt() < 0)
        return {};
    return {{u"column"_s, column}, {u"row"_s, row}, {u"tooltip"_s, found.value(u"tooltip"_s)}};
}

void ActivityHeatMapSquares::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (qsizetype column = 0; column < m_weeks.size(); ++column) {
        const QVariantList days = m_weeks.at(column).toList();
        for (qsizetype row = 0; row < days.size(); ++row) {
            const QVariantMap square = days.at(row).toMap();
            const int score = square.value(u"score"_s).toInt();
            if (score < 0)
                continue;
            const QColor fill = score == 0 ? m_emptyFill : square.value(u"color"_s).value<QColor>();
            if (fill.alpha() == 0)
                continue;
            painter->setBrush(fill);
            painter->drawRoundedRect(QRectF(column * pitch, row * pitch, squareSize, squareSize), cornerRadius,
                                     cornerRadius);
        }
    }
}

} // namespace quorvel
