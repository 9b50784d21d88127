/*
 * Creates, lists and revokes connector tokens through queries on one table. Creation turns random
 * bytes into the token text, sends its digest and hands the text back to the caller beside the
 * stored row. Without a signed-in user creation throws, whereas listing answers with an empty
 * list.
 */
#include "account/ConnectorTokenGateway.h"

#include "gateway/SupabaseService.h"

#include "backend/BackendClient.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/UuidText.h"

#include <nlohmann/json.hpp>

#include <QtCore/QCryptographicHash>

#include <cerrno>
#include <sys/random.h>

namespace quorvel {

namespace {

const QString tokensTable = QStringLiteral("mcp_tokens");

} // namespace

ConnectorTokenGateway::ConnectorTokenGateway(SupabaseService &service, SecureRandom random)
    : m_service(&service)
    , m_random(std::move(random))
{
}

ConnectorTokenGateway::SecureRandom ConnectorTokenGateway::systemRandom()
{
    return [](QByteArray &bytes) -> qint32 {
        qsizetype filled = 0;
        // getrandom may deliver fewer bytes than requested, so each pass asks for the remainder,
        // starting behind what is already filled.
        while (filled < bytes.size()) {
            const ssize_t got = ::getrandom(bytes.data() + filled, size_t(bytes.size() - filled), 0);
            if (got < 0) {
                // A signal interrupted the call before it delivered anything, so it is simply
                // repeated. Other errors end the loop with a non-zero errno, and the buffer may
                // then be only partly filled.
                if (errno == EINTR)
                    continue;
                return qint32(errno);
            }
            filled += got;
        }
        return 0;
    };
}

QString ConnectorTokenGateway::tokenText(const QByteArray &randomBytes)
{
    // 32 bytes encode to 43 characters once the padding is dropped, so with the six-character
    // prefix a token has 49 characters.
    return QString::fromUtf16(tokenPrefix)
        + QString::fromLatin1(randomBytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString ConnectorTokenGateway::tokenHash(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<CreatedMCPToken> ConnectorTokenGateway::createMCPToken(QString label, std::optional<QStringList> scopes,
                                                                   std::optional<QList<QUuid>> projectIds)
{
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        throw MCPTokenError::notAuthenticated();
    // The random source fills the array in place and takes the count from its size, so it must
    // have its full length beforehand.
    QByteArray bytes(randomByteCount, '\0');
    // A failed source stops here, before a token is made from incomplete bytes or a query is sent.
    if (const qint32 status = m_random(bytes); status != 0)
        throw MCPTokenError::randomGenerationFailed(status);
    CreatedMCPToken created;
    created.token = tokenText(bytes);
    // The raw bytes are overwritten as soon as they are encoded; the text in created.token is what
    // the caller needs.
    bytes.fill('\0');
    const MCPTokenInsert insert{lowerText(*userId), tokenHash(created.token), label, std::move(scopes), std::move(projectIds)};
    auto query = m_service->client().from(tokensTable);
    // The insert body carries neither id nor creation time, so the stored row is requested back
    // and the record is read from it.
    query.insert(insert.toJson()).select().single();
    const BackendResponse response = co_await query.execute();
    created.record = MCPTokenRecord::fromJson(response.json());
    co_return created;
}

QCoro::Task<QList<MCPTokenRecord>> ConnectorTokenGateway::fetchMCPTokens(bool includeRevoked)
{
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        co_return {};
    auto query = m_service->client().from(tokensTable);
    query.select().eq(QStringLiteral("user_id"), lowerText(*userId)).order(QStringLiteral("created_at"), {.ascending = false});
    const BackendResponse response = co_await query.execute();
    QList<MCPTokenRecord> records = decodeJsonValue<QList<MCPTokenRecord>>(response.json());
    const QString shareTokenLabel = QString::fromUtf16(SupabaseService::shareExtensionTokenLabel);
    // Filtering happens after decoding. The share helper's label is dropped even when
    // includeRevoked is true; a set revokedAt matters only when it is false.
    records.removeIf([&](const MCPTokenRecord &record) {
        return record.label == shareTokenLabel || (!includeRevoked && record.revokedAt);
    });
    co_return records;
}

QCoro::Task<> ConnectorTokenGateway::revokeMCPToken(QUuid tokenId)
{
    // Revoking stamps a time on the row instead of deleting it, so fetchMCPTokens can still list
    // the token when revoked ones are asked for.
    const Json body = JsonWriter().set("revoked_at", DateCoding::formatInternetDateTime(m_service->clock().now())).take();
    auto query = m_service->client().from(tokensTable);
    query.update(body).eq(QStringLiteral("id"), upperText(tokenId));
    QCoro::Task<BackendResponse> sent = query.execute();
    co_await std::move(sent);
}

} // namespace quorvel
