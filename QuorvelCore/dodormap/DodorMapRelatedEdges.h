#pragma once

#include "dodormap/DodorMapGraph.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct DodorMapTuning;
struct ProjectBridge;
struct ProjectLink;
struct ThemeAreaBoard;

// The edges between projects: project-link cosines, shared theme areas and note-link bridges combined
// into one strength, thresholded, strongest first and pruned to a few per project.
QList<DodorMapEdge> relatedProjectEdges(const QSet<QString> &projectIds, const std::optional<ThemeAreaBoard> &areas,
                                        const QList<ProjectLink> &links,
                                        const std::optional<QList<ProjectBridge>> &bridges,
                                        const DodorMapTuning &tuning);

} // namespace quorvel
