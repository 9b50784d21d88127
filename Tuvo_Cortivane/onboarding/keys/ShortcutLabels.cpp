/*
 * Forwards the QML-facing label queries to the shared helpers, so neither parsing rule is repeated
 * here.
 */
#include "ShortcutLabels.h"

#include "ShortcutActions.h"
#include "onboarding/ShortcutLabel.h"

namespace quorvel {

QStringList ShortcutLabels::keyCaps(const QString &label)
{
    return ShortcutLabel::keyCaps(label);
}

bool ShortcutLabels::isCommand(const QString &label)
{
    return ShortcutActions::isSwitchText(label);
}

} // namespace quorvel
