#pragma once

#include "notes/MacNotePlayer.h"

#include <QtQml/qqml.h>

namespace quorvel {

// The core's note player as a QML type: views read it and call its operations; the page model makes it.
struct MacNotePlayerForeign
{
    Q_GADGET
    QML_FOREIGN(quorvel::MacNotePlayer)
    QML_NAMED_ELEMENT(MacNotePlayer)
    QML_UNCREATABLE("The note page model makes the player.")
};

} // namespace quorvel
