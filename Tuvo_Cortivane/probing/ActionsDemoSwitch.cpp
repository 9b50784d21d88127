#include "ActionsDemoSwitch.h"

#include "ProbeFrame.h"

#include <QtCore/QCoreApplication>

namespace quorvel::ActionsDemo {

namespace {

Hooks &installed()
{
    static Hooks hooks;
    return hooks;
}

} // namespace

std::optional<Mode> modeIn(const QStringList &arguments)
{
    const QString name = QStringLiteral("--demo-actions");
    if (!hasLaunchSwitch(arguments, name))
        return std::nullopt;
    const std::optional<QString> word = launchValue(arguments, name);
    if (word == QStringLiteral("toggle"))
        return Mode::toggle;
    if (word == QStringLiteral("race"))
        return Mode::race;
    if (word == QStringLiteral("add"))
        return Mode::add;
    return Mode::page;
}

const std::optional<Mode> &mode()
{
    static const std::optional<Mode> chosen = modeIn(QCoreApplication::arguments());
    return chosen;
}

void installHooks(Hooks hooks)
{
    installed() = std::move(hooks);
}

const Hooks &hooks()
{
    return installed();
}

} // namespace quorvel::ActionsDemo
