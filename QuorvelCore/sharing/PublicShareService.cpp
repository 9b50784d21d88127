/*
 * Finds, creates and revokes the public link of an entry for a signed-in user. currentShare reads
 * the shares table itself and rebuilds the link from the configured prefix and the stored token,
 * while createShare and revokeShare go through callShareFunction with their own action name and
 * reply type. These three methods call requireSignedIn before a request goes out. Failures of a
 * request or of decoding its reply surface as ShareError::failed, which currentShare keeps apart
 * from an empty result, meaning no usable link.
 */
#include "sharing/PublicShareService.h"

#include "backend/BackendError.h"
#include "gateway/SupabaseService.h"
#include "support/BackendDates.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

const QString sharesTable = QStringLiteral("public_entry_shares");
const QString shareFunction = QStringLiteral("create-entry-share");

PublicShareService::ShareRow shareRowFromJson(const Json &json)
{
    const JsonReader reader(json, JsonOptions::withDates(BackendDates::strategy()));
    // Only revoked_at may be missing: its absence marks a row that is not revoked.
    return {reader.required<QString>("token"), reader.required<QDateTime>("expires_at"),
            reader.optional<QDateTime>("revoked_at")};
}

// A link someone can open: absolute, with a host. A bare token (no prefix configured) is no link.
std::optional<QUrl> validUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

PublicShareService::CreateResponse PublicShareService::CreateResponse::fromJson(const Json &json)
{
    const JsonReader reader(json);
    // The expiry stays text here, since this reader is given no date options; createShare parses
    // it.
    return {reader.required<QString>("url"), reader.required<QString>("token"), reader.optional<QString>("expires_at")};
}

PublicShareService::RevokeResponse PublicShareService::RevokeResponse::fromJson(const Json &json)
{
    const JsonReader reader(json);
    return {reader.required<bool>("revoked")};
}

PublicShareService::PublicShareService(SupabaseService &supabaseService, QString publicLinkPrefix)
    : m_supabaseService(supabaseService)
    , m_publicLinkPrefix(std::move(publicLinkPrefix))
{
}

PublicShareService::ShareStatus PublicShareService::shareStatus(const ShareRow &row, const QDateTime &now)
{
    // Revocation is tested first, so a row both revoked and past its date reports revoked. An
    // expiry equal to now counts as expired, matching the strict gt filter in currentShare.
    if (row.revokedAt)
        return ShareStatus::revoked;
    return row.expiresAt > now ? ShareStatus::active : ShareStatus::expired;
}

void PublicShareService::requireSignedIn() const
{
    if (!m_supabaseService.currentUser())
        throw ShareError::notAuthenticated();
}

QCoro::Task<std::optional<PublicShareService::ShareLinkInfo>> PublicShareService::currentShare(QUuid entryId)
{
    requireSignedIn();
    // Only a live link counts: unrevoked, not yet expired, the newest first.
    const QString notBefore = DateCoding::formatInternetDateTimeWithFraction(m_supabaseService.clock().now());
    PostgrestQuery query = m_supabaseService.client().from(sharesTable);
    query.select(QStringLiteral("token,expires_at,revoked_at"))
        .eq(QStringLiteral("entry_id"), lowerText(entryId))
        .is(QStringLiteral("revoked_at"), IsValue::null)
        .gt(QStringLiteral("expires_at"), notBefore)
        .order(QStringLiteral("expires_at"), OrderOptions{.ascending = false})
        .limit(1);
    // Stays empty when the query succeeds without a row; a failed query throws instead.
    std::optional<ShareRow> row;
    try {
        const BackendResponse response = co_await query.execute();
        const Json rows = response.json();
        const QList<Json> decodedRows = decodeJsonValue<QList<Json>>(rows);
        if (!decodedRows.isEmpty())
            row = shareRowFromJson(decodedRows.first());
    } catch (...) {
        throw ShareError::failed(failureDescription(std::current_exception()));
    }
    if (!row)
        co_return std::nullopt;
    // The clock is read again because time passes during the request: with an expiry of 12:00:05,
    // a query built at 12:00:04 can match, yet a reply handled at 12:00:06 gives nothing.
    if (shareStatus(*row, m_supabaseService.clock().now()) != ShareStatus::active)
        co_return std::nullopt;
    // The stored token only ever names a link under "/share/": one that would add a path segment, a query
    // or a fragment is no link.
    const QString &token = row->token;
    if (token.contains(QLatin1Char('/')) || token.contains(QLatin1Char('?')) || token.contains(QLatin1Char('#'))
        || token == u"." || token == u"..")
        co_return std::nullopt;
    const std::optional<QUrl> url = validUrl(m_publicLinkPrefix + token);
    if (!url)
        co_return std::nullopt;
    co_return ShareLinkInfo{*url, row->expiresAt};
}

// Reply needs a static fromJson. Decoding sits inside the try block, so a reply that cannot be
// decoded ends in the same error as a failed request. The action and id are taken by value, so the
// coroutine owns them while it is suspended.
template<typename Reply>
QCoro::Task<Reply> PublicShareService::callShareFunction(QString action, QUuid entryId)
{
    FunctionInvocation invocation;
    invocation.body = Json{{"action", action.toStdString()}, {"entry_id", lowerText(entryId).toStdString()}};
    const FunctionsClient functions = m_supabaseService.client().functions();
    try {
        const BackendResponse response = co_await functions.invoke(shareFunction, std::move(invocation));
        const Json reply = parseBackendJson(response.body);
        co_return Reply::fromJson(reply);
    } catch (...) {
        throw ShareError::failed(failureDescription(std::current_exception()));
    }
}

QCoro::Task<PublicShareService::ShareLinkInfo> PublicShareService::createShare(QUuid entryId)
{
    requireSignedIn();
    const QString action = QStringLiteral("create");
    const CreateResponse reply = co_await callShareFunction<CreateResponse>(action, entryId);
    const std::optional<QUrl> url = validUrl(reply.url);
    if (!url)
        throw ShareError::failed(malformedLinkMessage);
    // The expiry can end up empty in two ways: the reply omits it, or neither parser can read its
    // text. The link is returned in both cases. The form with fractional seconds is tried first,
    // then the one without.
    std::optional<QDateTime> expiresAt;
    if (reply.expiresAt) {
        expiresAt = DateCoding::parseInternetDateTimeWithFraction(*reply.expiresAt);
        if (!expiresAt)
            expiresAt = DateCoding::parseInternetDateTime(*reply.expiresAt);
    }
    co_return ShareLinkInfo{*url, expiresAt};
}

QCoro::Task<> PublicShareService::revokeShare(QUuid entryId)
{
    requireSignedIn();
    const QString action = QStringLiteral("revoke");
    const RevokeResponse reply = co_await callShareFunction<RevokeResponse>(action, entryId);
    // A backend that answers "not revoked" has left the link live: that is no success.
    if (!reply.revoked)
        throw ShareError::failed(revokeRefusedMessage);
}

} // namespace quorvel
