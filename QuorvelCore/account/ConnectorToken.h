#pragma once

#include "support/Json.h"
#include "support/QuorvelError.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// One personal connector token as listed (a mcp_tokens row without its digest).
struct MCPTokenRecord
{
    QUuid id;
    QString label;
    QStringList scopes;
    std::optional<QDateTime> lastUsedAt;
    std::optional<QDateTime> revokedAt;
    QDateTime createdAt;
    std::optional<QList<QUuid>> projectIds;

    // Also true for an empty list: the token was limited and every project is gone.
    bool isProjectScoped() const { return projectIds.has_value(); }
    // "Only: A, B (+1 deleted)", "No access: …"; nothing when the token reaches the whole account.
    std::optional<QString> projectScopeSummary(const QHash<QUuid, QString> &projectNames) const;

    static MCPTokenRecord fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const MCPTokenRecord &, const MCPTokenRecord &) = default;
};

// Insert body of a new token: only the digest, never the token.
struct MCPTokenInsert
{
    QString userId;      // lower-case UUID text
    QString tokenHash;
    QString label;
    std::optional<QStringList> scopes;
    std::optional<QList<QUuid>> projectIds;

    // "project_ids" only for a non-empty list: distinct ids in first-seen order, lower-case.
    Json toJson() const;
};

enum class MCPTokenErrorKind { randomGenerationFailed, notAuthenticated };

class MCPTokenError : public KindedError<MCPTokenErrorKind>
{
public:
    static MCPTokenError randomGenerationFailed(qint32 status);
    static MCPTokenError notAuthenticated();

    qint32 status() const noexcept { return m_status; }

private:
    MCPTokenError(MCPTokenErrorKind kind, QString sentence, qint32 status);

    qint32 m_status = 0;
};

} // namespace quorvel
