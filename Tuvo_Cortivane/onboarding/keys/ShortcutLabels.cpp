#include "ShortcutLabels.h"

#include "onboarding/ShortcutLabel.h"

namespace quorvel {

QStringList ShortcutLabels::keyCaps(const QString &label)
{
    return ShortcutLabel::keyCaps(label);
}

} // namespace quorvel
