#pragma once

#include <QtCore/QString>

namespace quorvel {

class CaptureGraphHost;

// What the meeting recorder probes record with: the sound system of their own (never the capture
// coordinator's recorder) and a private scratch folder for the recordings they discard, removed at exit.
CaptureGraphHost &meetingProbeSoundSystem();
QString meetingProbeScratchFolder();

} // namespace quorvel
