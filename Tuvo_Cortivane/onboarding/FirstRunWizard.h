#pragma once

#include <QtCore/QStringList>

namespace quorvel {

class Preferences;
struct BackendUser;

// The first-run wizard. So far only its decision: the wizard itself comes with its own issue, so it shows
// only when a launch forces it ("--force-first-run").
struct FirstRunWizard
{
    static bool shouldShow(const BackendUser &user, const Preferences &defaults, const QStringList &arguments);
};

} // namespace quorvel
