#pragma once

namespace quorvel {
class GlobalShortcutRegistry;
}

namespace quorvel::HotKeyHandlers {

// What each system-wide shortcut does when pressed; each runs as its own task on the user-interface
// thread.
void onStartRecordingKey();
void onStartMeetingKey();
void onToggleFocusTimerKey();
void onStartDictationKey();
void onCancelDictationKey();
void onPolishSelectionKey();
void onSaveCopiedLinkKey();
void onReadAloudKey();
void onCallTuvoKey();

// Installs the handlers above, in order. Names whose coordinator is not in this build get none, so their
// stored combinations stay free for other programs.
void install(GlobalShortcutRegistry &registry);

} // namespace quorvel::HotKeyHandlers
