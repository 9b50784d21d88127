#pragma once

#include "boards/ThemeAreaBoard.h"
#include "dodormap/DodorMapExploration.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorNetworkPalette.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quorvel {

class DodorMapCanvasEngine;

// Everything the map screen knows about one frame; made afresh for every frame.
struct GalaxyRenderInput
{
    DodorMapGraph graph;
    std::optional<Constellation> constellation;
    std::optional<QString> hoveredNodeId;
    std::optional<QString> selectedNodeId;
    QSet<QString> selectedDocumentIds;
    QString searchNeedle;
    bool isNarrowing = false;
    std::optional<ThemeArea> focusedArea;
    std::optional<QRectF> marquee;
    bool isDark = false;
    bool animateSignals = false;
    std::optional<QSet<QString>> searchMatchIDs;
    QList<QRectF> occludedRects;
    // Off while the map is empty or failed to load.
    bool showsCentre = true;
};

// A frame's palette, shared engine and input; frames are drawn through NeuralMapRenderer.
struct GalaxyRenderer
{
    DodorNetworkPalette palette;
    std::shared_ptr<DodorMapCanvasEngine> engine;
    GalaxyRenderInput input;
};

} // namespace quorvel
