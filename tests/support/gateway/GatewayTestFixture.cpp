/*
 * Gives gateway tests two ways to a session: written straight into the store, or obtained by a
 * client sign-in against a scripted token answer. Both use the same JSON builder and the rig's
 * manual clock.
 */
#include "GatewayTestFixture.h"
#include "EventWait.h"

#include <QtTest/QTest>

namespace quorvel::test {

nlohmann::ordered_json gatewaySessionJson(const std::string &access, const std::string &refresh, qint64 expiresAt,
                                          const std::string &userId)
{
    return {{"access_token", access},
            {"token_type", "bearer"},
            {"expires_in", 3600},
            {"expires_at", expiresAt},
            {"refresh_token", refresh},
            {"user", {{"id", userId}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}}};
}

void GatewayTest::storeSession(const std::string &access, qint64 lifetime)
{
    // Only `expires_at` follows `lifetime`; `expires_in` stays 3600. A lifetime of -10 stores a
    // session that expired ten seconds ago.
    const auto json = gatewaySessionJson(access, "refresh-1", nowSecs() + lifetime);
    runTask(sessions.store(QStringLiteral("session"), QByteArray::fromStdString(json.dump())));
}

void GatewayTest::signInClient(const std::string &access)
{
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, gatewaySessionJson(access, "refresh-1", nowSecs() + 3600)));
    runTask(client.auth().signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("pw-secret")));
}

bool GatewayTest::waitUntil(const std::function<bool()> &done)
{
    // The `test::` qualifier is needed because this member hides the free function of the same
    // name.
    return test::waitUntil(done, 5000);
}

} // namespace quorvel::test
