/*
 * Loads boards through backend procedures, keeps the decoded results in four caches, and empties
 * those caches after edits. A load looks in its cache first; on a miss, or when forced, it notes
 * the user generation and the alive flag, waits for the reply, has a worker decode it, and stores
 * the board if the service still exists and the user is unchanged. Edits decode the backend's
 * answer before calling invalidateAll, so an exception on the way leaves the caches alone. Code
 * after a wait must test the alive flag before it touches a member.
 */
#include "boards/BoardService.h"

#include "backend/BackendError.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/OffThread.h"
#include "support/UuidText.h"

#include <stdexcept>

namespace quorvel {

namespace {

// A board of a hundred notes, or the home board and areas listing every project and folder, take frames to
// parse and decode: a worker reads the reply's bytes, and the error it throws reaches the caller unchanged.
template<typename Board>
QCoro::Task<Board> decodeOffThread(QByteArray body, JsonOptions decoder)
{
    // Named: GCC destroys a capturing lambda inside a co_await expression twice.
    QCoro::Task<Board> decoding =
        runOffThread([body = std::move(body), decoder] { return Board::fromJson(parseJson(body), decoder); });
    // The closure owns the bytes and a copy of the options, so the worker needs nothing from the
    // service, which may be destroyed while it runs.
    co_return co_await std::move(decoding);
}

} // namespace

BoardService::BoardService(SupabaseService &gateway)
    : m_gateway(&gateway)
{
    // The caches are not keyed by user: another account (or none) must not be shown the last one's boards.
    m_userChange = QObject::connect(&gateway, &SupabaseService::currentUserIdChanged, [this](std::optional<QUuid>) {
        // Emptying alone would not do: a load still waiting would store the previous user's board
        // afterwards. The new number makes its comparison fail.
        ++m_userGeneration;
        invalidateAll();
    });
}

// Waiting loads hold their own share of the flag, so they can still read it after the service and
// its members are gone.
BoardService::~BoardService()
{
    *m_alive = false;
    // The connection was made without a receiver object, so Qt would not end it with this service,
    // and a later signal would run the lambda on a dead `this`.
    QObject::disconnect(m_userChange);
}

// The match is exact and case-sensitive: "OK" gives nothing, just as an unknown word does.
std::optional<BoardService::ThemeRenameResult> BoardService::parseThemeRenameResult(QStringView text)
{
    if (text == u"ok")
        return ThemeRenameResult::ok;
    if (text == u"duplicate")
        return ThemeRenameResult::duplicate;
    return std::nullopt;
}

// The word for no project is not the text of a UUID, so it can't collide with a project's key in
// the same hash.
QString BoardService::projectCacheKey(const std::optional<QUuid> &projectId)
{
    return projectId ? upperText(*projectId) : QStringLiteral("unfiled");
}

// Boards of other projects stay cached. The area boards are keyed by area id, which doesn't tell
// whose notes they hold, so they all go.
void BoardService::invalidateProject(const std::optional<QUuid> &projectId)
{
    homeCache.reset();
    projectCache.remove(projectCacheKey(projectId));
    areasCache.reset();
    areaBoardCache.clear();
}

void BoardService::invalidateAll()
{
    homeCache.reset();
    projectCache.clear();
    areasCache.reset();
    areaBoardCache.clear();
}

// The pointer is a QPointer, so it is null for a service built without a gateway and also once the
// gateway has been destroyed. The callers are coroutines, so the exception reaches whoever awaits
// them.
SupabaseService &BoardService::gateway() const
{
    if (!m_gateway)
        throw std::logic_error("this board service has no backend gateway");
    return *m_gateway;
}

// The fallback lets expiry checks on the caches work without a gateway.
const Clock &BoardService::clock() const
{
    return m_gateway ? m_gateway->clock() : Clock::system();
}

// Called after decoding, so the lifetime counts from when the board is stored, not from when it
// was requested.
QDateTime BoardService::expiryFromNow() const
{
    return clock().now().addSecs(cacheTTL.count());
}

// The bound is exclusive: a board stored at 12:00:00 expires at 12:01:00, is fresh at 12:00:59 and
// stale at 12:01:00 sharp.
bool BoardService::isFresh(const QDateTime &expiry) const
{
    return clock().now() < expiry;
}

// Returns the bytes unparsed so that board loads can leave the parsing to a worker. The arguments
// are taken by value because the coroutine may outlast the caller's own.
QCoro::Task<QByteArray> BoardService::callProcedureBody(QString name, Json params)
{
    SupabaseService &service = gateway();
    const PostgrestQuery call = service.client().rpc(name, std::move(params));
    const BackendResponse response = co_await call.execute();
    co_return response.body;
}

// Parses on the calling thread, which suits the short answers of the edits that use it.
QCoro::Task<Json> BoardService::callProcedure(QString name, Json params)
{
    co_return parseJson(co_await callProcedureBody(std::move(name), std::move(params)));
}

// `cache` refers to a member of this service, so it must not be touched after a wait until the
// alive flag has been read. The caller gets the board even when it is not stored.
QCoro::Task<ProjectBoard> BoardService::fetchBoardInto(QString procedure, Json params,
                                                       QHash<QString, CachedBoard<ProjectBoard>> &cache, QString key)
{
    const quint64 generation = m_userGeneration;
    // Taken before the first wait: the reply and its decoding end whether or not the service is still there,
    // and a gone one has no caches to fill.
    const std::shared_ptr<const bool> alive = m_alive;
    // Copied before the wait, since the member may be gone when the reply arrives.
    const JsonOptions decoder = m_decoder;
    const QByteArray reply = co_await callProcedureBody(std::move(procedure), std::move(params));
    ProjectBoard board = co_await decodeOffThread<ProjectBoard>(reply, decoder);
    if (!*alive)
        co_return board;
    // Must come after the alive check, because the generation is itself a member. A mismatch means
    // the user changed during the load.
    if (generation == m_userGeneration)
        cache.insert(key, CachedBoard<ProjectBoard>{board, expiryFromNow()});
    co_return board;
}

QCoro::Task<HomeBoard> BoardService::homeBoard(QUuid userId, bool force)
{
    // A copy: QCoro moves a co_returned non-const lvalue, which would empty the cached board.
    if (!force && homeCache && isFresh(homeCache->expiry))
        co_return HomeBoard(homeCache->board);
    const quint64 generation = m_userGeneration;
    // Taken before the first wait: a service gone by the decoding's end has no cache to fill.
    const std::shared_ptr<const bool> alive = m_alive;
    const JsonOptions decoder = m_decoder;
    const QByteArray reply = co_await callProcedureBody(QStringLiteral("fetch_home_board"),
                                                        JsonWriter().set("p_user_id", userId).take());
    HomeBoard board = co_await decodeOffThread<HomeBoard>(reply, decoder);
    // The order of the two tests matters: with the flag cleared, the generation is not read.
    if (*alive && generation == m_userGeneration)
        homeCache = CachedBoard<HomeBoard>{board, expiryFromNow()};
    co_return board;
}

QCoro::Task<ProjectBoard> BoardService::projectBoard(std::optional<QUuid> projectId, QUuid userId, bool force)
{
    const QString key = projectCacheKey(projectId);
    if (!force) {
        const auto cached = projectCache.constFind(key);
        // The const iterator yields a const board, so the return copies it and the cached one
        // stays whole. No wait lies between lookup and use, so the iterator can't be invalidated.
        if (cached != projectCache.cend() && isFresh(cached->expiry))
            co_return cached->board;
    }
    JsonWriter params;
    // Without a project the id is left out of the parameters, while the cache still files the
    // board under "unfiled".
    params.setOptional("p_project_id", projectId).set("p_user_id", userId);
    co_return co_await fetchBoardInto(QStringLiteral("fetch_project_board"), params.take(), projectCache, key);
}

// Repeats the steps of homeBoard, as fetchBoardInto fills a hash of project boards and this cache
// holds a single board of another type.
QCoro::Task<ThemeAreaBoard> BoardService::themeAreas(QUuid userId, bool force)
{
    if (!force && areasCache && isFresh(areasCache->expiry))
        co_return ThemeAreaBoard(areasCache->board);
    const quint64 generation = m_userGeneration;
    const std::shared_ptr<const bool> alive = m_alive;
    const JsonOptions decoder = m_decoder;
    const QByteArray reply = co_await callProcedureBody(QStringLiteral("fetch_theme_areas"),
                                                        JsonWriter().set("p_user_id", userId).take());
    ThemeAreaBoard board = co_await decodeOffThread<ThemeAreaBoard>(reply, decoder);
    if (*alive && generation == m_userGeneration)
        areasCache = CachedBoard<ThemeAreaBoard>{board, expiryFromNow()};
    co_return board;
}

// An area's board has the same type as a project's but its own cache. The id is the key exactly as
// given, so two spellings of it are two entries.
QCoro::Task<ProjectBoard> BoardService::areaBoard(QString areaId, QUuid userId, bool force)
{
    if (!force) {
        const auto cached = areaBoardCache.constFind(areaId);
        if (cached != areaBoardCache.cend() && isFresh(cached->expiry))
            co_return cached->board;
    }
    JsonWriter params;
    params.set("p_area_id", areaId).set("p_user_id", userId);
    co_return co_await fetchBoardInto(QStringLiteral("fetch_area_board"), params.take(), areaBoardCache, areaId);
}

// `idKey` is a view and is used before the first wait; both callers pass literals, which outlive
// the call.
QCoro::Task<BoardService::ThemeRenameResult> BoardService::rename(QString procedure, std::string_view idKey, QString id,
                                                                  QString name, std::optional<QString> emoji)
{
    JsonWriter params;
    params.set(idKey, id).set("p_name", name).setOptional("p_emoji", emoji);
    const Json reply = co_await callProcedure(procedure, params.take());
    // An answer that is not a string throws here, before the caches are emptied.
    const QString answer = decodeJsonValue<QString>(reply);
    // Emptied before the answer is looked at: a refused rename empties them too.
    invalidateAll();
    // Any answer but the exact text "duplicate" counts as ok.
    co_return answer == u"duplicate" ? ThemeRenameResult::duplicate : ThemeRenameResult::ok;
}

QCoro::Task<BoardService::ThemeRenameResult> BoardService::renameThemeArea(QString areaId, QString name,
                                                                           std::optional<QString> emoji)
{
    co_return co_await rename(QStringLiteral("rename_theme_area"), "p_area_id", areaId, name, emoji);
}

QCoro::Task<BoardService::ThemeRenameResult> BoardService::renameProjectTheme(QString themeId, QString name,
                                                                              std::optional<QString> emoji)
{
    co_return co_await rename(QStringLiteral("rename_project_theme"), "p_theme_id", themeId, name, emoji);
}

QCoro::Task<qint64> BoardService::mergeProjectThemes(QString sourceThemeId, QString targetThemeId)
{
    JsonWriter params;
    params.set("p_source_theme_id", sourceThemeId).set("p_target_theme_id", targetThemeId);
    const qint64 count = decodeJsonValue<qint64>(co_await callProcedure(QStringLiteral("merge_project_themes"), params.take()));
    invalidateAll();
    co_return count;
}

QCoro::Task<qint64> BoardService::deleteProjectTheme(QString themeId)
{
    const qint64 count = decodeJsonValue<qint64>(
        co_await callProcedure(QStringLiteral("delete_project_theme"), JsonWriter().set("p_theme_id", themeId).take()));
    invalidateAll();
    co_return count;
}

QCoro::Task<> BoardService::moveEntryToTheme(QString entryId, std::optional<QString> themeId)
{
    JsonWriter params;
    // No folder: the key is left out, which the procedure reads as "out of every folder".
    params.set("p_entry_id", entryId).setOptional("p_theme_id", themeId);
    // False: the procedure moved nothing (the note is gone or not the user's), which is no success.
    if (!decodeJsonValue<bool>(co_await callProcedure(QStringLiteral("move_entry_to_theme"), params.take())))
        throw BackendError(BackendErrorKind::noRowChanged,
                           QStringLiteral("This note no longer exists or you can't change it."));
    // Reached only when the procedure answered true; the throw above skips it, so a refused move
    // keeps the cached boards.
    invalidateAll();
}

namespace {

// The count under `key` of a regeneration answer; 0 when it names none. "skipped" is read, not used.
qint64 createdCount(const Json &answer, std::string_view key)
{
    const JsonReader reader(answer);
    (void)reader.optional<QString>("skipped");
    return reader.valueOr<qint64>(key, 0);
}

} // namespace

// Without a project the request body names none.
QCoro::Task<qint64> BoardService::generateProjectThemes(std::optional<QUuid> projectId)
{
    SupabaseService &service = gateway();
    JsonWriter body;
    if (projectId)
        body.set("project_id", upperText(*projectId));
    const Json answer = co_await service.invokeFunctionJson(QStringLiteral("generate-project-themes"), body.take());
    const qint64 created = createdCount(answer, "themes_created");
    invalidateAll();
    co_return created;
}

QCoro::Task<qint64> BoardService::generateThemeAreas()
{
    SupabaseService &service = gateway();
    const Json answer =
        co_await service.invokeFunctionJson(QStringLiteral("generate-theme-areas"), JsonWriter().set("refresh", true).take());
    const qint64 created = createdCount(answer, "areas_created");
    invalidateAll();
    co_return created;
}

// The limit is passed on without a range check, and the reply is decoded on the calling thread.
QCoro::Task<UnfiledSuggestionBatch> BoardService::suggestEntryProjects(int limit)
{
    SupabaseService &service = gateway();
    const Json reply =
        co_await service.invokeFunctionJson(QStringLiteral("suggest-entry-project"), JsonWriter().set("limit", limit).take());
    co_return UnfiledSuggestionBatch::fromJson(reply);
}

QCoro::Task<> BoardService::assignEntryProject(QString entryId, QString projectId)
{
    SupabaseService &service = gateway();
    JsonWriter patch;
    // Both columns travel in one patch, so the project and the record of who chose it change
    // together.
    patch.set("project_id", projectId).set("project_assignment_source", QStringLiteral("user_confirmed"));
    PostgrestQuery query = service.client().from(QStringLiteral("journal_entries"));
    // The id filter confines the patch to this one entry; an update without it would not be
    // limited to a row.
    query.update(patch.take()).eq(QStringLiteral("id"), entryId).select(QStringLiteral("id"));
    co_await query.executeChangingRows();
    invalidateAll();
}

} // namespace quorvel
