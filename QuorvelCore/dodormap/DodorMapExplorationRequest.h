#pragma once

#include "boards/EntryCard.h"
#include "boards/ProjectBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorMapExploration.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/EntryLinkIndex.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Everything one exploration is built from, as copies (implicitly shared, so taking them is cheap), so the
// build can run on another thread while the model moves on.
struct DodorMapExplorationRequest
{
    QString centerId;
    DodorMapGraph network;
    // The graph's nodes the network lacks; joined to the network's where the build runs, since the join
    // copies thousands of nodes.
    QList<DodorMapNode> graphOnlyNodes;
    EntryLinkIndex links;
    std::optional<ProjectBoard> board;
    QHash<QString, EntryCard> cards;
    QList<ProjectBridge> bridges;
    QDateTime now;
    DocumentFilter filter;
    qsizetype page = 0;
    bool includeOtherProjects = false;
    qsizetype pageCapacity = 10;

    ConstellationContext context() const;
    std::optional<DodorMapExploration> build() const;
};

} // namespace quorvel
