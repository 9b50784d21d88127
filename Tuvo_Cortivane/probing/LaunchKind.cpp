#include "LaunchKind.h"

namespace quorvel {

bool isNormalLaunch(const QStringList &arguments)
{
    static const QStringList headlessPrefixes{QStringLiteral("--probe-"), QStringLiteral("--demo-"),
                                              QStringLiteral("--snapshot"), QStringLiteral("--spike-")};
    // Starts at 1 to skip the program path. Prefixes match longer switches too, so
    // "--snapshot-delay" makes the launch headless, while a bare "--probe" does not.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        for (const QString &prefix : headlessPrefixes) {
            if (arguments[i].startsWith(prefix))
                return false;
        }
    }
    return true;
}

} // namespace quorvel
