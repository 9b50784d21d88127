#pragma once

#include "account/ConnectorToken.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

class SupabaseService;

// A freshly made token: its text exists only here, handed once to the page that shows it.
struct CreatedMCPToken
{
    QString token;
    MCPTokenRecord record;
};

// Personal connector tokens in table mcp_tokens. Only the SHA-256 digest of a token is ever sent;
// the token text is neither logged nor kept.
class ConnectorTokenGateway
{
public:
    // Fills `bytes` (already sized) from a secure source; answers 0 on success, else the failure status.
    using SecureRandom = std::function<qint32(QByteArray &bytes)>;

    static constexpr auto tokenPrefix = u"qvmcp_";
    static constexpr int randomByteCount = 32;

    explicit ConnectorTokenGateway(SupabaseService &service, SecureRandom random = systemRandom());

    QCoro::Task<CreatedMCPToken> createMCPToken(QString label, std::optional<QStringList> scopes = std::nullopt,
                                                std::optional<QList<QUuid>> projectIds = std::nullopt);
    // Newest first; the share helper's own token is never listed; revoked ones only when asked.
    QCoro::Task<QList<MCPTokenRecord>> fetchMCPTokens(bool includeRevoked = false);
    QCoro::Task<> revokeMCPToken(QUuid tokenId);

    // 64 lower-case hex digits of SHA-256 over the whole token text (prefix included).
    static QString tokenHash(const QString &token);
    // "qvmcp_" + the bytes in URL-safe Base64 without padding.
    static QString tokenText(const QByteArray &randomBytes);
    // The kernel's random source (getrandom); the status is the errno of a failure.
    static SecureRandom systemRandom();

private:
    QPointer<SupabaseService> m_service;
    SecureRandom m_random;
};

} // namespace quorvel
