/*
 * Keeps a list of stops, hands them out as rows with text fields and a last-row flag, and limits
 * the trail's width to the viewport.
 */
#include "ConstellationTrailState.h"

#include <QtCore/QVariantMap>

#include <algorithm>

namespace quorvel {

ConstellationTrailState::ConstellationTrailState(QObject *parent)
    : QObject(parent)
{
}

void ConstellationTrailState::setStops(const QVariantList &stops)
{
    if (stops == m_stops)
        return;
    m_stops = stops;
    Q_EMIT stopsChanged();
}

QVariantList ConstellationTrailState::rows() const
{
    QVariantList rows;
    rows.reserve(m_stops.size());
    for (qsizetype index = 0; index < m_stops.size(); ++index) {
        const QVariantMap stop = m_stops.at(index).toMap();
        // A stop without an id or label gives empty text, so the keys are there in each row. Of
        // three stops only index 2 gets isLast.
        rows.append(QVariantMap{{QStringLiteral("id"), stop.value(QStringLiteral("id")).toString()},
                                {QStringLiteral("label"), stop.value(QStringLiteral("label")).toString()},
                                {QStringLiteral("isLast"), index == m_stops.size() - 1}});
    }
    return rows;
}

double ConstellationTrailState::maximumWidth(double viewportWidth, bool inspectorDocked)
{
    // A viewport of 1000 gives 660 docked and 968 undocked; 500 docked would leave 160, so the
    // floor of 220 applies.
    return std::max(viewportWidth - (inspectorDocked ? 340 : 32), 220.0);
}

} // namespace quorvel
