/*
 * Sends the "cc-bridge" actions of the service and turns their answers into records or errors. A
 * method builds its JSON body with one of the body helpers and hands it to invokeBridge, which
 * decodes the reply or throws. The method then decides which refusals to treat as done, which to
 * throw and which to hand to its caller. The same JSON readers serve successful replies and error
 * replies, so the fields a record requires also decide which error bodies count as answers.
 */
#include "claudecode/ClaudeCodeActions.h"

#include "claudecode/ClaudeCodeService.h"

#include "assistant/ServerFunctionReply.h"
#include "backend/BackendError.h"
#include "claudecode/ClaudeCodeError.h"
#include "support/JsonDecodingError.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel {

ClaudeCodeFinish ClaudeCodeFinish::init(QUuid jobId, QString status)
{
    ClaudeCodeFinish finish;
    finish.jobId = jobId;
    finish.status = std::move(status);
    return finish;
}

// The keys written here have to match those read in fromJson, because a report is also restored
// from this form. No key is called "action", which finishBody relies on when it merges this object
// into its own.
Json ClaudeCodeFinish::toJson() const
{
    JsonWriter writer;
    writer.set("job_id", upperText(jobId)).set("status", status).setOptional("title", title);
    writer.setOptional("session_id", sessionId).setOptional("branch", branch).setOptional("worktree_path", worktreePath);
    writer.setOptional("summary", summary).setOptional("spoken", spoken).setOptional("plan", plan);
    writer.setOptional("tests", tests).setOptional("tests_detail", testsDetail).setOptional("pr_url", prUrl);
    writer.setOptional("next_steps", nextSteps).setOptional("needs", needs).setOptional("answer", answer);
    writer.setOptional("error", error).setOptional("cost_usd", costUsd).setOptional("save_as_task", saveAsTask);
    return writer.take();
}

// Only job_id and status must be present; any other missing key leaves its field empty. A field
// added to the struct needs a line here and in toJson, or it is lost between writing and reading
// back.
ClaudeCodeFinish ClaudeCodeFinish::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ClaudeCodeFinish finish = init(reader.required<QUuid>("job_id"), reader.required<QString>("status"));
    finish.title = reader.optional<QString>("title");
    finish.sessionId = reader.optional<QString>("session_id");
    finish.branch = reader.optional<QString>("branch");
    finish.worktreePath = reader.optional<QString>("worktree_path");
    finish.summary = reader.optional<QString>("summary");
    finish.spoken = reader.optional<QString>("spoken");
    finish.plan = reader.optional<QString>("plan");
    finish.tests = reader.optional<QString>("tests");
    finish.testsDetail = reader.optional<QString>("tests_detail");
    finish.prUrl = reader.optional<QString>("pr_url");
    finish.nextSteps = reader.optional<QString>("next_steps");
    finish.needs = reader.optional<QString>("needs");
    finish.answer = reader.optional<QString>("answer");
    finish.error = reader.optional<QString>("error");
    finish.costUsd = reader.optional<double>("cost_usd");
    finish.saveAsTask = reader.optional<bool>("save_as_task");
    return finish;
}

// Every part is optional, since an answer with no job in it is a normal one and must not fail to
// decode.
ClaudeCodeClaimed ClaudeCodeClaimed::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return ClaudeCodeClaimed{reader.optional<CCJob>("job"), reader.optional<CCProject>("project"),
                             reader.optional<CCSession>("session"), reader.optional<QString>("last_reply_finished_at")};
}

// The required "ok" is what marks a body as an answer: a refusal carrying it reaches the caller as
// a value, with the reason in code and say.
ClaudeCodeReplyRequest ClaudeCodeReplyRequest::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return ClaudeCodeReplyRequest{reader.required<bool>("ok"), reader.optional<QString>("code"),
                                  reader.optional<QUuid>("job_id"), reader.optional<QString>("say"),
                                  reader.optional<bool>("mac_online")};
}

namespace {
// Keeps three states apart: an absent cancel_requested stays empty instead of becoming false, and
// progress passes that on.
struct CancelAnswer
{
    std::optional<bool> cancelRequested;
    static CancelAnswer fromJson(const Json &json, const JsonOptions &options = {})
    {
        const JsonReader reader(json, options);
        return CancelAnswer{reader.optional<bool>("cancel_requested")};
    }
};

// Without "ok" decoding fails, so an unrelated error body isn't taken for a refusal by the server.
struct OkAnswer
{
    bool ok = false;
    std::optional<QString> code;
    static OkAnswer fromJson(const Json &json, const JsonOptions &options = {})
    {
        const JsonReader reader(json, options);
        return OkAnswer{reader.required<bool>("ok"), reader.optional<QString>("code")};
    }
};

// Folds "not JSON" and "wrong shape" into one empty result, because on an error status either just
// means the body holds no answer. Other exceptions still pass through.
template<typename T>
std::optional<T> tryDecode(const QByteArray &body)
{
    const std::optional<Json> json = tryParseJson(body);
    if (!json)
        return std::nullopt;
    try {
        return decodeJsonValue<T>(*json);
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

// An error status still answers when its body reads as the expected answer.
template<typename T>
QCoro::Task<T> invokeBridge(BackendClient &client, Json body)
{
    // The body is a by-value parameter, so the coroutine owns it across the suspension. The client
    // is only referenced and has to outlive the call.
    const ServerFunctionReply reply = co_await invokeForReply(client, u"cc-bridge"_s, std::move(body));
    // On success the body must decode. Both ways of failing become a BackendError of kind
    // decoding, so callers never see a JsonDecodingError from here.
    if (reply.status >= 200 && reply.status <= 299) {
        const std::optional<Json> json = tryParseJson(reply.body);
        if (!json)
            throw BackendError(BackendErrorKind::decoding, u"The answer isn't JSON"_s);
        try {
            co_return decodeJsonValue<T>(*json);
        } catch (const JsonDecodingError &error) {
            throw BackendError(BackendErrorKind::decoding, QString::fromUtf8(error.what()));
        }
    }
    // Tested before the body is read, so a 401 means signed out even if its body would decode as
    // T.
    if (reply.status == 401)
        throw ClaudeCodeError::signedOut();
    // For example, a 409 with {"ok":false,"code":"already"} returns an OkAnswer for the caller to
    // judge, while a 500 with an HTML page gives nothing here and ends as "http_500" below.
    if (std::optional<T> answer = tryDecode<T>(reply.body))
        co_return std::move(*answer);
    // The status stays in the code, so 404 and 429 arrive as "http_404" and "http_429" rather than
    // as the kinds fromStatus would choose.
    throw ClaudeCodeError::server(u"http_"_s + QString::number(reply.status));
}

// Bodies are built outside the coroutines: GCC rejects string literals in braced lists inside them.
Json jobBody(const char *action, const QUuid &jobId)
{
    // The id goes out in lower case here, unlike the one in a finish report.
    return Json{{"action", action}, {"job_id", lowerText(jobId).toStdString()}};
}

Json claimBody(const QString &lane)
{
    return Json{{"action", "claim"}, {"lane", lane.toStdString()}, {"chat", true}};
}

// update overwrites keys that exist in both objects, so "action" survives only as long as the
// report has no key of that name.
Json finishBody(const ClaudeCodeFinish &finish)
{
    Json body{{"action", "finish"}};
    body.update(finish.toJson());
    return body;
}

Json continueBody(const QString &project, const QString &session, const QString &message)
{
    return Json{{"action", "continue"},
                {"project", project.toStdString()},
                {"session", session.toStdString()},
                {"message", message.toStdString()}};
}
} // namespace

QCoro::Task<ClaudeCodeClaimed> ClaudeCodeService::claim(QString lane) const
{
    co_return co_await invokeBridge<ClaudeCodeClaimed>(*m_client, claimBody(lane));
}

QCoro::Task<std::optional<bool>> ClaudeCodeService::progress(QUuid jobId, std::optional<QString> progress,
                                                             std::optional<QString> sessionId, std::optional<QString> branch,
                                                             std::optional<QString> worktreePath) const
{
    Json body = jobBody("progress", jobId);
    // Only this text is shortened. The session id, branch and path go out whole, since a cut one
    // would no longer name the same thing. Values that weren't given add no key to the body.
    if (progress)
        body["progress"] = graphemePrefix(*progress, 600).toStdString();
    if (sessionId)
        body["session_id"] = sessionId->toStdString();
    if (branch)
        body["branch"] = branch->toStdString();
    if (worktreePath)
        body["worktree_path"] = worktreePath->toStdString();
    const CancelAnswer answer = co_await invokeBridge<CancelAnswer>(*m_client, std::move(body));
    co_return answer.cancelRequested;
}

QCoro::Task<> ClaudeCodeService::finish(Finish finish) const
{
    const OkAnswer answer = co_await invokeBridge<OkAnswer>(*m_client, finishBody(finish));
    // "not_running" counts as delivered, so sending a report again for a job that has already
    // ended finishes quietly. An absent code never equals the text, so a bare {"ok":false} throws
    // with the code "failed".
    if (answer.ok || answer.code == u"not_running"_s)
        co_return;
    throw ClaudeCodeError::server(answer.code.value_or(u"failed"_s));
}

// Every refusal throws; no code is accepted as already done, unlike in finish and cancel.
QCoro::Task<> ClaudeCodeService::approve(QUuid jobId) const
{
    const OkAnswer answer = co_await invokeBridge<OkAnswer>(*m_client, jobBody("approve", jobId));
    if (!answer.ok)
        throw ClaudeCodeError::server(answer.code.value_or(u"failed"_s));
}

QCoro::Task<> ClaudeCodeService::cancel(QUuid jobId) const
{
    const OkAnswer answer = co_await invokeBridge<OkAnswer>(*m_client, jobBody("cancel", jobId));
    // "already" is let through, which makes a repeated cancel harmless to the caller.
    if (!answer.ok && answer.code != u"already"_s)
        throw ClaudeCodeError::server(answer.code.value_or(u"failed"_s));
}

// A refusal is returned and not thrown, so the caller has to check ok before using jobId.
QCoro::Task<ClaudeCodeReplyRequest> ClaudeCodeService::continueChat(QString project, QString session, QString message) const
{
    co_return co_await invokeBridge<ClaudeCodeReplyRequest>(*m_client, continueBody(project, session, message));
}

} // namespace quorvel
