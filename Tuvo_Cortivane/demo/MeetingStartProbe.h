#pragma once

#include <QtCore/QStringList>

namespace quorvel {

// "--probe-meeting-start": names the default microphone and output, times the start of a recorder of its
// own and its first frame, cancels it, writes "meeting-probe.txt" into the data folder itself and quits.
void runMeetingStartProbeIfRequested(const QStringList &arguments);

} // namespace quorvel
