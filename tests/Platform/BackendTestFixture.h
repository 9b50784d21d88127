/*
 * Gives tests a backend client whose server, clock and secret store are all held in the fixture.
 * The constructor builds the client over those members, signIn scripts a token answer dated from
 * the fixture's clock and drops the requests it caused, and errorOf turns a failing task into a
 * value to compare.
 */
#pragma once

#include "BackendDouble.h"
#include "ManualClock.h"
#include "TaskErrors.h"
#include "TaskRunner.h"

#include "backend/AuthSessionStore.h"
#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "secrets/InMemorySecretStore.h"

#include <gtest/gtest.h>

namespace quorvel::test {

inline const QString testAnonKey = QStringLiteral("anon-key-123");

inline nlohmann::ordered_json sessionJson(const std::string &access, const std::string &refresh, qint64 expiresAt)
{
    // expires_in is fixed at an hour while expires_at comes from the caller, so a caller that
    // wants both to agree on a shorter life overwrites expires_in.
    return {{"access_token", access},
            {"token_type", "bearer"},
            {"expires_in", 3600},
            {"expires_at", expiresAt},
            {"refresh_token", refresh},
            {"user", {{"id", "2b5a1c9e-0000-4000-8000-000000000001"}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}}};
}

// A client talking to a fresh backend double, in virtual time.
class BackendClientTest : public ::testing::Test
{
protected:
    BackendClientTest()
        : sessions(secrets)
    {
        makeClient();
    }

    void makeClient()
    {
        // Renewal is off so that no refresh goes out which the test did not ask for.
        client = std::make_unique<BackendClient>(backend.url(), testAnonKey, sessions, clock,
                                                 BackendClientOptions{.autoRefreshToken = false, .storageKey = QStringLiteral("session")});
    }

    qint64 nowSecs() const { return clock.now().toSecsSinceEpoch(); }

    // Signs in with a password against a scripted token endpoint.
    void signIn(const std::string &access = "access-1", qint64 lifetime = 3600)
    {
        backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson(access, "refresh-1", nowSecs() + lifetime)));
        runTask(client->auth().signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("pw-secret")));
        backend.clearRequests();
    }

    // The BackendError a task fails with (a test failure and a placeholder error otherwise).
    template<typename T>
    static BackendError errorOf(QCoro::Task<T> task)
    {
        return test::errorOf<BackendError>(std::move(task)).value_or(BackendError(BackendErrorKind::http, QStringLiteral("none")));
    }

    BackendDouble backend;
    ManualClock clock;
    InMemorySecretStore secrets;
    SecretSessionStore sessions;
    // Declared last so that it is destroyed first: it was built over backend, sessions and clock,
    // and sessions over secrets.
    std::unique_ptr<BackendClient> client;
};

} // namespace quorvel::test
