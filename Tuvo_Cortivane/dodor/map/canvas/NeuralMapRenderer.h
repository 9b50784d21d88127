#pragma once

#include "GalaxyRenderInput.h"
#include "dodormap/DodorNetworkRenderInput.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quorvel {

class DodorMapCanvasEngine;

// One map frame: turns the screen's frame input into the network renderer's input, which the canvas draws
// over the shared engine.
struct NeuralMapRenderer
{
    DodorNetworkPalette palette;
    std::shared_ptr<DodorMapCanvasEngine> engine;
    GalaxyRenderInput input;

    // The projects of the area's members; "unfiled" for a member without a project.
    static QSet<QString> focusedProjectIds(const std::optional<ThemeArea> &area);
    // The network renderer's input, with the engine's emphasis as it is now.
    DodorNetworkRenderInput coreInput() const;
};

} // namespace quorvel
