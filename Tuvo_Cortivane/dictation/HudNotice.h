#pragma once

#include <QtCore/QString>

namespace quorvel::HudNotice {

// What a floating HUD says, as the desktop notification `identifier`, for when the HUD cannot be shown without
// taking the keyboard (FloatingPanel::mappingTakesKeyboard). A later notice of the same HUD replaces it. Without
// a notification service the words stay where the HUD's feature keeps them; the log names the HUD only.
void post(const QString &identifier, const QString &title, const QString &body);
void withdraw(const QString &identifier);

} // namespace quorvel::HudNotice
