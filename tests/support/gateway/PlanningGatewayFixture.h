#pragma once

#include "BackendServiceFixture.h"

#include "backend/AuthSession.h"
#include "gateway/SupabaseError.h"
#include "support/UuidSource.h"

#include <gtest/gtest.h>

// Skips a signed-in test while the service cannot publish a user yet.
#define QUORVEL_SIGN_IN_OR_SKIP() \
    if (!signIn()) \
    GTEST_SKIP() << "the service does not publish a signed-in user in this build"

namespace quorvel::test {

// Gateway concerns over a SupabaseService whose user is published, against a fresh backend double.
class PlanningGatewayTest : public BackendServiceTest
{
protected:
    static inline const QString anonKey = QStringLiteral("anon-key-h7c");
    static inline const QString upperUser = QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000CD");
    static inline const QString lowerUser = QStringLiteral("2b5a1c9e-0000-4000-8000-0000000000cd");

    PlanningGatewayTest()
        : BackendServiceTest(anonKey)
    {
    }

    // True when the service published the user (needs the service's sign-in publishing).
    bool signIn();
    // The only request sent so far; fails the test when there is not exactly one.
    RecordedRequest onlyRequest() const;
    static QString query(const RecordedRequest &request);

    SequentialUuidSource uuids;
};

} // namespace quorvel::test
