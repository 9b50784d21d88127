/*
 * Collects what an AI request should know about a user: recent journal entries, semantically
 * similar entries and document chunks, the remembered profile, task statistics and projects.
 * buildContext raises the building flag around assemble, which fetches the parts one after
 * another, and buildContextText turns the result into text. Recent entries and statistics are
 * essential, so their failure ends the build, while search, memory and projects fall back to empty
 * or default values. The update methods are separate writes to the stored memory and statistics,
 * and they pass their errors on to the caller.
 */
#include "semantic/AIContextBuilder.h"

#include "gateway/SupabaseService.h"
#include "notes/JournalEntryPartial.h"
#include "semantic/AIMemoryCache.h"
#include "semantic/EmbeddingService.h"
#include "tasks/JournalTaskDB.h"

#include "backend/BackendError.h"
#include "backend/PostgrestQuery.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/JsonDecodingError.h"
#include "support/OffThread.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

#include <QtCore/QThread>

#include <exception>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The rows are decoded as JournalEntryPartial, so this list and that type's decoding have to
// change together.
const QString contextRecentColumns = u"id, raw_content, title, ai_summary, extracted_insights, timestamp, tags, mood"_s;

// Rethrows the held error just to learn its type for the log. Handlers are tried from top to
// bottom, so a type must stand above any base class it has in this list, or the base's name would
// be reported.
QString contextErrorTypeName(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const JsonDecodingError &) {
        return u"JsonDecodingError"_s;
    } catch (const BackendError &) {
        return u"BackendError"_s;
    } catch (const QuorvelError &) {
        return u"QuorvelError"_s;
    } catch (...) {
    }
    return u"std::exception"_s;
}

Json contextRows(const BackendResponse &response)
{
    Json rows = response.json();
    // An answer that is valid JSON but not a list, such as an error object, becomes a decoding
    // error here instead of being iterated as if its members were rows.
    if (!rows.is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {}, u"expected an array"_s);
    return rows;
}

// All or nothing: one row that cannot be decoded fails the whole list, and the caller decides
// whether that ends the build or leads to a fallback.
template<typename Row>
QList<Row> contextDecodedRows(const BackendResponse &response)
{
    QList<Row> decoded;
    const Json rows = contextRows(response);
    qsizetype index = 0;
    for (const Json &row : rows) {
        try {
            decoded.append(Row::fromJson(row));
        } catch (const JsonDecodingError &error) {
            // Puts the row's position in front of the error's path. If the third row is bad, the
            // index is 2, because it rises only after a row has been decoded.
            throw error.prefixed(JsonDecodingError::indexComponent(index));
        }
        ++index;
    }
    return decoded;
}

} // namespace

AIContextBuilder::AIContextBuilder(SupabaseService &supabase, EmbeddingService &embeddings, Clock &clock,
                                   Calendar calendar, UuidSource *uuids, QObject *parent)
    : QObject(parent)
    , m_supabase(supabase)
    , m_embeddings(embeddings)
    , m_clock(clock)
    , m_calendar(std::move(calendar))
    , m_uuids(uuids ? *uuids : UuidSource::system())
{
}

AIContextBuilder::~AIContextBuilder() = default;

AIContextBuilder &AIContextBuilder::shared()
{
    // Created on first use, which C++ guarantees happens once even with several threads calling.
    // The object is never deleted, so it stays usable while other statics are being destroyed at
    // exit.
    static AIContextBuilder *const instance = [] {
        SupabaseService &supabase = SupabaseService::shared();
        return new AIContextBuilder(supabase, EmbeddingService::shared(), supabase.clock());
    }();
    return *instance;
}

QString AIContextBuilder::localeId() const
{
    // An empty locale in the calendar means the current one, looked up at each call, so a change
    // of the system setting is followed.
    return m_calendar.localeId.isEmpty() ? DateCoding::CldrDateFormat::currentLocaleId() : m_calendar.localeId;
}

void AIContextBuilder::setBuilding(bool value)
{
    // Off the object's own thread the call is posted to it, so the flag is written and the signal
    // sent on that thread alone. The flag may therefore still have its old value when this
    // returns.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, value] { setBuilding(value); }, Qt::QueuedConnection);
        return;
    }
    m_isBuilding = value;
    Q_EMIT isBuildingChanged();
}

// The strings are taken by value because the coroutine outlives the call expression; a reference
// to a caller's temporary would dangle after the first suspension.
QCoro::Task<AIContext> AIContextBuilder::buildContext(QString userId, QString query, int recentDays, int matchLimit,
                                                      bool skipSemanticSearch)
{
    m_log.info(u"🔨", u"Building AI context for user: "_s + Logger::content(userId));
    m_log.info({}, u"   Recent days: "_s + QString::number(recentDays) + u", Skip semantic search: "_s
                       + (skipSemanticSearch ? u"true"_s : u"false"_s));
    setBuilding(true);
    try {
        AIContext context = co_await assemble(userId, query, recentDays, matchLimit, skipSemanticSearch);
        setBuilding(false);
        co_return context;
    } catch (...) {
        // The flag has to fall on this path too, or a failed build would look as if it were still
        // running. The error itself goes on to the caller unchanged.
        setBuilding(false);
        throw;
    }
}

QCoro::Task<AIContext> AIContextBuilder::assemble(QString userId, QString query, int recentDays, int matchLimit,
                                                  bool skipSemanticSearch)
{
    AIContext context;
    // Not wrapped in a try: without the recent entries there is no context, and the later requests
    // are not made.
    context.recentEntries = co_await fetchRecentEntries(userId, recentDays);
    m_log.info(u"✅", u"Loaded "_s + QString::number(context.recentEntries.size()) + u" recent entries"_s);

    if (skipSemanticSearch) {
        m_log.info(u"⚡", u"Skipping semantic search for speed"_s);
    } else {
        // Search adds to the context but is not required for it, so its failure stays in this
        // block and the build goes on with the other parts.
        try {
            CombinedSearchResult found = co_await m_embeddings.combinedSearch(query, matchLimit, 0.3f);
            context.similarEntries = std::move(found.entries);
            context.relevantDocuments = std::move(found.documentChunks);
            m_log.info(u"✅", u"Found "_s + QString::number(context.similarEntries.size()) + u" similar entries and "_s
                                 + QString::number(context.relevantDocuments.size()) + u" document chunks"_s);
        } catch (...) {
            // Both results are emptied together, so the context never holds one half of a search
            // that failed.
            context.similarEntries.clear();
            context.relevantDocuments.clear();
            m_log.warning(u"⚠️", u"Semantic search failed: "_s + failureDescription(std::current_exception()));
        }
    }

    context.memoryCache = co_await loadMemoryCache(userId);
    m_log.info(u"✅", u"Loaded memory cache"_s);
    // Unlike the memory cache before it and the projects after it, this step has no fallback. An
    // error here discards everything gathered so far.
    context.currentStats = co_await calculateCurrentStats(userId);
    m_log.info(u"✅", u"Calculated current stats"_s);
    context.projects = co_await fetchProjects(userId);
    m_log.info(u"✅", u"Loaded "_s + QString::number(context.projects.size()) + u" projects for matching"_s);
    m_log.info(u"✅", u"AI context built successfully"_s);
    co_return context;
}

QCoro::Task<QString> AIContextBuilder::buildContextText(QString userId, QString query, int recentDays, int matchLimit,
                                                        bool skipSemanticSearch)
{
    const AIContext context = co_await buildContext(userId, query, recentDays, matchLimit, skipSemanticSearch);
    co_return formatContext(context);
}

QCoro::Task<QList<JournalEntry>> AIContextBuilder::fetchRecentEntries(QString userId, int recentDays)
{
    m_log.info(u"📥", u"Fetching recent entries for context (last "_s + QString::number(recentDays) + u" days)..."_s);
    const QDateTime now = m_clock.now();
    // Counts calendar days in the user's zone, not blocks of 24 hours. With recentDays 7 at 15:00
    // on the 10th, the cutoff is 15:00 local time on the 3rd, even if the clocks changed in
    // between. The value is widened before the minus sign, so the smallest int cannot overflow.
    const QDateTime moved = now.toTimeZone(DateCoding::zoneNamed(m_calendar.zoneId)).addDays(-qint64(recentDays));
    // If the shift gives no valid time, the cutoff is the present moment, which leaves only
    // entries stamped from now on.
    const QString cutoff = DateCoding::formatInternetDateTime(moved.isValid() ? moved : now);
    try {
        PostgrestQuery query = m_supabase.client().from(u"journal_entries"_s);
        query.select(contextRecentColumns)
            .eq(u"user_id"_s, userId)
            .gte(u"timestamp"_s, cutoff)
            .order(u"timestamp"_s, OrderOptions{.ascending = false, .nullsFirst = false});
        BackendResponse response = co_await query.executeAllPages();
        const Clock &clock = m_clock;
        // Decoding many entries is moved off this thread. The lambda owns the response and does
        // not capture this, but it refers to the clock, which has to live until the decoding is
        // finished.
        QCoro::Task<QList<JournalEntry>> decoding = runOffThread([response = std::move(response), &clock] {
            QList<JournalEntry> entries;
            for (const JournalEntryPartial &row : contextDecodedRows<JournalEntryPartial>(response))
                entries.append(row.toJournalEntry(clock));
            return entries;
        });
        QList<JournalEntry> notes = co_await std::move(decoding);
        m_log.info(u"✅", u"Fetched "_s + QString::number(notes.size()) + u" recent entries for context"_s);
        co_return notes;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        m_log.error(u"❌", u"Failed to fetch recent entries: "_s + failureDescription(error));
        m_log.error({}, u"   Error type: "_s + contextErrorTypeName(error));
        // Throws the error once more only to log details for decoding failures. The empty handler
        // at the end absorbs every other type, so this inspection cannot replace the original
        // error.
        try {
            std::rethrow_exception(error);
        } catch (const JsonDecodingError &decoding) {
            const QString where = u"   Context: "_s + decoding.sentence();
            switch (decoding.kind()) {
            case JsonDecodingErrorKind::typeMismatch:
                m_log.error({}, u"   Type mismatch: "_s + decoding.description());
                m_log.error({}, where);
                break;
            case JsonDecodingErrorKind::valueNotFound:
                m_log.error({}, u"   Value not found: "_s + decoding.pathText());
                m_log.error({}, where);
                break;
            case JsonDecodingErrorKind::keyNotFound: {
                QStringList quoted;
                for (const QString &key : decoding.codingPath())
                    quoted.append(u'"' + key + u'"');
                // The missing key is the last element of the path. For an empty path the index is
                // -1, and QList::value then gives an empty string where at() would assert.
                m_log.error({}, u"   Missing key: "_s + decoding.codingPath().value(decoding.codingPath().size() - 1));
                m_log.error({}, where);
                m_log.error({}, u"   Coding path: ["_s + quoted.join(u", "_s) + u']');
                break;
            }
            case JsonDecodingErrorKind::dataCorrupted:
                m_log.error({}, u"   Data corrupted: "_s + decoding.sentence());
                break;
            }
        } catch (...) {
        }
        // The inner handlers are finished by now, so the bare throw passes on the error this
        // handler caught, and buildContext fails with it.
        throw;
    }
}

QCoro::Task<QList<Project>> AIContextBuilder::fetchProjects(QString userId)
{
    m_log.info(u"📥", u"Fetching user projects for context..."_s);
    const QUuid user = QUuid::fromString(userId);
    // fromString gives a null id for text that is not a UUID, so a malformed user id ends here
    // without a request. The context then simply has no projects to match.
    if (user.isNull()) {
        m_log.warning(u"⚠️", u"Invalid userId format, returning empty projects"_s);
        co_return {};
    }
    try {
        PostgrestQuery query = m_supabase.client().from(u"projects"_s);
        query.select(u"*"_s)
            .eq(u"user_id"_s, upperText(user))
            .order(u"updated_at"_s, OrderOptions{.ascending = false, .nullsFirst = false});
        const BackendResponse response = co_await query.executeAllPages();
        QList<Project> projects;
        for (const ProjectDB &row : contextDecodedRows<ProjectDB>(response))
            projects.append(Project::initFromDB(row, m_clock));
        m_log.info(u"✅", u"Loaded "_s + QString::number(projects.size()) + u" projects"_s);
        co_return projects;
    } catch (...) {
        // A failed request and a user without projects both give an empty list; only this log line
        // tells them apart.
        m_log.warning(u"⚠️", u"Error fetching projects: "_s + failureDescription(std::current_exception()));
    }
    co_return {};
}

QCoro::Task<AIMemoryContext> AIContextBuilder::loadMemoryCache(QString userId)
{
    try {
        PostgrestQuery query = m_supabase.client().from(u"ai_memory_cache"_s);
        query.select(u"*"_s).eq(u"user_id"_s, userId);
        const BackendResponse response = co_await query.execute();
        // Every row is decoded although only the first is used, so a malformed row anywhere in the
        // answer leads to the default memory.
        const QList<AIMemoryCacheDB> rows = contextDecodedRows<AIMemoryCacheDB>(response);
        if (!rows.isEmpty())
            co_return rows.first().memoryContext(userId, m_clock);
        m_log.info(u"ℹ️", u"No AI memory cache found, creating default"_s);
    } catch (...) {
        m_log.warning(u"⚠️", u"Failed to fetch memory cache: "_s + failureDescription(std::current_exception()));
    }
    // Reached both when no row exists and when reading failed. The default is only returned, not
    // stored, so the next build looks for a row again.
    co_return AIMemoryCacheDB::defaultMemory(userId, m_clock);
}

QCoro::Task<TaskCompletionStats> AIContextBuilder::calculateCurrentStats(QString userId)
{
    // Reads all pages because the figures are computed here from the full set of tasks; a single
    // page would give a long-time user wrong totals. Errors are left to the caller.
    PostgrestQuery query = m_supabase.client().from(u"journal_tasks"_s);
    query.select(u"*"_s).eq(u"user_id"_s, userId);
    const BackendResponse response = co_await query.executeAllPages();
    co_return taskCompletionStatsOf(contextDecodedRows<JournalTaskDB>(response), localeId(), m_calendar.zoneId);
}

QCoro::Task<> AIContextBuilder::updateMemoryRow(QString userId, Json columns, QString doneLine)
{
    PostgrestQuery query = m_supabase.client().from(u"ai_memory_cache"_s);
    query.update(std::move(columns)).eq(u"user_id"_s, userId);
    const BackendResponse response = co_await query.execute();
    // The update never creates a row: with none to change, say so instead of claiming it was stored.
    const Json rows = response.json();
    // The filter matching nothing is not an error to the backend, so an empty list is the only
    // sign that no row was changed. Any other answer counts as stored and logs doneLine.
    if (rows.is_array() && rows.empty()) {
        m_log.info(u"ℹ️", u"No AI memory row to update; nothing was stored"_s);
        co_return;
    }
    m_log.info(u"✅", doneLine);
}

QCoro::Task<> AIContextBuilder::updateRecurringThemes(QString userId, QStringList themes)
{
    // Starts as an array so that an empty list of themes is written as [] and clears the stored
    // ones, instead of being sent as null. The new list replaces the old one; nothing is merged.
    Json list = Json::array();
    QStringList quoted;
    for (const QString &theme : std::as_const(themes)) {
        list.push_back(theme.toStdString());
        quoted.append(u'"' + Logger::content(theme) + u'"');
    }
    Json columns = Json::object();
    columns["recurring_themes"] = std::move(list);
    // The line is worded before the write but handed over for updateMemoryRow to log, so it
    // appears only if a row was changed.
    QString doneLine = u"Updated recurring themes: ["_s + quoted.join(u", "_s) + u']';
    co_await updateMemoryRow(userId, std::move(columns), std::move(doneLine));
}

QCoro::Task<> AIContextBuilder::updateWorkingStyle(QString userId, QString style)
{
    Json columns = Json::object();
    columns["preferred_working_style"] = style.toStdString();
    QString doneLine = u"Updated working style: "_s + Logger::content(style);
    co_await updateMemoryRow(userId, std::move(columns), std::move(doneLine));
}

QCoro::Task<> AIContextBuilder::updateTaskStats()
{
    // The calculation runs in the database function, which is called without arguments. Its answer
    // is not used, but a failure throws from the await, so the success line is not logged.
    PostgrestQuery call = m_supabase.client().rpc(u"update_task_stats"_s);
    co_await call.execute();
    m_log.info(u"✅", u"Updated task statistics"_s);
}

} // namespace quorvel
