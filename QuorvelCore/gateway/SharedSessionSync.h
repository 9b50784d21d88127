#pragma once

#include "support/Logger.h"

#include <qcoro/qcorotask.h>

namespace quorvel {

class SupabaseService;

// Keeps the preferences shared with helper processes in step with the signed-in state: who is signed
// in and where the backend is. Never writes an access or refresh token there. The user id and the backend address
// stand there while someone is signed in and are cleared when nobody is; when another account takes over, the
// helpers' data of the previous one goes too.
class SharedSessionSync
{
public:
    explicit SharedSessionSync(SupabaseService &service);

    QCoro::Task<> sync();
    // Revokes a share token a helper left in the shared preferences (by its SHA-256), then forgets it.
    QCoro::Task<> revokeUnusedShareToken();

    static constexpr auto currentUserIdKey = u"current_user_id";
    static constexpr auto authTokenKey = u"auth_token";
    static constexpr auto backendUrlKey = u"supabase_url";
    static constexpr auto anonKeyKey = u"supabase_anon_key";
    static constexpr auto shareTokenKey = u"share_token";
    static constexpr auto shareTokenUserIdKey = u"share_token_user_id";
    static constexpr auto shareTokenCheckedAtKey = u"share_token_checked_at";

private:
    SupabaseService &m_service;
    Logger m_log{QStringLiteral("SupabaseService")};
};

} // namespace quorvel
