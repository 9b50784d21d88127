/*
 * Scans the launch arguments for known switches and turns them into flags and at most one sidebar
 * route.
 */
#include "LaunchRoutes.h"

namespace quorvel {

LaunchRoutes LaunchRoutes::read(const QStringList &arguments)
{
    using Kind = SidebarRoute::Kind;
    LaunchRoutes result;
    const auto has = [&arguments](const char16_t *name) { return arguments.contains(QString::fromUtf16(name)); };
    result.openSettings = has(u"--open-settings");
    result.openDictionary = has(u"--open-dictionary");
    // When a project is asked for as well, the entry switch sets no route.
    if (has(u"--open-entry") && !has(u"--open-project"))
        result.route = SidebarRoute::fixed(Kind::chats);
    result.newProject = has(u"--new-project");
    const struct
    {
        const char16_t *name;
        Kind kind;
    } routeSwitches[] = {{u"--open-dashboard", Kind::dashboard},
                         {u"--open-dodor", Kind::dodorGraph},
                         {u"--open-media", Kind::media},
                         {u"--open-map", Kind::dodorGraph},
                         {u"--open-actions", Kind::actions}};
    // The table's order decides, not the order of the arguments: “--open-actions --open-media”
    // ends at actions, whose row comes later. A match here also replaces the chats route set
    // above.
    for (const auto &routeSwitch : routeSwitches) {
        if (has(routeSwitch.name))
            result.route = SidebarRoute::fixed(routeSwitch.kind);
    }
    return result;
}

std::optional<QString> LaunchRoutes::openProjectValue(const QStringList &arguments)
{
    const qsizetype index = arguments.indexOf(QStringLiteral("--open-project"));
    // A switch in last place has no value: with two arguments and index 1, 1 + 1 >= 2 gives
    // nothing.
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(index + 1);
}

} // namespace quorvel
