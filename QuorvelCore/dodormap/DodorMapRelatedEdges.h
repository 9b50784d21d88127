#pragma once

#include "boards/ThemeAreaBoard.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/DodorMapInputs.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/CanvasTuning.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The edges between projects: project-link cosines, shared theme areas and note-link bridges combined
// into one strength, thresholded, strongest first and pruned to a few per project.
QList<DodorMapEdge> relatedProjectEdges(const QSet<QString> &projectIds, const std::optional<ThemeAreaBoard> &areas,
                                        const QList<ProjectLink> &links,
                                        const std::optional<QList<ProjectBridge>> &bridges,
                                        const DodorMapTuning &tuning);

// The related edges made again only when what they are made of changed: a new focus or search rebuilds
// the graph around the same projects, links and areas, and at thousands of links making them costs more
// than the rest of that rebuild.
class DodorMapRelatedEdgesMemo
{
public:
    const QList<DodorMapEdge> &edges(const QSet<QString> &projectIds, const std::optional<ThemeAreaBoard> &areas,
                                     const QList<ProjectLink> &links,
                                     const std::optional<QList<ProjectBridge>> &bridges, const DodorMapTuning &tuning);

private:
    struct Inputs
    {
        QSet<QString> projectIds;
        std::optional<ThemeAreaBoard> areas;
        QList<ProjectLink> links;
        std::optional<QList<ProjectBridge>> bridges;
        DodorMapTuning tuning;
        friend bool operator==(const Inputs &, const Inputs &) = default;
    };

    std::optional<Inputs> m_inputs;
    QList<DodorMapEdge> m_edges;
};

} // namespace quorvel
