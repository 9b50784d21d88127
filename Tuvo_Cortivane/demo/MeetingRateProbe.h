#pragma once

#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

namespace quorvel {

class CaptureGraphHost;
class Clock;

namespace MeetingRateProbe {

// What the runs record with: in the app, the probes' own sound system, the system clock and a scratch folder.
struct Rig
{
    CaptureGraphHost *host = nullptr;
    Clock *clock = nullptr;
    QString scratchFolder;
};

// The control, mismatch, pause and reconnect runs and the summary; the report's lines.
QCoro::Task<QStringList> run(Rig rig);
// The keep-alive restart run; the report's lines.
QCoro::Task<QStringList> runKeepAliveRestart(Rig rig);

} // namespace MeetingRateProbe

// "--probe-meeting-rate": four recordings with recorders of its own (control, a 44,100 Hz rate override, a
// 6 s pause, a forced graph rebuild), each file's length against the clock; "meeting-rate.txt", then quits.
void runMeetingRateProbeIfRequested(const QStringList &arguments);

// "--probe-keepalive-restart": stops a recorder's keep-alive and raises a device event; the recorder must
// restart the keep-alive alone, without a rebuild and without losing audio. "keepalive-restart.txt", then quits.
void runKeepAliveRestartProbeIfRequested(const QStringList &arguments);

} // namespace quorvel
