#pragma once

#include "dictation/DictationInsertPlan.h"

#include <QtCore/QString>

namespace quorvel {

// What the user reads when a text could only be copied, in one place for every surface that says it:
// the HUD's headline and the short label after "Copied · " in a picked recent dictation's row.
struct FallbackReasonTexts
{
    QString headline;
    QString pickLabel;

    static FallbackReasonTexts of(DictationFallbackReason reason);
};

} // namespace quorvel
