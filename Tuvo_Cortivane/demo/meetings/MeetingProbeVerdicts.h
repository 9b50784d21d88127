#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The meeting recorder probes' rules: what a run measured, whether it passes, and its report line. Bounds
// are inclusive.
namespace MeetingProbeVerdicts {

QString verdictWord(bool pass);

// The file is within 2 % of the wall-clock time.
bool rateHolds(double fileSeconds, double wallSeconds);
QString rateLine(const QString &label, int fileRate, double wallSeconds, double fileSeconds);

inline constexpr double pausedSeconds = 6;
// The file is the wall-clock time less the pause, within 0.5 s.
bool pauseHolds(double fileSeconds, double wallSeconds);
QString pauseLine(double wallSeconds, double fileSeconds);

struct ReconnectRun
{
    double wallSeconds = 0;
    double fileSeconds = 0;
    double grewSeconds = 0;             // audio written after the rebuild was asked for
    std::optional<double> graphUpAfter; // seconds from the request to the rebuild's end; none when not seen
    int rebuilds = 0;
    bool reconnectSeen = false;         // a rebuild failed first (does not enter the verdict)
};
// One rebuild, seen to end; at least 6 s after it; the file loses at most 2 s and gains at most 0.3 s.
bool reconnectHolds(const ReconnectRun &run);
QString reconnectLine(const ReconnectRun &run);

struct KeepAliveRun
{
    bool stopped = false;   // the keep-alive was stopped and read as not running
    double answeredAfter = 0;
    int restarts = 0;
    int rebuilds = 0;
    bool running = false;   // a keep-alive runs at the end (of a rebuilt graph too)
    double grewSeconds = 0;
    double elapsedSeconds = 0;
};
// The keep-alive alone restarted once, no rebuild, and at most 2 s of audio lost.
bool keepAliveHolds(const KeepAliveRun &run);
QString keepAliveLine(const KeepAliveRun &run);

} // namespace MeetingProbeVerdicts

} // namespace quorvel
