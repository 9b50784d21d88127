#pragma once

#include "BackendServiceFixture.h"

#include "LogCapture.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace quorvel::test {

inline const QString gatewayAnonKey = QStringLiteral("anon-key-xyz");
inline const QString gatewayUserId = QStringLiteral("2B5A1C9E-0000-4000-8000-000000000001");

inline nlohmann::ordered_json gatewaySessionJson(const std::string &access, const std::string &refresh, qint64 expiresAt,
                                                 const std::string &userId = "2b5a1c9e-0000-4000-8000-000000000001")
{
    return {{"access_token", access},
            {"token_type", "bearer"},
            {"expires_in", 3600},
            {"expires_at", expiresAt},
            {"refresh_token", refresh},
            {"user", {{"id", userId}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}}};
}

// A service over a fresh backend double, in virtual time, with in-memory preferences and analytics.
class GatewayTest : public BackendServiceTest
{
protected:
    GatewayTest()
        : BackendServiceTest(gatewayAnonKey)
    {
    }

    qint64 nowSecs() const { return clock.now().toSecsSinceEpoch(); }

    // Puts a session in the store as a previous run left it.
    void storeSession(const std::string &access, qint64 lifetime = 3600)
    {
        const auto json = gatewaySessionJson(access, "refresh-1", nowSecs() + lifetime);
        runTask(sessions.store(QStringLiteral("session"), QByteArray::fromStdString(json.dump())));
    }

    // Signs the client in against a scripted token endpoint (emits the signed-in event).
    void signInClient(const std::string &access = "access-1")
    {
        backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, gatewaySessionJson(access, "refresh-1", nowSecs() + 3600)));
        runTask(client.auth().signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("pw-secret")));
    }

    // Turns the event loop until `done` holds (the local double answers at once).
    static bool waitUntil(const std::function<bool()> &done);

};

inline bool GatewayTest::waitUntil(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, 5000);
}

} // namespace quorvel::test
