#pragma once

#include "dodormap/DodorNetworkRenderer.h"

#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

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

// The project a node belongs to, for focus and edge looks; none for a note or task outside any project.
inline std::optional<QString> dodorNodeProjectKey(const DodorMapNode &node)
{
    switch (node.kind.kind) {
    case DodorMapNode::Kind::Case::project:
        return node.id;
    case DodorMapNode::Kind::Case::theme:
        return node.kind.parentId;
    case DodorMapNode::Kind::Case::document:
    case DodorMapNode::Kind::Case::task:
        return node.projectId;
    }
    return std::nullopt;
}

} // namespace quorvel
