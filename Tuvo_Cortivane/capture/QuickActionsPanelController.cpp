/*
 * Stores one process-wide key-focus flag through a static setter and reads it back.
 */
#include "QuickActionsPanelController.h"

namespace quorvel {

namespace {
bool keyFocus = false;
}

void QuickActionsPanelController::setIslandKeyFocus(bool focus)
{
    keyFocus = focus;
}

bool QuickActionsPanelController::islandKeyFocus()
{
    return keyFocus;
}

} // namespace quorvel
