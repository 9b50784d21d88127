/*
 * Sends a user's feedback through two backend functions, one that hands out a portal token and one
 * that takes the feedback along with that token. submit() gets a token from portalToken(), passes
 * it to send(), and repeats both steps once if the token was refused. The token is kept between
 * calls next to the id of the user it was issued for.
 */
#include "feedback/FeedbackService.h"

#include "gateway/SupabaseService.h"

#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "support/Logger.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &log()
{
    static const Logger logger(u"Feedback"_s);
    return logger;
}

// Only a 401 or 403 answer from a function is worth a second try with a fresh token; other errors
// go on to the caller.
bool refusedToken(const BackendError &error)
{
    return error.kind() == BackendErrorKind::functionsHttp && (error.status() == 401 || error.status() == 403);
}

} // namespace

FeedbackService::FeedbackService(SupabaseService &supabase)
    : m_supabase(supabase)
{
}

// This text goes to the backend, while title() gives the wording for people. The two differ on
// purpose for Kind::issue, "issue" here and "Problem" there, so neither can stand in for the
// other.
QString FeedbackService::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::idea:
        return u"idea"_s;
    case Kind::issue:
        return u"issue"_s;
    }
    return {};
}

QString FeedbackService::title(Kind kind)
{
    switch (kind) {
    case Kind::idea:
        return u"Idea"_s;
    case Kind::issue:
        return u"Problem"_s;
    }
    return {};
}

void FeedbackService::resetToken()
{
    m_cachedToken.reset();
    m_cachedTokenUser.clear();
}

QCoro::Task<QString> FeedbackService::portalToken()
{
    const std::optional<BackendUser> &user = m_supabase.currentUser();
    if (!user)
        throw FeedbackError::notSignedIn();
    // Copied before the call below suspends, because the reference may show a different user
    // afterwards.
    const QString userId = user->id;
    // A copy: QCoro's co_return moves from a named value, which would empty the kept token.
    if (m_cachedToken && m_cachedTokenUser == userId)
        co_return QString(*m_cachedToken);
    resetToken(); // another user's token is never sent

    FunctionInvocation invocation;
    invocation.body = Json::object();
    const BackendResponse response = co_await m_supabase.client().functions().invoke(u"feedback-auth"_s, invocation);
    const Json reply = response.json();
    const QString token = reply.is_object() ? jsonText(reply, "token") : QString();
    if (token.isEmpty())
        throw FeedbackError::notSignedIn();
    // The user may have changed while the call ran: keep the token only for whom it was asked.
    m_cachedToken = token;
    m_cachedTokenUser = userId;
    co_return token;
}

// The strings are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<bool> FeedbackService::send(QString token, Kind kind, QString title, QString body)
{
    FunctionInvocation invocation;
    invocation.headers.append({QByteArrayLiteral("x-portal-token"), token.toUtf8()});
    Json request = Json::object();
    request["kind"] = rawValue(kind).toStdString();
    request["title"] = title.toStdString();
    request["body"] = body.toStdString();
    invocation.body = std::move(request);
    const BackendResponse response = co_await m_supabase.client().functions().invoke(u"feedback-submit"_s, invocation);
    const Json reply = response.json();
    // Only the boolean true marks a duplicate: {"duplicate": true} makes the result false, while a
    // missing key or another type makes it true.
    const bool duplicate = reply.is_object() && reply.contains("duplicate") && reply["duplicate"].is_boolean()
        && reply["duplicate"].get<bool>();
    co_return !duplicate;
}

QCoro::Task<bool> FeedbackService::submit(Kind kind, QString title, QString body)
{
    const QString token = co_await portalToken();
    bool refused = false;
    try {
        // Title and body are copied, not moved, because the second attempt needs them again.
        co_return co_await send(token, kind, title, body);
    } catch (const BackendError &error) {
        if (!refusedToken(error))
            throw;
        // A catch handler may not contain co_await, so it only notes the refusal and the retry
        // runs after it.
        refused = true;
    }
    if (refused) {
        log().info(u"🔑", u"The portal token was refused; asking for a fresh one."_s);
        // Without this, portalToken() would return the token that was just refused.
        resetToken();
        const QString fresh = co_await portalToken();
        // This call is outside the try block, so a second refusal reaches the caller instead of
        // starting a loop.
        co_return co_await send(fresh, kind, title, body);
    }
    co_return false;
}

} // namespace quorvel
