#pragma once

#include "support/Json.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The board caches: boards are fetched again when next asked for once they are dropped here.
// (Only the cache and its invalidation live here so far.)
class BoardService
{
public:
    static BoardService &shared();

    // A project's cache key: the id's standard (upper-case) text, or "unfiled" for no project.
    static QString projectCacheKey(const std::optional<QUuid> &projectId);

    // Drops the home board, that project's board, the theme-area board and every area board.
    void invalidateProject(const std::optional<QUuid> &projectId);

    std::optional<Json> homeBoard;
    QHash<QString, Json> projectBoards;
    std::optional<Json> themeAreaBoard;
    QHash<QString, Json> areaBoards;
};

} // namespace quorvel
