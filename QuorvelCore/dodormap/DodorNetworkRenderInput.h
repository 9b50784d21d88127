#pragma once

#include "dodormap/DodorMapGraph.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One frame's input of the network renderer. `graph` must be the graph last given to the engine.
struct DodorNetworkRenderInput
{
    DodorMapGraph graph;
    std::optional<QString> hoveredNodeId;
    std::optional<QString> selectedNodeId;
    std::optional<QSet<QString>> searchMatchIDs; // none: no search; empty: a search that matched nothing
    QList<QRectF> occludedRects;                 // view rectangles of panels; labels avoid them
    QSet<QString> selectedDocumentIds;
    QSet<QString> focusedProjectIDs;
    std::optional<QRectF> marquee;
    bool isDark = false;
    bool animateSignals = false;
    bool compact = false;
    // Off while the map has nothing to show or failed to load: the state's text sits where "You" would be.
    bool showsCentre = true;
    double emphasisBlend = 1;
};

} // namespace quorvel
