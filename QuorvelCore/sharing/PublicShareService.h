#pragma once

#include "support/Json.h"
#include "support/QuorvelError.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

enum class ShareErrorKind { failed, notAuthenticated };

// The only error the public share calls throw; its sentence is what the share sheet shows.
class ShareError : public KindedError<ShareErrorKind>
{
public:
    static ShareError failed(QString message) { return ShareError(ShareErrorKind::failed, std::move(message)); }
    static ShareError notAuthenticated()
    {
        return ShareError(ShareErrorKind::notAuthenticated, QStringLiteral("Please sign in to share this entry."));
    }

private:
    using KindedError::KindedError;
};

// A note's read-only public link: read, created and revoked on the backend; nothing is kept here.
class PublicShareService
{
public:
    struct ShareLinkInfo
    {
        QUrl url;
        std::optional<QDateTime> expiresAt;
        friend bool operator==(const ShareLinkInfo &, const ShareLinkInfo &) = default;
    };

    enum class ShareStatus { active, revoked, expired };

    struct ShareRow
    {
        QString token;
        QDateTime expiresAt;
        std::optional<QDateTime> revokedAt;
    };

    static inline const QString revokeRefusedMessage = QStringLiteral("The link could not be turned off. Please try again.");
    static inline const QString malformedLinkMessage = QStringLiteral("The share link came back malformed.");

    // `publicLinkPrefix`: the public reading site's secure address followed by "/share/".
    PublicShareService(SupabaseService &supabaseService, QString publicLinkPrefix);

    // The instance callers use: built once on first use over the shared gateway, with the public link
    // prefix of the backend settings (no read links when it is not configured).
    static PublicShareService &shared();

    const QString &publicLinkPrefix() const { return m_publicLinkPrefix; }

    // The note's live link, or none (never shared, revoked, expired or not a valid address).
    QCoro::Task<std::optional<ShareLinkInfo>> currentShare(QUuid entryId);
    QCoro::Task<ShareLinkInfo> createShare(QUuid entryId);
    QCoro::Task<> revokeShare(QUuid entryId);

    static ShareStatus shareStatus(const ShareRow &row, const QDateTime &now);

private:
    struct CreateResponse
    {
        QString url;
        QString token;
        std::optional<QString> expiresAt;
        static CreateResponse fromJson(const Json &json);
    };
    struct RevokeResponse
    {
        bool revoked = false;
        static RevokeResponse fromJson(const Json &json);
    };

    void requireSignedIn() const;
    // Calls "create-entry-share" with the action; every failure (call or reply) becomes ShareError::failed.
    template<typename Reply>
    QCoro::Task<Reply> callShareFunction(QString action, QUuid entryId);

    SupabaseService &m_supabaseService;
    QString m_publicLinkPrefix;
};

} // namespace quorvel
