#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel::ShortcutLabel {

// The caps to draw for a shortcut's display text ("Super+Shift+D" → "Super", "Shift", "D"): the modifiers
// always in the order Super, Ctrl, Alt, Shift, then the key. A text without a modifier ("—", "Right Super")
// stays one cap, unchanged.
QStringList keyCaps(const QString &label);

} // namespace quorvel::ShortcutLabel
