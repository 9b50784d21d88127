#pragma once

#include "accessibility/PasteKeyboard.h"
#include "dictation/DictationInsertPlan.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// What the user reads when a text could only be copied, in one place for every surface that says it:
// the headline of the HUD and of the island's copied row, and the short label after "Copied · " in a
// picked recent dictation's row.
struct FallbackReasonTexts
{
    QString headline;
    QString pickLabel;

    static FallbackReasonTexts of(DictationFallbackReason reason);
    // The line under the headline: the keys that paste in the window the words were for ("Press
    // Shift+Insert to paste" in an xterm), or the terminal's own keys when they are not known; on a Wayland
    // session, where the front program is never known, the keys of an app and of a terminal. `what`
    // follows "paste" (" the polished text").
    static QString pasteHint(std::optional<PasteChord> chord, const QString &what = {});
};

} // namespace quorvel
