/*
 * Converts connector token rows and insert bodies to and from JSON, phrases a token's project
 * limits for display and builds the token errors. Reading and writing a record share rowOptions,
 * so both directions use the same date strategy and lower-case ids. The insert body uses a plain
 * writer instead and therefore lower-cases its project ids itself.
 */
#include "account/ConnectorToken.h"

#include "support/BackendDates.h"
#include "support/UuidText.h"

#include <QtCore/QSet>

namespace quorvel {

namespace {

JsonOptions rowOptions()
{
    return JsonOptions::withDates(BackendDates::strategy(), UuidCase::lower);
}

} // namespace

// An absent list means no project limit and gives no summary, while an empty list still gives a
// "No access" sentence. Names follow the order of projectIds.
std::optional<QString> MCPTokenRecord::projectScopeSummary(const QHash<QUuid, QString> &projectNames) const
{
    if (!projectIds)
        return std::nullopt;
    QStringList names;
    for (const QUuid &projectId : *projectIds) {
        const auto found = projectNames.constFind(projectId);
        if (found != projectNames.cend())
            names.append(*found);
    }
    // Ids without an entry in projectNames count as deleted, so the map must cover all existing
    // projects. With three ids of which A and B are known, missing is 1 and the line reads "Only:
    // A, B (+1 deleted)".
    const qsizetype missing = projectIds->size() - names.size();
    if (!names.isEmpty()) {
        QString line = QStringLiteral("Only: ") + names.join(QStringLiteral(", "));
        if (missing >= 1)
            line += QStringLiteral(" (+%1 deleted)").arg(missing);
        return line;
    }
    // Reached when no id has a name. One id gives the singular sentence; an empty list, where
    // missing is 0, takes the plural one, as do two or more.
    return missing == 1 ? QStringLiteral("No access: its project was deleted")
                        : QStringLiteral("No access: its projects were deleted");
}

MCPTokenRecord MCPTokenRecord::fromJson(const Json &json)
{
    const JsonReader row(json, rowOptions());
    MCPTokenRecord record;
    record.id = row.required<QUuid>("id");
    record.label = row.required<QString>("label");
    record.scopes = QStringList(row.required<QList<QString>>("scopes"));
    record.lastUsedAt = row.optional<QDateTime>("last_used_at");
    record.revokedAt = row.optional<QDateTime>("revoked_at");
    record.createdAt = row.required<QDateTime>("created_at");
    record.projectIds = row.optional<QList<QUuid>>("project_ids");
    return record;
}

Json MCPTokenRecord::toJson() const
{
    return JsonWriter(rowOptions())
        .set("id", id)
        .set("label", label)
        .set("scopes", QList<QString>(scopes))
        .setOptional("last_used_at", lastUsedAt)
        .setOptional("revoked_at", revokedAt)
        .set("created_at", createdAt)
        .setOptional("project_ids", projectIds)
        .take();
}

Json MCPTokenInsert::toJson() const
{
    JsonWriter body;
    body.set("user_id", userId).set("token_hash", tokenHash).set("label", label);
    if (scopes)
        body.set("scopes", QList<QString>(*scopes));
    if (projectIds && !projectIds->isEmpty()) {
        QList<QString> distinct;
        // The set answers whether an id was seen and the list keeps the order: B, A, B is sent as
        // B, A.
        QSet<QUuid> seen;
        for (const QUuid &projectId : *projectIds) {
            if (!seen.contains(projectId)) {
                seen.insert(projectId);
                distinct.append(lowerText(projectId));
            }
        }
        body.set("project_ids", distinct);
    }
    return body.take();
}

MCPTokenError::MCPTokenError(MCPTokenErrorKind kind, QString sentence, qint32 status)
    : KindedError(kind, std::move(sentence))
    , m_status(status)
{
}

MCPTokenError MCPTokenError::randomGenerationFailed(qint32 status)
{
    return MCPTokenError(MCPTokenErrorKind::randomGenerationFailed,
                         QStringLiteral("Could not generate a secure random token (status: %1).").arg(status), status);
}

// Status 0 stands for no random source failure, since none was involved.
MCPTokenError MCPTokenError::notAuthenticated()
{
    return MCPTokenError(MCPTokenErrorKind::notAuthenticated, QStringLiteral("You must be signed in to manage MCP tokens."), 0);
}

} // namespace quorvel
