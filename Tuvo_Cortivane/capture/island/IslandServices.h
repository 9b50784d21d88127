#pragma once

#include "accessibility/PasteKeyboard.h"
#include "dictation/DictationInsertPlan.h"
#include "GlobalShortcutName.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class CaptureUploadQueue;
class Clock;
class DictationCoordinator;
class FocusTimerService;
class GlobalShortcutRegistry;
class IslandHints;
class MacVoiceRecorder;
class RecordingDiskNotice;
class TuvoCallCoordinator;
class VoiceCaptureCoordinator;

// What the island's face observes and drives. Any pointer may be null (a picture or a test shows only
// what it sets); `app()` fills them from the shared instances, all but the coach, which its installer adds.
struct IslandServices
{
    VoiceCaptureCoordinator *voice = nullptr;
    DictationCoordinator *dictation = nullptr;
    // The dictation's microphone: its level and running time while listening.
    MacVoiceRecorder *dictationRecorder = nullptr;
    FocusTimerService *focus = nullptr;
    CaptureUploadQueue *uploads = nullptr;
    TuvoCallCoordinator *call = nullptr;
    // The call's card in the island reads the call's shortcut from it.
    GlobalShortcutRegistry *shortcuts = nullptr;
    Clock *clock = nullptr;
    // The registry's display text of a shortcut, empty when none is recorded.
    std::function<QString(GlobalShortcutName)> shortcutText;
    // The quick-note key chord is on and works here.
    std::function<bool()> chordAvailable;
    // Dictated words reach other programs here (TextInsertionService::typesIntoOtherPrograms); none: they do.
    std::function<bool()> typesIntoOtherPrograms;
    std::function<void()> openMainWindow;
    // Stores a typed note (no project, no folder); throws what the note service throws.
    std::function<QCoro::Task<>(QString title, QString text)> createNote;
    std::function<void(bool)> setIslandKeyFocus;
    // A picked recent dictation: the process of the window in front, whether one of our windows holds the
    // focus, bringing a process's window forward and whether it holds the keyboard yet, and the insertion
    // that keeps the text on the clipboard.
    std::function<std::optional<qint32>()> frontProcess;
    std::function<bool()> ownWindowHasFocus;
    std::function<bool(qint32 pid)> activateProcess;
    std::function<bool(qint32 pid)> processHoldsKeyboard;
    std::function<QCoro::Task<DictationInsertOutcome>(QString text, std::optional<qint32> targetPid)> insertKeepingText;
    // The keys that paste words that were only copied, in the window that was in front at the last
    // insertion; none for a terminal whose keys are not known. Unset: Ctrl+V.
    std::function<std::optional<PasteChord>()> copiedPasteChord;
    // Reads the recent dictations again (not awaited); the island opens its bubble.
    std::function<void()> refreshRecents;
    // The island expanded under the pointer (the island coordinator's hover flag).
    std::function<void(bool)> islandHovered;
    // The first-run coach: keeps the island open and lights one of its controls while it teaches.
    IslandHints *onboarding = nullptr;
    // What the disk refused of the recordings (none: the capture coordinator's).
    RecordingDiskNotice *diskNotice = nullptr;

    static IslandServices app();
};

} // namespace quorvel
