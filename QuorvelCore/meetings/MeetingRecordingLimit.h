#pragma once

#include <QtCore/QString>

namespace quorvel {

// The meeting-length limit as the running meeting sees it once a second: a warning two minutes before
// the limit (once per entry into that window) and the automatic stop at the limit. A limit of 0 or less
// is no limit.
class MeetingRecordingLimit
{
public:
    static constexpr double warningWindowSeconds = 120;
    static inline const QString warningIdentifier = QStringLiteral("notetaker.recording-limit");
    static inline const QString warningTitle = QStringLiteral("Meeting recording stops in 2 minutes");

    enum class Step { none, warn, stop };

    // One tick with the meeting's length and the limit in force now.
    Step observe(double elapsedSeconds, double limitSeconds);

    // "It reaches the 4 hours limit set in Settings → Notetaker. It will be saved automatically."
    static QString warningBody(double limitSeconds);
    // "Stopped at the 4-hour limit — saved"
    static QString stopNote(double limitSeconds);

private:
    bool m_warned = false;
};

} // namespace quorvel
