/*
 * Decides on each tick whether a recording goes on, warns or stops, and words the two messages.
 */
#include "meetings/MeetingRecordingLimit.h"

#include "meetings/NotetakerSettingsStore.h"

#include <cmath>
#include <limits>

namespace quorvel {

MeetingRecordingLimit::Step MeetingRecordingLimit::observe(double elapsedSeconds, double limitSeconds)
{
    // The negated test also catches NaN. Clearing the flag lets a limit set later warn afresh.
    if (!(limitSeconds > 0)) {
        m_warned = false;
        return Step::none;
    }
    if (elapsedSeconds >= limitSeconds)
        return Step::stop;
    // With a limit of 14400 the warning falls at 14280; a limit of 120 or less warns on the first
    // tick below it.
    if (elapsedSeconds >= limitSeconds - warningWindowSeconds) {
        if (m_warned)
            return Step::none;
        m_warned = true;
        return Step::warn;
    }
    // Raising the limit out of the window arms the warning again.
    m_warned = false;
    return Step::none;
}

QString MeetingRecordingLimit::warningBody(double limitSeconds)
{
    return QStringLiteral("It reaches the ") + NotetakerSettingsStore::limitLabel(limitSeconds).toLower()
         + QStringLiteral(" limit set in Settings → Notetaker. It will be saved automatically.");
}

QString MeetingRecordingLimit::stopNote(double limitSeconds)
{
    const double hours = std::trunc(limitSeconds / 3600);
    // Clamped because casting a double outside the range of qint64 is undefined. 5400 seconds
    // gives 1, so "1-hour".
    const qint64 whole = !(hours > 0) ? 0
                       : hours >= double(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                              : qint64(hours);
    return QStringLiteral("Stopped at the ") + QString::number(whole) + QStringLiteral("-hour limit — saved");
}

} // namespace quorvel
