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

    static nlohmann::ordered_json sessionJson(qint64 expiresAt);
    // Signs the client in and publishes the user, then forgets the sign-in requests.
    void signIn();
    static nlohmann::ordered_json profileRow(nlohmann::ordered_json extra = nlohmann::ordered_json::object());
};

} // namespace quorvel::test
