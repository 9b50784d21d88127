#pragma once

class QQmlEngine;

namespace quorvel {

// Gives the shared meeting-alert coordinator its card: a floating panel of this engine, whose Record
// goes through the recording-consent gate to the shared capture coordinator.
void installMeetingAlerts(QQmlEngine &engine);

} // namespace quorvel
