#pragma once

#include <QtCore/QStringList>

namespace quorvel {

// "--probe-meeting-rate": four recordings with recorders of its own (control, a 44,100 Hz rate override, a
// 6 s pause, a forced graph rebuild), each file's length against the clock; "meeting-rate.txt", then quits.
void runMeetingRateProbeIfRequested(const QStringList &arguments);

// "--probe-keepalive-restart": stops a recorder's keep-alive and raises a device event; the recorder must
// restart the keep-alive alone, without a rebuild and without losing audio. "keepalive-restart.txt", then quits.
void runKeepAliveRestartProbeIfRequested(const QStringList &arguments);

} // namespace quorvel
