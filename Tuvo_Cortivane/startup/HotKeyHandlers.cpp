#include "HotKeyHandlers.h"

#include "FocusTimerService.h"
#include "GlobalShortcutRegistry.h"
#include "TuvoCallCoordinator.h"
#include "VoiceCaptureCoordinator.h"
#include "dictation/DictationCoordinator.h"
#include "LinkSaveCoordinator.h"
#include "dictation/PolishCoordinator.h"
#include "ReadAloudCoordinator.h"

namespace quorvel::HotKeyHandlers {

void onStartRecordingKey() { VoiceCaptureCoordinator::shared().toggleCapture(true); }
void onStartMeetingKey() { VoiceCaptureCoordinator::shared().toggleCapture(false); }
void onToggleFocusTimerKey()
{
    // Running pauses; idle, paused and completed start (a paused session resumes).
    FocusTimerService &focus = FocusTimerService::shared();
    if (focus.state() == FocusTimerService::State::running)
        focus.pause();
    else
        focus.start();
}

void onStartDictationKey() { DictationCoordinator::shared().toggle(); }
// Bound to Escape only while a dictation runs.
void onCancelDictationKey() { DictationCoordinator::shared().cancel(); }
void onPolishSelectionKey() { PolishCoordinator::shared().polishSelection(); }
void onSaveCopiedLinkKey() { LinkSaveCoordinator::shared().saveCopied(); }
// Reads the selection aloud (the chooser without one); while reading it pauses and resumes.
void onReadAloudKey() { ReadAloudCoordinator::shared().begin(false); }

// Ends a connecting or live call, else starts one.
void onCallTuvoKey() { TuvoCallCoordinator::shared().toggle(TuvoCallCoordinator::Source::hotkey); }

void install(GlobalShortcutRegistry &registry)
{
    registry.onKeyDown(GlobalShortcutName::startRecording, &onStartRecordingKey);
    registry.onKeyDown(GlobalShortcutName::startMeetingRecording, &onStartMeetingKey);
    registry.onKeyDown(GlobalShortcutName::toggleFocusTimer, &onToggleFocusTimerKey);
    registry.onKeyDown(GlobalShortcutName::startDictation, &onStartDictationKey);
    registry.onKeyDown(GlobalShortcutName::cancelDictation, &onCancelDictationKey);
    registry.onKeyDown(GlobalShortcutName::polishSelection, &onPolishSelectionKey);
    registry.onKeyDown(GlobalShortcutName::saveCopiedLink, &onSaveCopiedLinkKey);
    registry.onKeyDown(GlobalShortcutName::readAloud, &onReadAloudKey);
    // Off until the call coordinator sees someone signed in: a signed-out user's press reaches nothing.
    registry.setEnabled(GlobalShortcutName::callTuvo, false);
    registry.onKeyDown(GlobalShortcutName::callTuvo, &onCallTuvoKey);
}

} // namespace quorvel::HotKeyHandlers
