#pragma once

#include <QtCore/QString>

namespace quorvel {

class CaptureGraphHost;
class Clock;

// What the meeting recorder probes record with: the sound system of their own (never the capture
// coordinator's recorder) and a private scratch folder for the recordings they discard, removed at exit.
CaptureGraphHost &meetingProbeSoundSystem();
QString meetingProbeScratchFolder();

// A probe's recorders' sound system, clock and working folder; in the app, the ones above and the system clock.
struct MeetingProbeRig
{
    CaptureGraphHost *host = nullptr;
    Clock *clock = nullptr;
    QString scratchFolder;
};
MeetingProbeRig appMeetingProbeRig();

} // namespace quorvel
