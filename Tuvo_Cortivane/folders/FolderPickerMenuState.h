#pragma once

#include "folders/FolderPickerMenu.h"

#include <QtQml/qqml.h>

namespace quorvel {

// The core's picker state as a QML type, so a screen declares its menu's state in QML. The core links
// no QtQml, so the registration lives here; the parent-taking constructor uses the shared folder store.
struct FolderPickerMenuStateForeign
{
    Q_GADGET
    QML_FOREIGN(quorvel::FolderPickerMenu)
    QML_NAMED_ELEMENT(FolderPickerMenuState)
};

} // namespace quorvel
