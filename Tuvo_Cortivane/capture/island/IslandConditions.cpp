#include "IslandConditions.h"

namespace quorvel {

namespace {

using DictationPhase = DictationCoordinator::Phase;
using VoicePhase = VoiceCaptureCoordinator::PhaseState;

bool dictationRuns(const IslandInputs &in)
{
    return in.dictation == DictationPhase::listening || in.dictation == DictationPhase::transcribing
        || in.dictation == DictationPhase::inserting;
}

bool captureRuns(const IslandInputs &in)
{
    return in.voice == VoicePhase::recording || in.voice == VoicePhase::uploading;
}

// What the disk does to the recording that runs now. It goes ahead of anything said about one that
// ended: a voice note stopped on a full disk must not tell a dictation held in memory that it stopped.
std::optional<QString> runningDiskSentenceOf(const IslandInputs &in)
{
    if (dictationRuns(in) && !in.dictationDiskFull.isEmpty())
        return in.dictationDiskFull;
    if (captureRuns(in) && !in.captureDiskFull.isEmpty())
        return in.captureDiskFull;
    return std::nullopt;
}

std::optional<QString> audioWarningOf(const IslandInputs &in)
{
    if (std::optional<QString> running = runningDiskSentenceOf(in))
        return running;
    // A finished dictation's refusal stays said while its result shows.
    if (in.dictation != DictationPhase::idle && !in.dictationDiskFull.isEmpty())
        return in.dictationDiskFull;
    if (in.voice != VoicePhase::recording)
        return std::nullopt;
    if (in.isMeeting && in.isReconnecting)
        return IslandTexts::reconnecting;
    if (in.isSilent)
        return in.isMeeting ? IslandTexts::silentMeeting : IslandTexts::silentVoiceNote;
    return std::nullopt;
}

} // namespace

IslandConditions IslandConditions::of(const IslandInputs &in)
{
    IslandConditions c;
    c.isWelded = in.dock.weld.has_value();
    c.isShelf = !c.isWelded && in.dock.isMenuBarShelf;
    c.isExpanded = in.isHovering || in.noteMode || in.showBubble || in.pinsIslandOpen;
    c.isBusy = in.dictation != DictationPhase::idle || in.voice == VoicePhase::recording || in.voice == VoicePhase::uploading;
    c.showsCallInIsland = in.callInIsland && in.hasCallSession;
    c.callOpen = c.showsCallInIsland && !in.isCallCompact;
    c.focusActive = in.focus == FocusTimerService::State::running || in.focus == FocusTimerService::State::paused;
    c.isPill = !c.isWelded && !c.isExpanded && !c.isBusy && !c.showsCallInIsland && !c.focusActive;
    c.showsControls = c.isExpanded && !c.isBusy && !c.showsCallInIsland;
    if (in.hoveredControl)
        c.activeHintControl = in.hoveredControl;
    else if (in.showBubble)
        c.activeHintControl = IslandControl::dictate;
    else
        c.activeHintControl = in.highlightedControl;
    c.audioWarning = audioWarningOf(in);

    if (in.dictation != DictationPhase::idle)
        c.rim = IslandRim::brand;
    else if (in.voice == VoicePhase::recording || in.voice == VoicePhase::uploading)
        c.rim = IslandRim::red;
    else if (c.showsCallInIsland)
        c.rim = IslandRim::brand;

    if (c.callOpen)
        c.tray = IslandTray::callBody;
    else if (in.noteMode)
        c.tray = IslandTray::composer;
    // A recording running on a full disk says so; the other one's error row shows again once it ends.
    else if (runningDiskSentenceOf(in))
        c.tray = IslandTray::warning;
    else if (in.dictation == DictationPhase::error)
        c.tray = IslandTray::dictationError;
    else if (in.voice == VoicePhase::error)
        c.tray = IslandTray::captureError;
    else if (c.audioWarning)
        c.tray = IslandTray::warning;
    else if (!c.isBusy && in.lastStopNote)
        c.tray = IslandTray::stopNote;
    else if (!c.isBusy && in.waitingUploadCount >= 1)
        c.tray = IslandTray::uploadBadge;
    else if (!c.isWelded && c.activeHintControl)
        c.tray = IslandTray::floatingHint;
    return c;
}

} // namespace quorvel
