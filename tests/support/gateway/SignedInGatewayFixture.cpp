/*
 * Brings client and service to a signed-in state for the same user and builds the session and
 * profile JSON for it. `signIn()` must run before the calls a test wants to inspect, because it
 * clears the recorded requests at its end.
 */
#include "SignedInGatewayFixture.h"

namespace quorvel::test {

nlohmann::ordered_json SignedInGatewayTest::sessionJson(qint64 expiresAt)
{
    return {{"access_token", "access-secret-1"},
            {"token_type", "bearer"},
            {"expires_in", 3600},
            {"expires_at", expiresAt},
            {"refresh_token", "refresh-secret-1"},
            {"user", {{"id", lowerId.toStdString()}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}}};
}

void SignedInGatewayTest::signIn()
{
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson(clock.now().toSecsSinceEpoch() + 3600)));
    runTask(client.auth().signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("pw-secret")));
    // The service is told of the user separately from the client's sign-in. Only "user" is taken
    // from this JSON, so the expiry of 0 has no effect.
    service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
    backend.clearRequests();
}

nlohmann::ordered_json SignedInGatewayTest::profileRow(nlohmann::ordered_json extra)
{
    nlohmann::ordered_json row{{"id", lowerId.toStdString()},
                               {"email", "ada@example.com"},
                               {"created_at", "2026-01-01T10:00:00.123456+00:00"},
                               {"updated_at", "2026-01-05T09:00:00+00:00"}};
    // Keys in `extra` replace the defaults or are added; a null value stays in the row as null.
    row.update(extra);
    return row;
}

} // namespace quorvel::test
