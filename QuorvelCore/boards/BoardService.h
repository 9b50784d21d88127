#pragma once

#include "boards/UnfiledSuggestion.h"
#include "support/Json.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// The board caches, and the filing of notes that have no project: boards are fetched again when next
// asked for once they are dropped here. A service built without a gateway keeps caches only; its backend
// calls throw.
class BoardService
{
public:
    BoardService() = default;
    explicit BoardService(SupabaseService &gateway);

    // Over SupabaseService::shared(); defined in SharedServices.cpp.
    static BoardService &shared();

    // A project's cache key: the id's standard (upper-case) text, or "unfiled" for no project.
    static QString projectCacheKey(const std::optional<QUuid> &projectId);

    // Drops the home board, that project's board, the theme-area board and every area board.
    void invalidateProject(const std::optional<QUuid> &projectId);
    // Drops every cached board.
    void invalidateAll();

    // Asks "suggest-entry-project" for projects of unfiled notes (the filing sheet asks for 60). Failures
    // and undecodable answers are thrown unchanged; the caches are not touched.
    QCoro::Task<UnfiledSuggestionBatch> suggestEntryProjects(int limit);
    // Files the note into the project as the user's confirmed choice (ids sent exactly as given), then drops
    // every cached board. A failure is thrown and leaves the caches.
    QCoro::Task<> assignEntryProject(QString entryId, QString projectId);
    // Puts the note into the folder, or out of every folder when none ("move_entry_to_theme"; ids sent
    // exactly as given), then drops every cached board. A failure or an answer that is not a boolean is
    // thrown and leaves the caches.
    QCoro::Task<> moveEntryToTheme(QString entryId, std::optional<QString> themeId);

    std::optional<Json> homeBoard;
    QHash<QString, Json> projectBoards;
    std::optional<Json> themeAreaBoard;
    QHash<QString, Json> areaBoards;

private:
    SupabaseService &gateway() const;

    QPointer<SupabaseService> m_gateway;
};

} // namespace quorvel
