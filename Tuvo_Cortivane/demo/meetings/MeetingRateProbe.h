#pragma once

#include "MeetingProbeRecorders.h"

#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

namespace quorvel {

namespace MeetingRateProbe {

using Rig = MeetingProbeRig;

// The control, mismatch, pause and reconnect runs and the summary; the report's lines.
QCoro::Task<QStringList> run(Rig rig);
// The keep-alive restart run; the report's lines.
QCoro::Task<QStringList> runKeepAliveRestart(Rig rig);

} // namespace MeetingRateProbe

// "--probe-meeting-rate": four recordings with recorders of its own (control, a 44,100 Hz rate override, a
// 6 s pause, a forced graph rebuild), each file's length against the clock; "meeting-rate.txt", then quits.
// True when this call started it.
bool runMeetingRateProbeIfRequested(const QStringList &arguments);

// "--probe-keepalive-restart": stops a recorder's keep-alive and raises a device event; the recorder must
// restart the keep-alive alone, without a rebuild and without losing audio. "keepalive-restart.txt", then quits.
// True when this call started it.
bool runKeepAliveRestartProbeIfRequested(const QStringList &arguments);

} // namespace quorvel
