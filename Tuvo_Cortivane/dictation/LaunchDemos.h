#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// The launch switches of polishing and link saving, run when the main window first shows:
// "--demo-polish <state>" and then "--probe-link-save <url>" or "--demo-link-save <state>".
void runPolishAndLinkSaveLaunchDemos(const QStringList &arguments);

// Where the probes write their reports: $XDG_DATA_HOME/Quorvel/snapshots/<name>.
QString probeReportPath(const QString &name);

} // namespace quorvel
