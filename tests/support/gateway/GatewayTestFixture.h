#pragma once

#include "BackendServiceFixture.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace quorvel::test {

inline const QString gatewayAnonKey = QStringLiteral("anon-key-xyz");
inline const QString gatewayUserId = QStringLiteral("2B5A1C9E-0000-4000-8000-000000000001");

// A stored session's JSON as the auth endpoint answers it.
nlohmann::ordered_json gatewaySessionJson(const std::string &access, const std::string &refresh, qint64 expiresAt,
                                          const std::string &userId = "2b5a1c9e-0000-4000-8000-000000000001");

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
    void storeSession(const std::string &access, qint64 lifetime = 3600);
    // Signs the client in against a scripted token endpoint (emits the signed-in event).
    void signInClient(const std::string &access = "access-1");

    // Turns the event loop until `done` holds (the local double answers at once).
    static bool waitUntil(const std::function<bool()> &done);
};

} // namespace quorvel::test
