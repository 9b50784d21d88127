/*
 * Passes the launch arguments to the polish coordinator and then to the link-save coordinator,
 * with polish.txt and link-save.txt as their report files in the probe folder.
 */
#include "LaunchDemos.h"

#include "LinkSaveCoordinator.h"
#include "dictation/PolishCoordinator.h"

#include "ProbeFrame.h"

namespace quorvel {

QString probeReportPath(const QString &name)
{
    return probeReportFolder() + u'/' + name;
}

void runPolishAndLinkSaveLaunchDemos(const QStringList &arguments)
{
    PolishCoordinator::shared().runDemo(arguments, probeReportPath(QStringLiteral("polish.txt")));
    LinkSaveCoordinator::shared().runLaunchProbe(arguments, probeReportPath(QStringLiteral("link-save.txt")));
}

} // namespace quorvel
