#pragma once

#include "BackendDouble.h"
#include "ManualClock.h"
#include "TaskErrors.h"
#include "TaskRunner.h"

#include "analytics/AnalyticsService.h"
#include "backend/AuthSessionStore.h"
#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "gateway/SupabaseService.h"
#include "preferences/InMemoryPreferences.h"
#include "secrets/InMemorySecretStore.h"
#include "support/NotificationCenter.h"

#include <gtest/gtest.h>

namespace quorvel::test {

// A SupabaseService over a client of a fresh backend double, in virtual time, with in-memory
// preferences, secrets and analytics; a plain member set, so fixtures of other kinds can hold one.
struct BackendServiceRig
{
    // Defined in the .cpp: every gateway test would otherwise compile the whole construction again.
    explicit BackendServiceRig(const QString &anonKey);

    // A request through the client that the double answers at once: every answer the double sent before it has
    // been read by the client's one network thread and handed to the code that asked, so once the loop has
    // settled too, a check that nothing came of an earlier answer is final. (The request is recorded.)
    void roundTrip();

    BackendDouble backend;
    ManualClock clock;
    InMemorySecretStore secrets;
    SecretSessionStore sessions;
    BackendClient client;
    InMemoryPreferences standard;
    InMemoryPreferences shared;
    InMemoryAnalyticsService analytics;
    NotificationCenter notifications;
    SupabaseService service;
};

// The gateway fixtures build on it with their own public key.
class BackendServiceTest : public ::testing::Test, public BackendServiceRig
{
protected:
    explicit BackendServiceTest(const QString &anonKey)
        : BackendServiceRig(anonKey)
    {
    }
};

} // namespace quorvel::test
