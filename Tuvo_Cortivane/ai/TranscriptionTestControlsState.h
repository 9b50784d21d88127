#pragma once

#include "ai/TranscriptionTestControls.h"

#include <QtQml/qqml.h>

namespace quorvel {

// The core's transcription-test state as a QML type; the parent-taking constructor uses the shared gateway.
struct TranscriptionTestControlsStateForeign
{
    Q_GADGET
    QML_FOREIGN(quorvel::TranscriptionTestControls)
    QML_NAMED_ELEMENT(TranscriptionTestControlsState)
};

} // namespace quorvel
