#include "boards/BoardService.h"

#include "support/UuidText.h"

namespace quorvel {

BoardService &BoardService::shared()
{
    static BoardService service;
    return service;
}

QString BoardService::projectCacheKey(const std::optional<QUuid> &projectId)
{
    return projectId ? upperText(*projectId) : QStringLiteral("unfiled");
}

void BoardService::invalidateProject(const std::optional<QUuid> &projectId)
{
    homeBoard.reset();
    projectBoards.remove(projectCacheKey(projectId));
    themeAreaBoard.reset();
    areaBoards.clear();
}

} // namespace quorvel
