// A sign-in whose session the keyring keeps late, or never, in virtual time.
#include "../BackendTestFixture.h"
#include "EventWait.h"
#include "LogCapture.h"

#include "secrets/SecretStore.h"
#include "support/ExitWork.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Keeps what the quit answers: the work it cut short, by kind.
QCoro::Task<> keepCut(QCoro::Task<QMap<ExitWork::Kind, int>> finishing, std::optional<QMap<ExitWork::Kind, int>> &cut)
{
    cut = co_await std::move(finishing);
}

// A keyring as a desktop may have one: it refuses writes until `readyAt` (never without one), or it waits
// on a password prompt nobody answers.
class SlowKeyring final : public SecretStore
{
public:
    explicit SlowKeyring(Clock &clock)
        : m_clock(clock)
    {
    }

    QCoro::Task<> write(QString key, QByteArray value) override
    {
        ++writes;
        if (waitsOnAPrompt)
            co_await m_clock.sleep(std::chrono::hours(24 * 365));
        if (!readyAt || m_clock.monotonic() < *readyAt)
            throw SecretStoreError(u"Could not store a secret in the system keyring: No such object path"_s);
        values.insert(key, value);
    }
    QCoro::Task<std::optional<QByteArray>> read(QString key) override
    {
        const auto found = values.constFind(key);
        co_return found == values.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    QCoro::Task<> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }

    std::optional<Clock::Duration> readyAt;
    bool waitsOnAPrompt = false;
    int writes = 0;
    QHash<QString, QByteArray> values;

private:
    Clock &m_clock;
};

class SessionKeptLateTest : public ::testing::Test
{
protected:
    SessionKeptLateTest()
    {
        client = std::make_unique<BackendClient>(backend.url(), testAnonKey, sessions, clock,
                                                 BackendClientOptions{.autoRefreshToken = false, .storageKey = u"session"_s});
        backend.on("POST", "/auth/v1/token",
                   ScriptedReply::json(200, sessionJson("access-1", "refresh-1", clock.now().toSecsSinceEpoch() + 3600)));
    }

    std::shared_ptr<TaskOutcome> signInInBackground()
    {
        auto outcome = std::make_shared<TaskOutcome>();
        running = trackOutcome(client->auth().signInWithPassword(u"ada@example.com"_s, u"pw-secret"_s), outcome);
        return outcome;
    }

    // Virtual time moves a second at a time, the event loop running after each step.
    void advance(std::chrono::seconds by)
    {
        for (auto passed = 0s; passed < by; passed += 1s) {
            clock.advance(1s);
            QCoreApplication::processEvents();
        }
    }

    bool signedIn() const { return client->auth().currentSession().has_value(); }

    LogCapture log;
    BackendDouble backend;
    ManualClock clock;
    SlowKeyring keyring{clock};
    SecretSessionStore sessions{keyring};
    std::unique_ptr<BackendClient> client;
    QCoro::Task<> running;
};

TEST_F(SessionKeptLateTest, AKeyringTwelveSecondsLateKeepsTheSessionWithoutAWord)
{
    keyring.readyAt = clock.monotonic() + 12s;
    QSignalSpy problems(&client->auth(), &AuthClient::storeProblemChanged);
    auto outcome = signInInBackground();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 20000));
    EXPECT_FALSE(outcome->error) << "the sign-in is the user's, whatever the keyring says";
    EXPECT_TRUE(signedIn());
    EXPECT_TRUE(keyring.values.isEmpty());

    advance(20s);
    ASSERT_TRUE(keyring.values.contains(u"session"_s)) << "tried again until the keyring took it";
    EXPECT_TRUE(keyring.values.value(u"session"_s).contains("access-1"));
    EXPECT_GT(keyring.writes, 2);
    EXPECT_TRUE(client->auth().storeProblem().isEmpty());
    EXPECT_EQ(problems.size(), 0);
    const int writes = keyring.writes;
    advance(200s);
    EXPECT_EQ(keyring.writes, writes) << "nothing more once it is kept";
    EXPECT_FALSE(log.contains(u"access-1"_s));
}

// Refused for good, or waiting on its own prompt: the user stays signed in, and is told once.
TEST_F(SessionKeptLateTest, AKeyringThatNeverKeepsItIsSaidOnceAndNotWaitedOnForEver)
{
    for (const bool prompt : {false, true}) {
        SCOPED_TRACE(prompt ? "waits on a prompt" : "refuses");
        keyring.waitsOnAPrompt = prompt;
        runTask(client->auth().signOut());
        QSignalSpy problems(&client->auth(), &AuthClient::storeProblemChanged);
        const auto startedAt = clock.monotonic();
        const int writesBefore = keyring.writes;
        auto outcome = signInInBackground();
        // The sign-in's answer has come and the keyring is asked.
        ASSERT_TRUE(waitUntil([&] { return keyring.writes > writesBefore; }, 20000));
        if (prompt) {
            advance(9s);
            EXPECT_FALSE(outcome->done) << "a prompt being answered is given a moment";
            advance(1s);
        }
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 20000));
        EXPECT_FALSE(outcome->error);
        EXPECT_LE(clock.monotonic() - startedAt, AuthClient::sessionStoreWait) << "the sign-in waited on the keyring for ever";
        EXPECT_TRUE(signedIn());

        advance(std::chrono::duration_cast<std::chrono::seconds>(AuthClient::sessionStoreGiveUp) - 5s);
        EXPECT_EQ(problems.size(), 0) << "still trying";
        advance(60s);
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(client->auth().storeProblem(), u"Couldn't save your sign-in in the keyring: you'll be asked to sign in next time"_s);
        const int writes = keyring.writes;
        advance(600s);
        EXPECT_EQ(problems.size(), 1) << "said once";
        EXPECT_EQ(keyring.writes, writes) << "no more tries after it was said";
        EXPECT_TRUE(signedIn()) << "the user stays signed in for this run";
        EXPECT_TRUE(keyring.values.isEmpty());
    }
}

// The tries gave up and said so; the keyring then answers and a refresh's session is kept: the sentence goes.
TEST_F(SessionKeptLateTest, TheNotKeptSentenceGoesOnceALaterSessionIsKept)
{
    auto outcome = signInInBackground();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 20000));
    advance(std::chrono::duration_cast<std::chrono::seconds>(AuthClient::sessionStoreGiveUp) + 60s);
    ASSERT_EQ(client->auth().storeProblem(), AuthClient::sessionNotKeptSentence);

    keyring.readyAt = clock.monotonic();
    backend.replace("POST", "/auth/v1/token", [this](const RecordedRequest &) {
        return ScriptedReply::json(200, sessionJson("access-2", "refresh-2", clock.now().toSecsSinceEpoch() + 3600));
    });
    runTask(client->auth().refreshSession());
    ASSERT_TRUE(waitUntil([&] { return keyring.values.contains(u"session"_s); }, 20000));
    EXPECT_TRUE(client->auth().storeProblem().isEmpty()) << "the sentence outlived its cause";
}

// A sign-out ends the tries: nothing of the signed-out session reaches the keyring later.
TEST_F(SessionKeptLateTest, ASignOutEndsTheTries)
{
    keyring.readyAt = clock.monotonic() + 12s;
    auto outcome = signInInBackground();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 20000));
    runTask(client->auth().signOut());
    advance(60s);
    EXPECT_FALSE(keyring.values.contains(u"session"_s));
    EXPECT_TRUE(client->auth().storeProblem().isEmpty());
}

// A quit while the keyring holds the session's write (a prompt nobody answers, a keyring that has hung): the quit
// gives the write a few seconds, not the whole of its own bound, and the session goes nowhere else meanwhile.
TEST_F(SessionKeptLateTest, AQuitOverAKeyringThatHoldsTheWriteGoesOnAfterAFewSeconds)
{
    keyring.waitsOnAPrompt = true;
    auto outcome = signInInBackground();
    ASSERT_TRUE(waitUntil([&] { return keyring.writes > 0; }, 20000));
    advance(std::chrono::duration_cast<std::chrono::seconds>(AuthClient::sessionStoreWait));
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 20000));
    ASSERT_TRUE(signedIn());

    ExitWork exit(clock);
    exit.addStep(nullptr, ExitWork::Kind::signIn, [this] { return client->auth().sessionKept(); });
    std::optional<QMap<ExitWork::Kind, int>> cut;
    QCoro::Task<> quitting = keepCut(exit.finish(std::chrono::seconds(25)), cut);
    const auto patience = std::chrono::duration_cast<std::chrono::seconds>(AuthClient::sessionKeptAtQuitWait);
    advance(patience - 1s);
    EXPECT_FALSE(cut) << "the write still out is given a moment";
    advance(1s);
    ASSERT_TRUE(waitUntil([&] { return cut.has_value(); }, 20000)) << "the quit waited on the keyring past its few seconds";
    EXPECT_EQ(*cut, (QMap<ExitWork::Kind, int>{}));
    EXPECT_TRUE(log.contains(u"The session store has not kept the newest session within 3 s of the quit; quitting without it"_s))
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(keyring.values.isEmpty());
    EXPECT_FALSE(log.contains(u"access-1"_s));
    EXPECT_FALSE(log.contains(u"refresh-1"_s));
}

} // namespace
} // namespace quorvel::test
