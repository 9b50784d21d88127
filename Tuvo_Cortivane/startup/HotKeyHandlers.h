#pragma once

namespace quorvel::HotKeyHandlers {

// What each system-wide shortcut does when pressed; each runs as its own task on the user-interface
// thread. Handlers whose coordinator is not in this build yet do nothing.
void onStartRecordingKey();
void onStartMeetingKey();
void onToggleFocusTimerKey();
void onStartDictationKey();
void onCancelDictationKey();
void onReadAloudKey();
void onPolishSelectionKey();
void onSaveCopiedLinkKey();
void onCallTuvoKey();

} // namespace quorvel::HotKeyHandlers
