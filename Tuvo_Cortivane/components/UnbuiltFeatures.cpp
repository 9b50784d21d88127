/*
 * Turns a feature's name into one info line under the Placeholder logger.
 */
#include "UnbuiltFeatures.h"

#include "support/Logger.h"

namespace quorvel {

void UnbuiltFeatures::report(const QString &what)
{
    Logger(QStringLiteral("Placeholder")).info(u"🚧", what + QStringLiteral(" is not available yet"));
}

} // namespace quorvel
