#pragma once

#include "boards/HomeBoard.h"
#include "boards/ProjectBoard.h"
#include "dodormap/DocumentFilter.h"
#include "dodormap/DodorEntryLink.h"
#include "dodormap/DodorMapGraph.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace quorvel {

// The whole-dodor overview: every home project with its themes and notes at fixed places, and the
// similarity edges between those notes. A pure function of its inputs, the same on every run.
struct DodorMapNetwork
{
    DodorMapGraph graph;
    QHash<QString, QPointF> positions;
    QSet<QString> loadedProjectIDs;
    qint64 expectedRecordCount = 0;

    // `boards` are keyed by the project key each was loaded under; `now` anchors the filter's window.
    static DodorMapNetwork layout(const HomeBoard &home, const QHash<QString, ProjectBoard> &boards,
                                  const QList<DodorEntryLink> &links, const DocumentFilter &filter,
                                  const QDateTime &now);
    static const DodorMapNetwork &empty();

    qsizetype documentCount() const;
    qsizetype themeCount() const;
    qsizetype semanticEdgeCount() const;

    // The projects in two columns, children pulled in around them; the network itself is unchanged.
    QHash<QString, QPointF> compactPositions() const;

    // Stable fraction in [0, 1) for per-node angles and radii.
    static double phase(QStringView text);
    // The loaded boards that belong to home rows, each theme and note kept in the most recent one only.
    static QHash<QString, ProjectBoard> exclusiveBoards(const HomeBoard &home,
                                                        const QHash<QString, ProjectBoard> &boards);
    // Positions of the project, theme and document nodes, from the nodes alone.
    static QHash<QString, QPointF> placeNodes(const QList<DodorMapNode> &nodes);

    friend bool operator==(const DodorMapNetwork &a, const DodorMapNetwork &b);
};

size_t qHash(const DodorMapNetwork &network, size_t seed = 0) noexcept;

} // namespace quorvel
