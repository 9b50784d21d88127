#pragma once

#include "boards/HomeBoard.h"
#include "boards/ProjectBoard.h"
#include "boards/ThemeAreaBoard.h"
#include "boards/UnfiledSuggestion.h"
#include "support/Json.h"

#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class SupabaseService;

// The boards the backend computes over the user's notes, each kept 60 s after it was fetched (on the
// gateway's clock), and the edits of themes, areas and note filing, after each of which every board is
// fetched again. UI thread only; project and area boards are parsed and decoded on a worker. Errors of the
// backend and of decoding reach the caller unchanged and leave the caches as they were. The caches are
// emptied when the signed-in user changes. A service built without a gateway keeps caches only; its backend
// calls throw.
class BoardService
{
public:
    template<typename Board>
    struct CachedBoard
    {
        Board board;
        QDateTime expiry;
    };

    // How a rename came out: refused for a duplicate name, or done.
    enum class ThemeRenameResult { ok, duplicate };
    static std::optional<ThemeRenameResult> parseThemeRenameResult(QStringView text);

    static constexpr std::chrono::seconds cacheTTL{60};

    BoardService() = default;
    explicit BoardService(SupabaseService &gateway);
    ~BoardService();
    BoardService(const BoardService &) = delete;
    BoardService &operator=(const BoardService &) = delete;

    // Over SupabaseService::shared(); defined in SharedServices.cpp.
    static BoardService &shared();

    // A project's cache key: the id's standard (upper-case) text, or "unfiled" for no project.
    static QString projectCacheKey(const std::optional<QUuid> &projectId);

    // Fresh cached boards come back without a request; `force` always asks the backend.
    QCoro::Task<HomeBoard> homeBoard(QUuid userId, bool force = false);
    // No project id: the board of the notes without a project.
    QCoro::Task<ProjectBoard> projectBoard(std::optional<QUuid> projectId, QUuid userId, bool force = false);
    QCoro::Task<ThemeAreaBoard> themeAreas(QUuid userId, bool force = false);
    QCoro::Task<ProjectBoard> areaBoard(QString areaId, QUuid userId, bool force = false);

    // Drops the home board, that project's board, the theme-area board and every area board.
    void invalidateProject(const std::optional<QUuid> &projectId);
    // Drops every cached board.
    void invalidateAll();

    // Edits. Ids are sent exactly as given; an absent emoji or theme is left out of the call. Each drops
    // every cached board once the backend has answered; a failure is thrown and leaves the caches.
    // A rename refused as a duplicate is an answer, not a failure.
    QCoro::Task<ThemeRenameResult> renameThemeArea(QString areaId, QString name, std::optional<QString> emoji);
    QCoro::Task<ThemeRenameResult> renameProjectTheme(QString themeId, QString name, std::optional<QString> emoji);
    // The backend's count, unchanged.
    QCoro::Task<qint64> mergeProjectThemes(QString sourceThemeId, QString targetThemeId);
    QCoro::Task<qint64> deleteProjectTheme(QString themeId);
    // Puts the note into the folder, or out of every folder when none ("move_entry_to_theme"; no folder
    // leaves out "p_theme_id"), then drops every board.
    QCoro::Task<> moveEntryToTheme(QString entryId, std::optional<QString> themeId);
    // Themes created (0 when the answer names none); no project: the notes without a project.
    QCoro::Task<qint64> generateProjectThemes(std::optional<QUuid> projectId);
    QCoro::Task<qint64> generateThemeAreas();

    // Asks "suggest-entry-project" for projects of unfiled notes (the filing sheet asks for 60). Failures
    // and undecodable answers are thrown unchanged; the caches are not touched.
    QCoro::Task<UnfiledSuggestionBatch> suggestEntryProjects(int limit);
    // Files the note into the project as the user's confirmed choice ("user_confirmed"; ids sent exactly
    // as given), then drops
    // every cached board. A failure is thrown and leaves the caches.
    QCoro::Task<> assignEntryProject(QString entryId, QString projectId);

    std::optional<CachedBoard<HomeBoard>> homeCache;
    QHash<QString, CachedBoard<ProjectBoard>> projectCache;
    std::optional<CachedBoard<ThemeAreaBoard>> areasCache;
    QHash<QString, CachedBoard<ProjectBoard>> areaBoardCache;

private:
    SupabaseService &gateway() const;
    const Clock &clock() const;
    QDateTime expiryFromNow() const;
    bool isFresh(const QDateTime &expiry) const;
    QCoro::Task<QByteArray> callProcedureBody(QString name, Json params);
    // A project or area board: fetched, decoded on a worker, then kept in `cache` under `key`.
    QCoro::Task<ProjectBoard> fetchBoardInto(QString procedure, Json params,
                                             QHash<QString, CachedBoard<ProjectBoard>> &cache, QString key);
    QCoro::Task<Json> callProcedure(QString name, Json params);
    QCoro::Task<ThemeRenameResult> rename(QString procedure, std::string_view idKey, QString id, QString name,
                                          std::optional<QString> emoji);

    QPointer<SupabaseService> m_gateway;
    JsonOptions m_decoder = BoardDecoding::makeDecoder();
    QMetaObject::Connection m_userChange;
    // Bumped when the signed-in user changes: a load that started before then does not fill the caches.
    quint64 m_userGeneration = 0;
    // Cleared when the service goes: a board decoded on a worker afterwards fills no cache.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvel
