/*
 * Converts Claude Code bridge, project, job and session rows between JSON and typed structs. The
 * fromJson functions read the same keys that the toJson functions write, so a new column has to be
 * added to both and to the struct's selectColumns. Job statuses and session states go through two
 * constant tables that serve reading and writing alike, which keeps the spellings in step.
 * Timestamps stay as text in the records and become QDateTime through CCDates when they have to be
 * compared, as in isOnline.
 */
#include "claudecode/CCBridgeRecords.h"

#include "support/DateCoding.h"
#include "support/JsonDecodingError.h"

#include <array>
#include <utility>

namespace quorvel {

namespace {
// Both toString and parseCCSessionState walk this table, so a state missing here would be written
// as an empty string. Changing a text makes rows that carry the old one fail in
// CCSession::fromJson.
constexpr std::array states{std::pair{CCSessionState::working, u"working"}, std::pair{CCSessionState::needsYou, u"needs_you"},
                            std::pair{CCSessionState::done, u"done"}, std::pair{CCSessionState::idle, u"idle"},
                            std::pair{CCSessionState::failed, u"failed"}};

// Keeps what depends on a job status in one row: the text in JSON, the label for people and
// whether the job is still in progress. rowOf finds a row by status, parseCCJobStatus by text.
struct JobStatusRow
{
    CCJobStatus status;
    const char16_t *text;
    const char16_t *label;
    bool active;
};
constexpr std::array jobStatuses{
    JobStatusRow{CCJobStatus::awaitingConfirmation, u"awaiting_confirmation", u"Waiting for your yes", true},
    JobStatusRow{CCJobStatus::queued, u"queued", u"Queued", true},
    JobStatusRow{CCJobStatus::running, u"running", u"Running", true},
    JobStatusRow{CCJobStatus::done, u"done", u"Done", false},
    JobStatusRow{CCJobStatus::failed, u"failed", u"Didn't finish", false},
    JobStatusRow{CCJobStatus::cancelled, u"cancelled", u"Cancelled", false},
    JobStatusRow{CCJobStatus::refused, u"refused", u"Refused", false},
    JobStatusRow{CCJobStatus::expired, u"expired", u"Timed out", false}};

// Falls back to the first row for a value without one, so a status added to the enum but not to
// the table would read as awaiting_confirmation and count as active.
const JobStatusRow &rowOf(CCJobStatus status)
{
    for (const JobStatusRow &row : jobStatuses)
        if (row.status == status)
            return row;
    return jobStatuses.front();
}

// Turns the text under a key into an enum value through the given parse function. An unknown text
// throws an error built from the key and that text, so one unrecognised value fails the whole
// record instead of slipping in as a default.
template<typename E>
E requiredEnum(const JsonReader &reader, std::string_view key, std::optional<E> (*parse)(QStringView))
{
    const QString text = reader.required<QString>(key);
    if (const std::optional<E> parsed = parse(text))
        return *parsed;
    throw reader.corrupted(key, QStringLiteral("Cannot initialize from invalid value ") + text);
}
} // namespace

CCBridgeStatus CCBridgeStatus::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // The values are matched to fields by position, so they must follow the declaration order of
    // the struct. device_name, app_version and last_seen_at are all plain strings, and swapping
    // two of them would still compile.
    return CCBridgeStatus{reader.required<QString>("device_name"), reader.required<QString>("app_version"),
                          reader.optional<QString>("claude_version"), reader.required<bool>("claude_signed_in"),
                          reader.required<QString>("last_seen_at")};
}

Json CCBridgeStatus::toJson() const
{
    JsonWriter writer;
    writer.set("device_name", deviceName).set("app_version", appVersion).setOptional("claude_version", claudeVersion);
    writer.set("claude_signed_in", claudeSignedIn).set("last_seen_at", lastSeenAt);
    return writer.take();
}

bool CCBridgeStatus::isOnline(const QDateTime &now) const
{
    const std::optional<QDateTime> seen = CCDates::parse(lastSeenAt);
    // A heartbeat 179.999 seconds old counts as online and one of exactly 180 seconds does not. A
    // time later than now gives a negative difference and also counts as online, so a clock
    // running slightly ahead does not hide the bridge.
    return seen && seen->msecsTo(now) < 180 * 1000;
}

CCProject CCProject::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // Also filled by position: name, repo_path and default_branch share a type, so their order has
    // to match the struct.
    return CCProject{reader.required<QUuid>("id"),           reader.required<QString>("name"),
                     reader.required<QStringList>("aliases"), reader.required<QString>("repo_path"),
                     reader.required<QString>("default_branch"), reader.optional<QString>("github_repo")};
}

Json CCProject::toJson() const
{
    JsonWriter writer;
    writer.set("id", id).set("name", name).set("aliases", aliases).set("repo_path", repoPath);
    writer.set("default_branch", defaultBranch).setOptional("github_repo", githubRepo);
    return writer.take();
}

bool CCProject::containsPath(const QString &path) const
{
    // One trailing slash is dropped so that both spellings of the folder compare equal, and a
    // slash is added back for the prefix test so that it ends at a folder boundary. With the root
    // /work/app/ the path /work/app/src matches and /work/app2 does not.
    QString root = repoPath;
    if (root.endsWith(u'/'))
        root.chop(1);
    return path == root || path.startsWith(root + u'/');
}

QString toString(CCJobStatus status)
{
    return QString::fromUtf16(rowOf(status).text);
}

std::optional<CCJobStatus> parseCCJobStatus(QStringView text)
{
    // The comparison is exact, including case: "queued" is found, while "Queued" or a text with
    // spaces around it gives none.
    for (const JobStatusRow &row : jobStatuses)
        if (text == QStringView(row.text))
            return row.status;
    return std::nullopt;
}

QString CCJobStatuses::label(CCJobStatus status)
{
    return QString::fromUtf16(rowOf(status).label);
}

bool CCJobStatuses::isActive(CCJobStatus status)
{
    return rowOf(status).active;
}

CCJob CCJob::make(QUuid id, QUuid projectId, QString kind, QString mode, QString task, CCJobStatus status,
                  std::optional<QString> sessionId, std::optional<QString> progress, std::optional<QString> resultSpoken,
                  std::optional<QString> error)
{
    // Fields without a parameter, such as origin, branch and the timestamps, stay unset.
    CCJob job;
    job.id = id;
    job.projectId = projectId;
    job.kind = std::move(kind);
    job.mode = std::move(mode);
    job.task = std::move(task);
    job.status = status;
    job.sessionId = std::move(sessionId);
    job.progress = std::move(progress);
    job.resultSpoken = std::move(resultSpoken);
    job.error = std::move(error);
    return job;
}

CCJob CCJob::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    CCJob job;
    job.id = reader.required<QUuid>("id");
    job.projectId = reader.required<QUuid>("project_id");
    job.kind = reader.required<QString>("kind");
    job.mode = reader.required<QString>("mode");
    job.task = reader.required<QString>("task");
    job.sessionId = reader.optional<QString>("session_id");
    // Status is checked against the table, whereas kind and mode are kept as whatever text
    // arrives; isPlan later compares mode with a fixed word.
    job.status = requiredEnum(reader, "status", parseCCJobStatus);
    job.origin = reader.optional<QString>("origin");
    job.confirmPrompt = reader.optional<QString>("confirm_prompt");
    job.branch = reader.optional<QString>("branch");
    job.worktreePath = reader.optional<QString>("worktree_path");
    job.progress = reader.optional<QString>("progress");
    job.resultSummary = reader.optional<QString>("result_summary");
    job.resultSpoken = reader.optional<QString>("result_spoken");
    job.tests = reader.optional<QString>("tests");
    job.prUrl = reader.optional<QString>("pr_url");
    job.needs = reader.optional<QString>("needs");
    job.error = reader.optional<QString>("error");
    job.costUsd = reader.optional<double>("cost_usd");
    job.reportEntryId = reader.optional<QUuid>("report_entry_id");
    job.cancelRequested = reader.optional<bool>("cancel_requested");
    // The three times are kept as received, so an unreadable one does not fail the job here;
    // CCDates::parse gives none for it later.
    job.createdAt = reader.optional<QString>("created_at");
    job.finishedAt = reader.optional<QString>("finished_at");
    job.confirmedAt = reader.optional<QString>("confirmed_at");
    job.answer = reader.optional<QString>("answer");
    return job;
}

Json CCJob::toJson() const
{
    JsonWriter writer;
    writer.set("id", id).set("project_id", projectId).set("kind", kind).set("mode", mode).set("task", task);
    writer.setOptional("session_id", sessionId).set("status", toString(status)).setOptional("origin", origin);
    writer.setOptional("confirm_prompt", confirmPrompt).setOptional("branch", branch);
    writer.setOptional("worktree_path", worktreePath).setOptional("progress", progress);
    writer.setOptional("result_summary", resultSummary).setOptional("result_spoken", resultSpoken);
    writer.setOptional("tests", tests).setOptional("pr_url", prUrl).setOptional("needs", needs);
    writer.setOptional("error", error).setOptional("cost_usd", costUsd).setOptional("report_entry_id", reportEntryId);
    writer.setOptional("cancel_requested", cancelRequested).setOptional("created_at", createdAt);
    writer.setOptional("finished_at", finishedAt).setOptional("confirmed_at", confirmedAt).setOptional("answer", answer);
    return writer.take();
}

QString toString(CCSessionState state)
{
    for (const auto &[value, text] : states)
        if (value == state)
            return QString::fromUtf16(text);
    return {};
}

std::optional<CCSessionState> parseCCSessionState(QStringView text)
{
    for (const auto &[value, name] : states)
        if (text == QStringView(name))
            return value;
    return std::nullopt;
}

CCSession CCSession::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    CCSession session;
    session.sessionId = reader.required<QString>("session_id");
    session.projectId = reader.optional<QString>("project_id");
    session.source = reader.optional<QString>("source");
    session.title = reader.valueOr<QString>("title", QString());
    const QString state = reader.required<QString>("state");
    const std::optional<CCSessionState> parsed = parseCCSessionState(state);
    // The error path is the reader's own path plus the key, so it points at the field itself.
    // Keeping the struct's default of idle instead would hide an unknown state.
    if (!parsed) {
        QStringList path = reader.path();
        path << QStringLiteral("state");
        throw JsonDecodingError(JsonDecodingErrorKind::dataCorrupted, path, QStringLiteral("Unknown session state"));
    }
    session.state = *parsed;
    session.statusDetail = reader.optional<QString>("status_detail");
    session.needsAction = reader.optional<QString>("needs_action");
    session.recap = reader.optional<QString>("recap");
    session.report = reader.optional<QString>("report");
    session.branch = reader.optional<QString>("branch");
    session.prUrl = reader.optional<QString>("pr_url");
    session.worktreePath = reader.optional<QString>("worktree_path");
    session.lastActivityAt = reader.optional<QString>("last_activity_at");
    return session;
}

Json CCSession::toJson() const
{
    JsonWriter writer;
    writer.set("session_id", sessionId).setOptional("project_id", projectId).setOptional("source", source);
    writer.set("title", title).set("state", toString(state)).setOptional("status_detail", statusDetail);
    writer.setOptional("needs_action", needsAction).setOptional("recap", recap).setOptional("report", report);
    writer.setOptional("branch", branch).setOptional("pr_url", prUrl).setOptional("worktree_path", worktreePath);
    writer.setOptional("last_activity_at", lastActivityAt);
    return writer.take();
}

QString CCDates::format(const QDateTime &date)
{
    return DateCoding::formatInternetDateTimeWithFraction(date);
}

std::optional<QDateTime> CCDates::parse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The fractional form is tried first and the plain one second, because a server time may come
    // in either: one ending in 10:00:00.250Z is read here, one ending in 10:00:00Z by the fallback
    // below.
    if (std::optional<QDateTime> date = DateCoding::parseInternetDateTimeWithFraction(*text))
        return date;
    return DateCoding::parseInternetDateTime(*text);
}

} // namespace quorvel
