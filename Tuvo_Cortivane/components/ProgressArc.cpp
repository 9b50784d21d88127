/*
 * Strokes part of a circle in a painted item: each setter drops an unchanged value, otherwise
 * stores it, schedules a repaint and then signals, and painting reads the stored values.
 */
#include "ProgressArc.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

ProgressArc::ProgressArc(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ProgressArc::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    // qFuzzyCompare is relative and hardly ever matches against zero, so both sides are shifted by
    // one.
    if (qFuzzyCompare(1 + progress, 1 + m_progress))
        return;
    m_progress = progress;
    update();
    Q_EMIT progressChanged();
}

void ProgressArc::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void ProgressArc::setLineWidth(double width)
{
    if (qFuzzyCompare(width, m_lineWidth))
        return;
    m_lineWidth = width;
    update();
    Q_EMIT lineWidthChanged();
}

void ProgressArc::paint(QPainter *painter)
{
    if (m_progress <= 0)
        return;
    // Half the stroke lies outside its path: a 40 by 40 item with line width 2 gets radius 19, so
    // the outer edge just meets the bounds.
    const double radius = std::min(width(), height()) / 2 - m_lineWidth / 2;
    if (radius <= 0)
        return;
    const QRectF circle(width() / 2 - radius, height() / 2 - radius, 2 * radius, 2 * radius);
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    // Qt's angles run counter-clockwise from three o'clock, in sixteenths of a degree.
    painter->drawArc(circle, 90 * 16, -int(std::lround(m_progress * 360 * 16)));
}

} // namespace quorvel
