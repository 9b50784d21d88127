/*
 * Builds the practice hint around the key label, worded for holding the key or for pressing it
 * twice.
 */
#include "onboarding/FourWaysCopy.h"

namespace quorvel::FourWaysCopy {

QString dictationHint(const QString &keyLabel, bool holdToTalk)
{
    if (holdToTalk)
        return QStringLiteral("Hold ") + keyLabel + QStringLiteral(" and talk. Your words land here.");
    return QStringLiteral("Press ") + keyLabel + QStringLiteral(", talk, press again. Your words land here.");
}

} // namespace quorvel::FourWaysCopy
