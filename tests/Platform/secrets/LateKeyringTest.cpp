#include "../BackendTestFixture.h"
#include "EventWait.h"
#include "LogCapture.h"
#include "PrivateKeyring.h"

#include "secrets/KeychainSecretStore.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QString storedKey = u"session"_s;

// Sign-in through the real keyring: the client keeps its session in the Secret Service of a private bus,
// with the store's retries in virtual time.
class LateKeyring : public ::testing::Test
{
protected:
    LateKeyring()
    {
        client = std::make_unique<BackendClient>(backend.url(), testAnonKey, sessions, clock,
                                                 BackendClientOptions{.autoRefreshToken = false, .storageKey = storedKey});
        backend.on("POST", "/auth/v1/token",
                   ScriptedReply::json(200, sessionJson("access-1", "refresh-1", clock.now().toSecsSinceEpoch() + 3600)));
    }
    ~LateKeyring() override
    {
        // The keyring's library (GIO) ends a process by SIGTERM once the session bus it speaks to is gone, and its
        // thread goes on turning: the private bus goes with this fixture, after the test, as the process ends.
        std::signal(SIGTERM, SIG_IGN);
    }

    void SetUp() override
    {
        if (!keyring.busRunning())
            GTEST_FAIL() << keyring.problem().toStdString();
    }

    std::shared_ptr<TaskOutcome> signInInBackground()
    {
        auto outcome = std::make_shared<TaskOutcome>();
        running = trackOutcome(client->auth().signInWithPassword(u"ada@example.com"_s, u"pw-secret"_s), outcome);
        return outcome;
    }

    // How often the store has said it tries again (it says so just before it waits on the clock).
    qsizetype retries() const
    {
        qsizetype count = 0;
        for (const QString &line : log.lines())
            count += line.contains(u"[Keyring] The system keyring"_s) ? 1 : 0;
        return count;
    }

    // Waits in real time for the next try to fail (true) or the task to end (false).
    bool nextRetry(const TaskOutcome &outcome, qsizetype &seen)
    {
        EXPECT_TRUE(waitUntil([&] { return outcome.done || retries() > seen; }, 30000)) << "the keyring never answered";
        seen = retries();
        return !outcome.done;
    }

    // Moves virtual time a second past each wait of the store until the task ends.
    bool driveUntilDone(const TaskOutcome &outcome)
    {
        qsizetype seen = retries();
        for (int turn = 0; turn < 60; ++turn) {
            if (outcome.done)
                return true;
            clock.advance(1s);
            if (!nextRetry(outcome, seen))
                return true;
        }
        return outcome.done;
    }

    static std::string message(const std::exception_ptr &error)
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const std::exception &failure) {
            return failure.what();
        }
        return {};
    }

    PrivateKeyring keyring;
    LogCapture log;
    BackendDouble backend;
    ManualClock clock;
    KeychainSecretStore secrets{u"tuvo-late-keyring-test"_s, clock};
    SecretSessionStore sessions{secrets};
    std::unique_ptr<BackendClient> client;
    QCoro::Task<> running;
};

// One suite per case: each runs alone in its process, on a bus of its own.
class KeyringWithoutItsCollectionYet : public LateKeyring {};
class KeyringNotOnTheBusYet : public LateKeyring {};
class KeyringThatNeverAnswers : public LateKeyring {};

TEST_F(KeyringWithoutItsCollectionYet, SignInFinishesOnceTheCollectionAppears)
{
    ASSERT_TRUE(keyring.startKeyring());
    ASSERT_EQ(keyring.defaultAlias(), u"/"_s) << "the keyring starts with no collection";

    // The start-up read finds nothing yet, and waits for the collection rather than answering "signed out".
    auto restoring = std::make_shared<TaskOutcome>();
    QCoro::Task<> reading = trackOutcome(secrets.read(storedKey), restoring);
    qsizetype seen = 0;
    ASSERT_TRUE(nextRetry(*restoring, seen)) << message(restoring->error);
    EXPECT_TRUE(log.contains(u"[Keyring] The system keyring has no collection yet; trying again"_s));

    auto outcome = signInInBackground();
    ASSERT_TRUE(nextRetry(*outcome, seen)) << message(outcome->error);
    EXPECT_TRUE(log.contains(u"[Keyring] The system keyring is not ready ("_s)) << log.lines().join(u'\n').toStdString();

    clock.advance(1s); // the collection comes a second late
    ASSERT_TRUE(keyring.makeDefaultCollection());
    ASSERT_TRUE(driveUntilDone(*outcome));
    EXPECT_FALSE(outcome->error) << message(outcome->error);
    ASSERT_TRUE(driveUntilDone(*restoring));
    EXPECT_FALSE(restoring->error) << message(restoring->error);

    // The session really is in the keyring: a fresh store reads it back.
    KeychainSecretStore again(u"tuvo-late-keyring-test"_s, clock);
    const std::optional<QByteArray> stored = runTask(again.read(storedKey));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains("access-1"));
}

TEST_F(KeyringNotOnTheBusYet, AWriteWaitsUntilTheKeyringJoinsTheBusAndMakesItsCollection)
{
    auto outcome = signInInBackground();
    qsizetype seen = 0;
    ASSERT_TRUE(nextRetry(*outcome, seen)) << message(outcome->error);

    ASSERT_TRUE(keyring.startKeyring());
    clock.advance(1s);
    ASSERT_TRUE(keyring.makeDefaultCollection());
    ASSERT_TRUE(driveUntilDone(*outcome));
    EXPECT_FALSE(outcome->error) << message(outcome->error);
    const std::optional<QByteArray> stored = runTask(secrets.read(storedKey));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains("access-1"));
}

// The sign-in itself goes through (the session is kept trying in the background, see SessionKeptLateTest);
// the keyring's own sentence is what the log says once the store's patience ran out.
TEST_F(KeyringThatNeverAnswers, SignInGoesOnWithTheKeyringSentenceOnceItsPatienceRanOut)
{
    const auto startedAt = clock.monotonic();
    auto outcome = signInInBackground();
    qsizetype seen = 0;
    ASSERT_TRUE(nextRetry(*outcome, seen)) << message(outcome->error);
    // Each wait passes exactly: still trying after 3.75 s of its 5.
    for (const auto pause : {250ms, 500ms, 1000ms, 1000ms, 1000ms}) {
        clock.advance(pause);
        ASSERT_TRUE(nextRetry(*outcome, seen)) << "gave up early: " << message(outcome->error);
    }
    ASSERT_TRUE(driveUntilDone(*outcome));
    EXPECT_GE(clock.monotonic() - startedAt, KeychainSecretStore::lateKeyringPatience);
    EXPECT_FALSE(outcome->error) << message(outcome->error);
    EXPECT_TRUE(client->auth().currentSession());
    EXPECT_TRUE(log.contains(u"The session store did not keep the session yet: Could not store a secret in the system keyring: "
                             u"The name org.freedesktop.secrets was not provided by any .service files"_s))
        << log.lines().join(u'\n').toStdString();
}

} // namespace
} // namespace quorvel::test
