#include "LaunchDemos.h"

#include "LinkSaveCoordinator.h"
#include "dictation/PolishCoordinator.h"

#include <QtCore/QStandardPaths>

namespace quorvel {

QString probeReportPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvel/snapshots/") + name;
}

void runPolishAndLinkSaveLaunchDemos(const QStringList &arguments)
{
    PolishCoordinator::shared().runDemo(arguments, probeReportPath(QStringLiteral("polish.txt")));
    LinkSaveCoordinator::shared().runLaunchProbe(arguments, probeReportPath(QStringLiteral("link-save.txt")));
}

} // namespace quorvel
