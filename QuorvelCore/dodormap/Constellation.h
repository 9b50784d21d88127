#pragma once

#include "boards/EntryCard.h"
#include "boards/ProjectBoard.h"
#include "dodormap/DodorMapGraph.h"
#include "dodormap/EntryLinkIndex.h"
#include "support/CanvasTuning.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// Everything a constellation is built from.
struct ConstellationContext
{
    DodorMapGraph graph;
    EntryLinkIndex links;
    // The loaded board of the centre's project, when there is one.
    std::optional<ProjectBoard> board;
    QHash<QString, EntryCard> cards;
    QList<ProjectBridge> bridges;
    // A task scheduled before this is overdue.
    QDateTime now;
    ConstellationTuning tuning = ConstellationTuning::standard();
};

// The records around one centre, in rings: ring i + 1 is entry i of `rings`, in the order found.
struct Constellation
{
    QString centerId;
    QList<QStringList> rings;
    // The centre and every ring's records once each, by id (compareCanonical).
    QList<DodorMapNode> nodes;
    // In the order they were accepted.
    QList<DodorMapEdge> edges;
    // Candidates the ring budgets kept out; a record can count more than once.
    qint64 withheldCount = 0;
    QList<double> ringRadii;

    std::optional<DodorMapNode> node(const QString &id) const { return firstDodorMapNodeWithId(nodes, id); }

    friend bool operator==(const Constellation &, const Constellation &) = default;
};

size_t qHash(const Constellation &constellation, size_t seed = 0) noexcept;

} // namespace quorvel
