#pragma once

#include "StartProbeRounds.h"

#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

namespace quorvel {

class VoiceCaptureCoordinator;

// "--probe-capture-start memo|meeting": what starting a voice note or a meeting costs the UI thread, three
// times through the capture coordinator, each start cancelled again (nothing is queued for upload). Writes
// "capture-start-<kind>.txt" and quits. Its lines are measurements; it judges nothing.
namespace CaptureStartProbe {

// The kind after the switch, when it is exactly "memo" or "meeting".
std::optional<QString> requestedKind(const QStringList &arguments);
// "idle", "recording", "uploading" or "error(<message>)".
QString phaseText(const VoiceCaptureCoordinator &coordinator);

} // namespace CaptureStartProbe

// The settle, the "kind: <kind>" line and the rounds; the report's lines are logged as they come.
QCoro::Task<> runCaptureStartProbe(ProbeReport &report, QString kind, VoiceCaptureCoordinator &coordinator,
                                   StartProbeTiming timing);

// Starts the probe once when the switch names a kind, and answers whether it did. The report is written and
// the app quits when the rounds end.
bool runCaptureStartProbeIfRequested(const QStringList &arguments, VoiceCaptureCoordinator &coordinator);

} // namespace quorvel
