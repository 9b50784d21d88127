#pragma once

namespace quorvel {

class DictationCoordinator;
class MacVoiceRecorder;
class RecordingDiskNotice;

// Tells `notice` what the disk refuses of the dictation for as long as it does: its audio held in memory
// while it is recorded and sent, then a failed dictation kept in memory only. All three outlive the wiring.
void followDictationDiskRefusal(DictationCoordinator &coordinator, MacVoiceRecorder &recorder, RecordingDiskNotice &notice);

} // namespace quorvel
