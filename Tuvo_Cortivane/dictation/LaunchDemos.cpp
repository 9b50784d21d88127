#include "LaunchDemos.h"

#include "UnbuiltFeatures.h"

namespace quorvel {

PolishCoordinator &PolishCoordinator::shared()
{
    static auto *coordinator = new PolishCoordinator;
    return *coordinator;
}

void PolishCoordinator::runDemo(const QStringList &arguments, PolishCoordinator &)
{
    if (arguments.contains(QStringLiteral("--demo-polish")))
        UnbuiltFeatures::report(QStringLiteral("The polish demonstration"));
}

LinkSaveCoordinator &LinkSaveCoordinator::shared()
{
    static auto *coordinator = new LinkSaveCoordinator;
    return *coordinator;
}

void LinkSaveCoordinator::runLaunchProbe(const QStringList &arguments, LinkSaveCoordinator &)
{
    if (arguments.contains(QStringLiteral("--demo-link-save")) || arguments.contains(QStringLiteral("--probe-link-save")))
        UnbuiltFeatures::report(QStringLiteral("The link-save demonstration"));
}

} // namespace quorvel
