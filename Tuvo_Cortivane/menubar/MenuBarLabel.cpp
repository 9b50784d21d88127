/*
 * Picks the tray's icon and tooltip from the recording, focus and meeting inputs, returning at the
 * first that applies.
 */
#include "MenuBarLabel.h"

using namespace Qt::StringLiterals;

namespace quorvel {

MenuBarLabel MenuBarLabel::from(const Inputs &inputs)
{
    const QString app = u"Tuvo Cortivane"_s;
    if (inputs.recording)
        return {Icon::recording, app + u" — Recording"_s};
    if (inputs.focus == FocusState::running)
        return {Icon::focusRunning, app + u" — Focus "_s + inputs.focusRemainingText};
    if (inputs.focus == FocusState::paused)
        return {Icon::focusPaused, app + u" — Focus paused "_s + inputs.focusRemainingText};
    // Also reached when the focus timer is completed, so a finished session gives way to the
    // meeting label.
    if (inputs.meetingLabel)
        return {Icon::logo, app + u" — "_s + *inputs.meetingLabel};
    return {Icon::logo, app};
}

} // namespace quorvel
