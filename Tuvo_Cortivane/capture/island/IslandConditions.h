#pragma once

#include "IslandControl.h"
#include "IslandGeometry.h"
#include "VoiceCaptureCoordinator.h"
#include "accessibility/PasteKeyboard.h"
#include "dictation/DictationCoordinator.h"
#include "FocusTimerService.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Everything the island's face is drawn from at one moment: its placement, its own view state and what
// the capture, dictation, focus, upload, call and first-run services publish. The rules below read only
// this, so every size and choice of the face is a function of one value.
struct IslandInputs
{
    IslandGeometry::DockState dock;

    bool noteMode = false;
    bool isHovering = false;
    bool showBubble = false;
    std::optional<IslandControl> hoveredControl;
    bool noteJustSaved = false;

    DictationCoordinator::Phase dictation = DictationCoordinator::Phase::idle;
    // The payloads of the finished dictation phases.
    QString dictationPreview;
    bool dictationPartial = false;
    QString dictationFailureMessage;
    // A kept failed dictation that can be sent again now (it does not wait for a sign-in).
    bool dictationOffersRetry = false;
    // Words only copied: why, and the keys that paste them in the window they were for (none for a
    // terminal whose keys are not known).
    std::optional<DictationFallbackReason> dictationFallbackReason;
    std::optional<PasteChord> copiedPasteChord = PasteChord::ctrlV;
    VoiceCaptureCoordinator::PhaseState voice = VoiceCaptureCoordinator::PhaseState::idle;
    bool isMeeting = false;
    bool isPaused = false;
    // The running capture's recorder reports no sound (the recorder's flag for a voice note, the meeting
    // engine's for a meeting).
    bool isSilent = false;
    bool isReconnecting = false;
    // What the disk refused of the dictation and of the capture, in the words every view of them shows
    // (empty: nothing).
    QString dictationDiskFull;
    QString captureDiskFull;
    // The note about the capture just stopped, and the failed capture's message.
    std::optional<QString> lastStopNote;
    QString captureErrorMessage;
    FocusTimerService::State focus = FocusTimerService::State::idle;
    int waitingUploadCount = 0;
    bool callInIsland = false;
    bool hasCallSession = false;
    bool isCallCompact = false;
    bool pinsIslandOpen = false;
    std::optional<IslandControl> highlightedControl;

    bool operator==(const IslandInputs &) const = default;
};

// What sits in the tray under the top row; at most one thing at a time.
enum class IslandTray { none, callBody, composer, dictationError, captureError, warning, stopNote, uploadBadge, floatingHint };

enum class IslandRim { none, brand, red };

// The conditions every part of the face shares.
struct IslandConditions
{
    bool isWelded = false;
    bool isShelf = false;
    bool isExpanded = false;
    bool isBusy = false;
    bool showsCallInIsland = false;
    bool callOpen = false;
    bool focusActive = false;
    bool isPill = false;
    // Expanded with nothing running: the two groups of controls show.
    bool showsControls = false;
    std::optional<IslandControl> activeHintControl;
    std::optional<QString> audioWarning;
    IslandRim rim = IslandRim::none;
    IslandTray tray = IslandTray::none;

    static IslandConditions of(const IslandInputs &inputs);
};

namespace IslandTexts {
inline const QString reconnecting = QStringLiteral("Reconnecting audio…");
inline const QString silentVoiceNote = QStringLiteral("No audio for 30 s — check your mic");
inline const QString silentMeeting = QStringLiteral("No audio for 2 min — check your mic");
} // namespace IslandTexts

} // namespace quorvel
