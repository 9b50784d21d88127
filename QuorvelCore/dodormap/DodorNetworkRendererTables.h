#pragma once

#include "dodormap/DodorNetworkRenderer.h"

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

namespace quorvel {

// What one draw computes once and every pass reads.
struct DodorNetworkRenderer::FrameTables
{
    double scale = 1;
    QPointF origin;  // view point of the world origin
    QRectF visible;  // the view grown by 80
    QHash<QString, QPointF> screen;
    QHash<QString, Color> colours;
    QHash<QString, double> radii; // drawn nodes only
    DodorNetworkFocus focus;
    // What an edge needs of each end, found with one lookup.
    QHash<QString, EdgeEnd> ends; // positioned and indexed nodes
};

} // namespace quorvel
