#pragma once

#include "MeetingProbeRecorders.h"
#include "audio/CaptureGraphHost.h"

#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

namespace MeetingStartProbe {

// The probe's steps over `rig`, naming the devices through `describe` (called off the UI thread); the report's
// lines.
QCoro::Task<QStringList> run(MeetingProbeRig rig, std::function<QString(CaptureDeviceRole)> describe);

} // namespace MeetingStartProbe

// "--probe-meeting-start": names the default microphone and output, times the start of a recorder of its
// own and its first frame, cancels it, writes "meeting-probe.txt" into the data folder itself and quits.
// True when this call started it.
bool runMeetingStartProbeIfRequested(const QStringList &arguments);

} // namespace quorvel
