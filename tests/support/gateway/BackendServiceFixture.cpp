#include "BackendServiceFixture.h"

namespace quorvel::test {

BackendServiceRig::BackendServiceRig(const QString &anonKey)
    : sessions(secrets)
    , client(backend.url(), anonKey, sessions, clock,
             BackendClientOptions{.autoRefreshToken = false, .storageKey = QStringLiteral("session")})
    , service(SupabaseService::Collaborators{client, SupabaseConfig{backend.url(), anonKey}, standard, shared,
                                             analytics, clock, notifications})
{
}

} // namespace quorvel::test
