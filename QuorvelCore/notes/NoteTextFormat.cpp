/*
 * Builds short display strings from plain values, without shared state.
 */
#include "notes/NoteTextFormat.h"

#include <QtCore/QStringList>

#include <cmath>
#include <limits>

namespace quorvel {

QString formatNoteDuration(double seconds)
{
    // Must precede the cast below: NaN fails each comparison, so "<= 0" alone would let it
    // through.
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0:00");
    // Beyond whole seconds in 64 bits no caller passes anything; clamp instead of overflowing.
    const qint64 whole = seconds >= 9.2e18 ? std::numeric_limits<qint64>::max() : qint64(std::floor(seconds));
    // 3725.9 floors to 3725: minutes 2, rest 5, giving "1:02:05"; 65 gives "1:05".
    const qint64 minutes = (whole % 3600) / 60;
    const qint64 rest = whole % 60;
    if (whole < 3600)
        return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

QString noteMetaLine(const QList<std::optional<QString>> &parts)
{
    QStringList kept;
    for (const std::optional<QString> &part : parts) {
        // Dropping absent and empty parts before the join prevents doubled separators.
        if (part && !part->isEmpty())
            kept.append(*part);
    }
    return kept.join(QStringLiteral(" · "));
}

} // namespace quorvel
