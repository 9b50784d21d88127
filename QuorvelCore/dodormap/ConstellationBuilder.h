#pragma once

#include "dodormap/Constellation.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// What expanding one record brings: its related records with their edges, how many candidates the
// budget kept out and how many of it the expansion used.
struct ConstellationExpansion
{
    QList<DodorMapNode> nodes;
    QList<DodorMapEdge> edges;
    qint64 withheld = 0;
    qint64 used = 0;
};

// Builds the rings of records around one centre from a context. Pure: equal inputs give equal results.
namespace ConstellationBuilder {

// None when the centre is neither in the graph nor among the cards. A depth below 2 builds one ring.
std::optional<Constellation> build(const QString &centerId, int depth, const ConstellationContext &context);

// A project: its folders, the projects bridged to it, its notes without folder and open tasks without
// note, then those notes' open tasks. Not capped.
ConstellationExpansion expandProject(const DodorMapNode &project, const ConstellationContext &context);
// A folder: its project, then its newest notes up to the budget, each followed by its open tasks.
ConstellationExpansion expandTheme(const DodorMapNode &theme, qint64 budget, const ConstellationContext &context);
// A note: its strongest linked notes up to the budget, its open tasks, then its folder.
ConstellationExpansion expandDocument(const DodorMapNode &document, qint64 budget,
                                      const ConstellationContext &context);
// A task: the record it belongs to. Not capped.
ConstellationExpansion expandTask(const DodorMapNode &task, const ConstellationContext &context);

// The board's notes of a folder (with `themeId`) or without folder of a project, newest first.
QList<DodorMapNode> boardDocuments(const std::optional<QString> &projectId, const std::optional<QString> &themeId,
                                   const ConstellationContext &context);
// The board's open tasks of no note when the board is that project's.
QList<DodorMapNode> looseTasks(const QString &projectId, const ConstellationContext &context);
// The board's open tasks of that note.
QList<DodorMapNode> documentTasks(const QString &entryId, const ConstellationContext &context);

std::optional<DodorMapNode> cardNode(const QString &id, const ConstellationContext &context);
// The card node, else a placeholder without label in no project: every id resolves.
DodorMapNode resolveNode(const QString &id, const ConstellationContext &context);
DodorMapNode taskNode(const BoardTask &task, const QString &parentId, const ConstellationContext &context);

} // namespace ConstellationBuilder

} // namespace quorvel
