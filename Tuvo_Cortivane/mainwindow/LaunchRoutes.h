#pragma once

#include "SidebarRoute.h"

#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// What the launch switches ask of the main window in one pass, later switches winning the route.
struct LaunchRoutes
{
    bool openSettings = false;
    bool openDictionary = false;
    bool newProject = false;
    std::optional<SidebarRoute> route;

    static LaunchRoutes read(const QStringList &arguments);
    // The element after the first "--open-project"; nothing without one.
    static std::optional<QString> openProjectValue(const QStringList &arguments);
};

} // namespace quorvel
