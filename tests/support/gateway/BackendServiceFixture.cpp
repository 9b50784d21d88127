/*
 * Wires a service and its client to one backend double, sharing a manual clock and in-memory
 * stores, and offers a round trip that flushes earlier answers.
 */
#include "BackendServiceFixture.h"

#include "EventWait.h"

#include "backend/PostgrestQuery.h"

namespace quorvel::test {

// Members are built in their declared order, so `backend`, `clock` and `sessions` must stay
// declared before `client`, and `service` after everything it is given.
BackendServiceRig::BackendServiceRig(const QString &anonKey)
    : sessions(secrets)
    , client(backend.url(), anonKey, sessions, clock,
             BackendClientOptions{.autoRefreshToken = false, .storageKey = QStringLiteral("session")})
    , service(SupabaseService::Collaborators{client, SupabaseConfig{backend.url(), anonKey}, standard, shared,
                                             analytics, clock, notifications})
{
}

void BackendServiceRig::roundTrip()
{
    backend.on("POST", "/rest/v1/rpc/test_round_trip", ScriptedReply::json(200, nullptr));
    const BackendResponse answered = runTask(client.rpc(QStringLiteral("test_round_trip")).execute());
    EXPECT_EQ(answered.status, 200) << "the round trip came back";
    EXPECT_TRUE(settleEvents());
}

} // namespace quorvel::test
