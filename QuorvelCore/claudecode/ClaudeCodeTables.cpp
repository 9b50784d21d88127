/*
 * Reads and writes the bridge, project, session and job rows behind the service. Writes build a
 * row with ids in lower case, stamp it from the service's clock and ask for no rows back. Reads
 * decode the whole reply at once, so one unreadable row fails the call. The job lists differ only
 * in their filters and share one helper for order and limit.
 */
#include "claudecode/ClaudeCodeService.h"

#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "backend/PostgrestQuery.h"
#include "support/Clock.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
// Rewraps a decoding failure as BackendError, so table calls fail with the same error type whether
// the request or its content was bad.
template<typename T>
T decodeRows(const Json &json)
{
    try {
        return decodeJsonValue<T>(json);
    } catch (const JsonDecodingError &error) {
        throw BackendError(BackendErrorKind::decoding, QString::fromUtf8(error.what()));
    }
}

const OrderOptions newestFirst{.ascending = false, .nullsFirst = false};
// The conflict columns say which existing row an upsert replaces instead of adding a second one.
// They have to match a unique constraint in the table, or Postgres rejects the write.
const UpsertOptions minimal(const QString &conflict)
{
    return UpsertOptions{.onConflict = conflict, .returning = Returning::minimal};
}

// The user id and the time come in ready-made because they are the same for every row of an
// upsert.
Json sessionRow(const CCSession &session, const QString &userId, const QString &updatedAt)
{
    JsonWriter writer;
    writer.set("user_id", userId).set("session_id", session.sessionId);
    if (session.projectId) {
        // Lower case whatever case the server used when the row was read.
        const std::optional<QUuid> id = parseUuidText(*session.projectId);
        // Text that doesn't parse as a UUID is still sent, only lowered, rather than dropped.
        writer.set("project_id", id ? lowerText(*id) : session.projectId->toLower());
    }
    writer.setOptional("source", session.source).set("title", session.title).set("state", toString(session.state));
    writer.setOptional("status_detail", session.statusDetail).setOptional("needs_action", session.needsAction);
    writer.setOptional("recap", session.recap).setOptional("report", session.report).setOptional("branch", session.branch);
    writer.setOptional("pr_url", session.prUrl).setOptional("worktree_path", session.worktreePath);
    writer.setOptional("last_activity_at", session.lastActivityAt).set("updated_at", updatedAt);
    return writer.take();
}

// Takes the query by value so that it lives in this coroutine while the request is pending.
// Callers set columns and filters first; order and range are added here.
QCoro::Task<QList<CCJob>> jobs(PostgrestQuery query, int limit)
{
    query.order(u"created_at"_s, newestFirst);
    const PostgrestQuery::RowRange range = co_await query.executeRange(0, limit);
    const BackendResponse &response = range.rows;
    co_return decodeRows<QList<CCJob>>(response.json());
}
} // namespace

QCoro::Task<> ClaudeCodeService::heartbeat(QUuid userId, QString deviceName, QString appVersion,
                                           std::optional<QString> claudeVersion, bool claudeSignedIn,
                                           QDateTime userActiveAt) const
{
    JsonWriter row;
    row.set("user_id", lowerText(userId)).set("device_name", graphemePrefix(deviceName, 120));
    row.set("app_version", graphemePrefix(appVersion, 40));
    // An unknown version leaves the key out instead of writing a null.
    if (claudeVersion)
        row.set("claude_version", graphemePrefix(*claudeVersion, 40));
    // last_seen_at is the time of this call, while user_active_at comes from the caller and may
    // lie further back.
    row.set("claude_signed_in", claudeSignedIn).set("last_seen_at", CCDates::format(m_clock->now()));
    row.set("user_active_at", CCDates::format(userActiveAt));
    PostgrestQuery query = m_client->from(u"cc_bridges"_s);
    // Conflicting on user_id is what holds each user to one row, whichever device reports.
    query.upsert(row.take(), minimal(u"user_id"_s));
    co_await query.execute();
}

QCoro::Task<QList<CCProject>> ClaudeCodeService::fetchProjects() const
{
    PostgrestQuery query = m_client->from(u"cc_projects"_s);
    query.select(CCProject::selectColumns).order(u"name"_s);
    const BackendResponse response = co_await query.execute();
    co_return decodeRows<QList<CCProject>>(response.json());
}

QCoro::Task<> ClaudeCodeService::upsertProject(CCProject project, QUuid userId) const
{
    JsonWriter row;
    row.set("id", lowerText(project.id)).set("user_id", lowerText(userId)).set("name", project.name);
    row.set("aliases", project.aliases).set("repo_path", project.repoPath).set("default_branch", project.defaultBranch);
    row.setOptional("github_repo", project.githubRepo).set("updated_at", CCDates::format(m_clock->now()));
    PostgrestQuery query = m_client->from(u"cc_projects"_s);
    query.upsert(row.take(), minimal(u"id"_s));
    co_await query.execute();
}

QCoro::Task<> ClaudeCodeService::deleteProject(QUuid projectId) const
{
    PostgrestQuery query = m_client->from(u"cc_projects"_s);
    // The id filter is what limits the delete to one project.
    query.remove(WriteOptions{.returning = Returning::minimal}).eq(u"id"_s, lowerText(projectId));
    co_await query.execute();
}

QCoro::Task<std::optional<CCSession>> ClaudeCodeService::fetchSession(QString sessionId) const
{
    PostgrestQuery query = m_client->from(u"cc_sessions"_s);
    query.select(CCSession::selectColumns).eq(u"session_id"_s, sessionId).limit(1);
    const BackendResponse response = co_await query.execute();
    const QList<CCSession> rows = decodeRows<QList<CCSession>>(response.json());
    // An unknown session id is an empty result, not a failure.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<> ClaudeCodeService::upsertSessions(QList<CCSession> sessions, QUuid userId) const
{
    if (sessions.isEmpty())
        co_return;
    // Taken once before the loop, so all batches of a call carry the same time.
    const QString updatedAt = CCDates::format(m_clock->now());
    const QString user = lowerText(userId);
    // With 250 sessions the batches cover indexes 0 to 99, 100 to 199 and 200 to 249; the size
    // test in the inner loop ends the last one early.
    for (qsizetype start = 0; start < sessions.size(); start += 100) {
        Json batch = Json::array();
        for (qsizetype i = start; i < sessions.size() && i < start + 100; ++i)
            batch.push_back(sessionRow(sessions[i], user, updatedAt));
        // m_client is read again after each suspension, so the service must stay alive until the
        // last batch is done. If a batch throws, the earlier ones remain stored, and a repeat of
        // the call updates those rows because the user and session pair is the conflict key.
        PostgrestQuery query = m_client->from(u"cc_sessions"_s);
        query.upsert(std::move(batch), minimal(u"user_id,session_id"_s));
        co_await query.execute();
    }
}

QCoro::Task<> ClaudeCodeService::deleteDesktopSessions(QStringList sessionIds) const
{
    // With no ids there is nothing to match, so no request is sent.
    if (sessionIds.isEmpty())
        co_return;
    QList<FilterValue> ids;
    for (const QString &id : sessionIds)
        ids.append(id);
    PostgrestQuery query = m_client->from(u"cc_sessions"_s);
    // Both filters must hold, so an id in the list whose row has another source is left in place.
    query.remove(WriteOptions{.returning = Returning::minimal}).in(u"session_id"_s, ids).eq(u"source"_s, u"desktop"_s);
    co_await query.execute();
}

QCoro::Task<QList<CCJob>> ClaudeCodeService::recentJobs(int limit) const
{
    PostgrestQuery query = m_client->from(u"cc_jobs"_s);
    // Leaves out questions, the jobs of kind "ask".
    query.select(CCJob::selectColumns).neq(u"kind"_s, u"ask"_s);
    co_return co_await jobs(std::move(query), limit);
}

// Unlike the other two job lists, this one keeps jobs of kind "ask", so running questions are
// included.
QCoro::Task<QList<CCJob>> ClaudeCodeService::runningJobs(int limit) const
{
    PostgrestQuery query = m_client->from(u"cc_jobs"_s);
    query.select(CCJob::selectColumns).eq(u"status"_s, u"running"_s);
    co_return co_await jobs(std::move(query), limit);
}

QCoro::Task<QList<CCJob>> ClaudeCodeService::sessionJobs(QString sessionId, int limit) const
{
    PostgrestQuery query = m_client->from(u"cc_jobs"_s);
    query.select(CCJob::selectColumns).eq(u"session_id"_s, sessionId).neq(u"kind"_s, u"ask"_s);
    // Keeps only jobs whose confirmed_at is set. The test needs "is", since in SQL a comparison
    // with null by equality is never true.
    query.notFilter(u"confirmed_at"_s, u"is"_s, nullptr);
    co_return co_await jobs(std::move(query), limit);
}

} // namespace quorvel
