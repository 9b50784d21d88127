#pragma once

#include "BackendServiceFixture.h"

#include "LogCapture.h"

#include "gateway/SupabaseError.h"

#include <gtest/gtest.h>

namespace quorvel::test {

// A gateway concern over a SupabaseService and a fresh backend double, in virtual time.
class SignedInGatewayTest : public BackendServiceTest
{
protected:
    static inline const QString anonKey = QStringLiteral("anon-key-h6b");
    static inline const QByteArray upperId = "2B5A1C9E-0000-4000-8000-0000000000AB";
    static inline const QByteArray lowerId = "2b5a1c9e-0000-4000-8000-0000000000ab";

    SignedInGatewayTest()
        : BackendServiceTest(anonKey)
    {
    }

    static nlohmann::ordered_json sessionJson(qint64 expiresAt)
    {
        return {{"access_token", "access-secret-1"},
                {"token_type", "bearer"},
                {"expires_in", 3600},
                {"expires_at", expiresAt},
                {"refresh_token", "refresh-secret-1"},
                {"user", {{"id", lowerId.toStdString()}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}}};
    }

    // Signs the client in and publishes the user, then forgets the sign-in requests.
    void signIn()
    {
        backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson(clock.now().toSecsSinceEpoch() + 3600)));
        runTask(client.auth().signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("pw-secret")));
        service.publishSignedIn(BackendUser::fromJson(sessionJson(0)["user"]));
        backend.clearRequests();
    }

    static nlohmann::ordered_json profileRow(nlohmann::ordered_json extra = nlohmann::ordered_json::object())
    {
        nlohmann::ordered_json row{{"id", lowerId.toStdString()},
                                   {"email", "ada@example.com"},
                                   {"created_at", "2026-01-01T10:00:00.123456+00:00"},
                                   {"updated_at", "2026-01-05T09:00:00+00:00"}};
        row.update(extra);
        return row;
    }

};

} // namespace quorvel::test
