/*
 * Derives the card's rows from a snapshot of what is used, missing and running. `rows` asks `make`
 * for one row per mode, and each row is computed afresh, so nothing has to be kept in step when
 * the state changes. `make` picks title, action and enabled flag together, so a button's wording
 * matches what it does.
 */
#include "onboarding/FourWaysCardState.h"

namespace quorvel {

QString toString(FourWaysAction action)
{
    switch (action) {
    case FourWaysAction::openTryField: return QStringLiteral("openTryField");
    case FourWaysAction::fixPermission: return QStringLiteral("fixPermission");
    case FourWaysAction::toggleQuickNote: return QStringLiteral("toggleQuickNote");
    case FourWaysAction::startCall: return QStringLiteral("startCall");
    case FourWaysAction::endCall: return QStringLiteral("endCall");
    case FourWaysAction::toggleMeeting: return QStringLiteral("toggleMeeting");
    }
    // Reached only for a value outside the enumeration; gives a null string.
    return {};
}

FourWaysRow FourWaysRow::make(FourWaysMode mode, const FourWaysCardState &state)
{
    FourWaysRow row;
    row.mode = mode;
    row.isDone = state.used.contains(mode);
    switch (mode) {
    case FourWaysMode::dictation:
        // A count of zero or below means nothing is missing, so a negative count is harmless here.
        if (state.missingDictationPermissions <= 0) {
            row.buttonTitle = QStringLiteral("Try it");
            row.action = FourWaysAction::openTryField;
        } else {
            // Any count above one gets the plural title: 2 and 3 both read as two permissions.
            row.buttonTitle = state.missingDictationPermissions == 1 ? QStringLiteral("Needs one permission")
                                                                     : QStringLiteral("Needs two permissions");
            row.action = FourWaysAction::fixPermission;
        }
        row.isEnabled = true;
        break;
    case FourWaysMode::quickNote:
        row.buttonTitle = state.isRecordingNote ? QStringLiteral("Stop") : QStringLiteral("Record one");
        row.action = FourWaysAction::toggleQuickNote;
        // The note's own flag is left out of this test, since including it would disable Stop
        // during the recording it ends.
        row.isEnabled = !state.isRecordingMeeting && !state.isOnCall;
        break;
    case FourWaysMode::call:
        // Title, action and enabled flag change together here because starting and ending a call
        // are separate actions, unlike the toggles of the note and the meeting.
        if (state.isOnCall) {
            row.buttonTitle = QStringLiteral("End call");
            row.action = FourWaysAction::endCall;
            row.isEnabled = true;
        } else {
            row.buttonTitle = QStringLiteral("Call Tuvo");
            row.action = FourWaysAction::startCall;
            row.isEnabled = !state.isRecordingNote && !state.isRecordingMeeting;
        }
        break;
    case FourWaysMode::meeting:
        row.buttonTitle = state.isRecordingMeeting ? QStringLiteral("Stop recording") : QStringLiteral("Start recording");
        row.action = FourWaysAction::toggleMeeting;
        row.isEnabled = !state.isRecordingNote && !state.isOnCall;
        break;
    }
    return row;
}

QList<FourWaysRow> FourWaysCardState::rows() const
{
    QList<FourWaysRow> made;
    for (const FourWaysMode mode : allFourWaysModes())
        made.append(FourWaysRow::make(mode, *this));
    return made;
}

} // namespace quorvel
