#pragma once

#include "dodormap/DodorNetworkGraphTables.h"
#include "dodormap/DodorNetworkRenderer.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <vector>

namespace quorvel {

// What one draw computes once and every pass reads, by the graph tables' slots (one per node id).
struct DodorNetworkRenderer::FrameTables
{
    double scale = 1;
    QPointF origin; // view point of the world origin
    QRectF visible; // the view grown by 80
    const DodorNetworkGraphTables *graph = nullptr;
    DodorNetworkFocus focus;
    int focusSlot = -1;

    struct SlotFrame
    {
        QPointF screen;
        Color colour;
        double emphasis = 1;
        double radius = 0;       // of the last drawn node of the id
        bool positioned = false; // has a layout position
        bool lit = false;
        bool drawn = false;
    };
    std::vector<SlotFrame> slots;

    // Edges need both ends positioned and held by the engine.
    bool isEnd(int slot) const
    {
        return slot >= 0 && slots[size_t(slot)].positioned && graph->slots[size_t(slot)].indexed;
    }
};

// A node's radius with its id's hash fraction already taken.
double dodorNetworkNodeRadius(const DodorMapNode &node, double scale, double hash);

} // namespace quorvel
