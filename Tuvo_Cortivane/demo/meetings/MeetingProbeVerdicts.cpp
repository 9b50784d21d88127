#include "MeetingProbeVerdicts.h"

#include <cmath>

namespace quorvel {

namespace {

// Measured seconds are sums of floats: a bound met exactly must not fail by a rounding step.
constexpr double boundSlack = 1e-9;

QString twoPlaces(double value)
{
    return QString::asprintf("%.2f", value);
}

QString yesOrNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("NO");
}

} // namespace

QString MeetingProbeVerdicts::verdictWord(bool pass)
{
    return pass ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}

bool MeetingProbeVerdicts::rateHolds(double fileSeconds, double wallSeconds)
{
    if (wallSeconds <= 0)
        return false;
    return std::fabs(fileSeconds - wallSeconds) <= 0.02 * wallSeconds + boundSlack;
}

QString MeetingProbeVerdicts::rateLine(const QString &label, int fileRate, double wallSeconds, double fileSeconds)
{
    const double error = wallSeconds > 0 ? fileSeconds / wallSeconds - 1 : 0;
    return label + QStringLiteral(": file ") + QString::number(fileRate) + QStringLiteral(" Hz, ")
        + QString::asprintf("wall %.2fs, file %.2fs, error %+.2f%%", wallSeconds, fileSeconds, error * 100)
        + QStringLiteral(" \u2192 ") + verdictWord(rateHolds(fileSeconds, wallSeconds));
}

bool MeetingProbeVerdicts::pauseHolds(double fileSeconds, double wallSeconds)
{
    return std::fabs(fileSeconds - (wallSeconds - pausedSeconds)) <= 0.5 + boundSlack;
}

QString MeetingProbeVerdicts::pauseLine(double wallSeconds, double fileSeconds)
{
    return QString::asprintf("pause: wall %.2fs incl. 6 s paused, file %.2fs, expected %.2fs", wallSeconds, fileSeconds,
                             wallSeconds - pausedSeconds)
        + QStringLiteral(" \u2192 ") + verdictWord(pauseHolds(fileSeconds, wallSeconds));
}

bool MeetingProbeVerdicts::reconnectHolds(const ReconnectRun &run)
{
    return run.rebuilds == 1 && run.grewSeconds >= 6 - boundSlack && run.graphUpAfter.has_value()
        && run.fileSeconds <= run.wallSeconds + 0.3 + boundSlack && run.fileSeconds >= run.wallSeconds - 2 - boundSlack;
}

QString MeetingProbeVerdicts::reconnectLine(const ReconnectRun &run)
{
    QString line = QString::asprintf("reconnect: wall %.2fs, file %.2fs (splice %.2fs), grew %.2fs after the rebuild",
                                     run.wallSeconds, run.fileSeconds, run.wallSeconds - run.fileSeconds, run.grewSeconds);
    line += QStringLiteral(", graph up in ")
        + (run.graphUpAfter ? twoPlaces(*run.graphUpAfter) + u's' : QStringLiteral("never"));
    line += QStringLiteral(", rebuilds ") + QString::number(run.rebuilds);
    if (run.reconnectSeen)
        line += QStringLiteral(", a rebuild FAILED first");
    return line + QStringLiteral(" \u2192 ") + verdictWord(reconnectHolds(run));
}

bool MeetingProbeVerdicts::keepAliveHolds(const KeepAliveRun &run)
{
    return run.rebuilds == 0 && run.restarts == 1 && run.running && run.stopped
        && run.grewSeconds >= run.elapsedSeconds - 2 - boundSlack;
}

QString MeetingProbeVerdicts::keepAliveLine(const KeepAliveRun &run)
{
    return QStringLiteral("keep-alive stopped ") + yesOrNo(run.stopped) + QStringLiteral(", answered after ")
        + twoPlaces(run.answeredAfter) + QStringLiteral("s: restarts ") + QString::number(run.restarts)
        + QStringLiteral(", rebuilds ") + QString::number(run.rebuilds) + QStringLiteral(", keep-alive running ")
        + yesOrNo(run.running) + QStringLiteral("; audio grew ") + twoPlaces(run.grewSeconds) + QStringLiteral("s of ")
        + twoPlaces(run.elapsedSeconds) + QStringLiteral("s \u2192 ") + verdictWord(keepAliveHolds(run));
}

} // namespace quorvel
