/*
 * Turns the stops it is given into uniform rows for the view, built afresh on each read of rows()
 * and announced by stopsChanged.
 */
#include "ConstellationTrailState.h"

#include <QtCore/QVariantMap>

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
    // Of three stops only index 2 gets isLast. A stop without an id or label yields empty strings,
    // and an empty list yields no rows.
    for (qsizetype index = 0; index < m_stops.size(); ++index) {
        const QVariantMap stop = m_stops.at(index).toMap();
        rows.append(QVariantMap{{QStringLiteral("id"), stop.value(QStringLiteral("id")).toString()},
                                {QStringLiteral("label"), stop.value(QStringLiteral("label")).toString()},
                                {QStringLiteral("isLast"), index == m_stops.size() - 1}});
    }
    return rows;
}

} // namespace quorvel
