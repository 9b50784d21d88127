/*
 * Decides from the launch arguments alone; user and preferences are ignored.
 */
#include "FirstRunWizard.h"

namespace quorvel {

bool FirstRunWizard::shouldShow(const BackendUser &, const Preferences &, const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--force-first-run"));
}

} // namespace quorvel
