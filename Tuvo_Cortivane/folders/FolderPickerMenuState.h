#pragma once

#include "folders/FolderPickerMenu.h"

#include <QtQml/qqml.h>

namespace quorvel {

// The core's picker state as a QML type, so a screen declares its menu's state in QML. The core links
// no QtQml, so the registration lives here (QML_FOREIGN); the parent-taking constructor uses the shared
// folder store. FolderPickerMenu.qml takes it as its `menu`: it loads the folders once when put on screen,
// lines titles up in a fixed tick column, sizes the menu to the widest entry up to 320 px and elides
// beyond; its prompts wrap at a fixed width.
struct FolderPickerMenuStateForeign
{
    Q_GADGET
    QML_FOREIGN(quorvel::FolderPickerMenu)
    QML_NAMED_ELEMENT(FolderPickerMenuState)
};

} // namespace quorvel
