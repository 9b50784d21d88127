#pragma once

#include "onboarding/ModeUsageTracker.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace quorvel {

// What a capture-modes button does.
enum class FourWaysAction { openTryField, fixPermission, toggleQuickNote, startCall, endCall, toggleMeeting };
QString toString(FourWaysAction action);

struct FourWaysCardState;

// One mode's column: its button and whether the mode was used.
struct FourWaysRow
{
    FourWaysMode mode = FourWaysMode::dictation;
    QString buttonTitle;
    FourWaysAction action = FourWaysAction::openTryField;
    bool isEnabled = true;
    bool isDone = false;

    static FourWaysRow make(FourWaysMode mode, const FourWaysCardState &state);

    friend bool operator==(const FourWaysRow &, const FourWaysRow &) = default;
};

// What the capture-modes card's rows follow: the modes used, the permissions dictation lacks and what runs
// now. A running capture can always be stopped from its own row; the rows that would start a conflicting one
// are disabled.
struct FourWaysCardState
{
    QSet<FourWaysMode> used;
    int missingDictationPermissions = 0;
    bool isRecordingNote = false;
    bool isRecordingMeeting = false;
    bool isOnCall = false;

    // Four rows, in the modes' order.
    QList<FourWaysRow> rows() const;

    friend bool operator==(const FourWaysCardState &, const FourWaysCardState &) = default;
};

} // namespace quorvel
