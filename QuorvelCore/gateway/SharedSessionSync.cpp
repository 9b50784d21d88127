/*
 * Mirrors the sign-in state into the preferences shared with helper processes. For a signed-in
 * user the sync first waits for the auth client's session, then writes the lower-case user id and
 * the backend address, and ends by revoking a leftover share token; otherwise it removes the
 * account's keys. The user is read from the service, so the service has to update its own state
 * before it asks for a sync.
 */
#include "gateway/SharedSessionSync.h"

#include "gateway/SupabaseService.h"
#include "support/QuorvelError.h"

#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/DateCoding.h"

#include <QtCore/QCryptographicHash>

namespace quorvel {

namespace {
QString keyText(const char16_t *key)
{
    // No length is passed: the key constants are zero-terminated UTF-16 literals.
    return QString::fromUtf16(key);
}

// Outside the coroutines: GCC cannot keep a braced list alive across a suspension.
void removeKeys(Preferences &preferences, const QStringList &keys)
{
    for (const QString &key : keys)
        preferences.remove(key);
}

Json revokeBody(const QString &revokedAt)
{
    return Json{{"revoked_at", revokedAt.toStdString()}};
}

} // namespace

SharedSessionSync::SharedSessionSync(SupabaseService &service)
    : m_service(service)
{
}

QCoro::Task<> SharedSessionSync::sync()
{
    Preferences &shared = m_service.sharedPreferences();
    // A token written by an older build is dropped whatever the state.
    shared.remove(keyText(authTokenKey));
    if (m_service.isAuthenticated() && m_service.currentUser()) {
        std::exception_ptr failure;
        try {
            co_await m_service.client().auth().session();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // A failed session request ends the sync here, so the user id and address written
            // earlier stay as they were.
            m_log.warning(QStringLiteral("⚠️"), QStringLiteral("Failed to sync auth to shared storage: ") + describeError(failure));
            co_return;
        }
        // The user can be signed out during the wait above, and the next step dereferences the
        // optional.
        if (!m_service.currentUser())
            co_return;
        const QString userId = m_service.currentUser()->id.toLower();
        // Another account took over without a sign-out between: the helpers' data of the previous one goes.
        const QString previousUserId = shared.stringValue(keyText(currentUserIdKey)).value_or(QString());
        // This has to run before the new id is written, which would overwrite the one compared
        // here. With "a1" stored and "b2" signed in, both helper keys go; the same id again, or no
        // stored id, keeps them.
        if (!previousUserId.isEmpty() && previousUserId != userId)
            removeKeys(shared, {QStringLiteral("kbd.handoff"), QStringLiteral("kbd.recent")});
        shared.setString(keyText(currentUserIdKey), userId);
        shared.setString(keyText(backendUrlKey), m_service.config().projectURL.toString());
        shared.remove(keyText(anonKeyKey));
        m_log.info(QStringLiteral("✅"), QStringLiteral("Synced auth to shared storage for Share Extension"));
        // Written by the store's own writer on the next turn: no wait for the disk here.
        co_await revokeUnusedShareToken();
        co_return;
    }
    removeKeys(shared, {keyText(currentUserIdKey), keyText(authTokenKey), keyText(shareTokenKey), keyText(shareTokenUserIdKey),
                        keyText(shareTokenCheckedAtKey), QStringLiteral("kbd.handoff"), QStringLiteral("kbd.recent")});
    m_log.info(QStringLiteral("🗑️"), QStringLiteral("Cleared shared auth data"));
}

QCoro::Task<> SharedSessionSync::revokeUnusedShareToken()
{
    Preferences &shared = m_service.sharedPreferences();
    const std::optional<QString> token = shared.stringValue(keyText(shareTokenKey));
    if (!token || token->isEmpty() || !m_service.currentUser())
        co_return;
    // The row is found by the lower-case hex SHA-256 of the token's UTF-8 bytes, 64 characters, so
    // the query does not carry the token itself.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(token->toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString revokedAt = DateCoding::formatInternetDateTimeWithFraction(m_service.clock().now());
    std::exception_ptr failure;
    try {
        PostgrestQuery query = m_service.client().from(QStringLiteral("mcp_tokens"));
        const Json body = revokeBody(revokedAt);
        // The filter on an empty revoked_at leaves a row that is already revoked with its first
        // revocation time.
        query.update(body, WriteOptions{.returning = Returning::minimal})
            .eq(QStringLiteral("token_hash"), hash)
            .is(QStringLiteral("revoked_at"), IsValue::null);
        QCoro::Task<BackendResponse> revoking = query.execute();
        co_await std::move(revoking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_log.warning(QStringLiteral("⚠️"), QStringLiteral("Could not revoke the unused share token: ") + describeError(failure));
        co_return;
    }
    // The token is forgotten after the update went through; after a failure it stays, so a later
    // sync can try again.
    removeKeys(shared, {keyText(shareTokenKey), keyText(shareTokenUserIdKey), keyText(shareTokenCheckedAtKey)});
    m_log.info(QStringLiteral("🔑"), QStringLiteral("Revoked the unused share token this app held"));
}

} // namespace quorvel
