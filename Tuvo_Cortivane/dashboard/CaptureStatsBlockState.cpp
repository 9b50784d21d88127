/*
 * Formats capture statistics into figure, label and help cells for QML. setStats stores a value
 * and signals only when it differs from the last one, and cellList formats the stored value anew
 * on each read with the default locale.
 */
#include "CaptureStatsBlockState.h"

#include <QtCore/QVariantMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

QList<CaptureStatsBlockState::Cell> CaptureStatsBlockState::cells(const std::optional<CaptureStats> &stats,
                                                                 const QLocale &locale)
{
    if (!stats)
        return {{u"—"_s, u"total words"_s, {}}, {u"—"_s, u"wpm"_s, {}}, {u"—"_s, u"day streak"_s, {}}};
    QList<Cell> result;
    result.append({CaptureStats::compactCount(stats->totalWords), u"total words"_s,
                   locale.toString(stats->totalWords) + u" words"_s});
    // Not-a-number compares false too, so it leaves the cell out like zero does.
    if (stats->spokenSeconds > 0) {
        // Rounded to the nearest minute: 90 seconds read as 2 minutes, 80 seconds as 1. The speed
        // shown beside it is taken from the statistics and not worked out from this rounded
        // number.
        const qint64 minutes = std::llround(stats->spokenSeconds / 60.0);
        result.append({QString::number(stats->wordsPerMinute), u"wpm"_s,
                       locale.toString(stats->spokenWords) + u" words spoken over "_s + QString::number(minutes)
                           + u" minutes"_s});
    }
    result.append({QString::number(stats->currentStreak), u"day streak"_s,
                   locale.toString(stats->activeDays) + u" active days all time"_s});
    return result;
}

void CaptureStatsBlockState::setStats(std::optional<CaptureStats> stats)
{
    if (stats == m_stats)
        return;
    m_stats = std::move(stats);
    Q_EMIT cellsChanged();
}

QVariantList CaptureStatsBlockState::cellList() const
{
    QVariantList list;
    for (const Cell &cell : cells(m_stats))
        list.append(QVariantMap{{u"figure"_s, cell.figure}, {u"label"_s, cell.label}, {u"help"_s, cell.help}});
    return list;
}

} // namespace quorvel
