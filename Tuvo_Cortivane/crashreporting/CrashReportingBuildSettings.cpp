/*
 * Gathers the compile-time endpoint and environment, the application version and the default crash
 * folder; both macros must expand to string literals.
 */
#include "CrashReporting.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

CrashReportingSettings CrashReportingSettings::fromBuild()
{
    return {QStringLiteral(TUVO_CRASH_ENDPOINT), QStringLiteral(TUVO_CRASH_ENVIRONMENT),
            QCoreApplication::applicationVersion(), defaultCrashesFolder()};
}

} // namespace quorvel
