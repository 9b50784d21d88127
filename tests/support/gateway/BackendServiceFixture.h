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
// preferences, secrets and analytics. The gateway fixtures build on it with their own public key.
class BackendServiceTest : public ::testing::Test
{
protected:
    // Defined in the .cpp: every gateway test would otherwise compile the whole construction again.
    explicit BackendServiceTest(const QString &anonKey);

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

} // namespace quorvel::test
