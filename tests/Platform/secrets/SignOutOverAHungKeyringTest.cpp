// A sign-in that ends while the keyring does not answer stays ended at the next start, in virtual time.
#include "../BackendTestFixture.h"
#include "EventWait.h"
#include "HeldWorkers.h"
#include "LogCapture.h"
#include "TempFolderTest.h"

#include "secrets/SecretStore.h"
#include "support/StoredFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// A keyring that has hung once it handed over what it holds: writes and removals get no answer, and fail after
// D-Bus's 25 s; reads still answer. `hung` false: it answers everything at once; `removalsHang`: only removals
// time out, writes are kept.
class HungKeyring final : public SecretStore
{
public:
    explicit HungKeyring(Clock &clock)
        : m_clock(clock)
    {
    }

    QCoro::Task<> write(QString key, QByteArray value) override
    {
        if (hung) {
            co_await m_clock.sleep(25s);
            throw SecretStoreError(u"Could not store a secret in the system keyring: Did not receive a reply"_s);
        }
        values.insert(key, value);
    }
    QCoro::Task<std::optional<QByteArray>> read(QString key) override
    {
        const auto found = values.constFind(key);
        co_return found == values.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    QCoro::Task<> remove(QString key) override
    {
        if (hung || removalsHang) {
            co_await m_clock.sleep(25s);
            throw SecretStoreError(u"Could not remove a secret from the system keyring: Did not receive a reply"_s);
        }
        values.remove(key);
    }

    bool hung = false;
    bool removalsHang = false;
    QHash<QString, QByteArray> values;

private:
    Clock &m_clock;
};

nlohmann::ordered_json sessionOf(const std::string &userId, const std::string &access, qint64 expiresAt)
{
    nlohmann::ordered_json json = sessionJson(access, "refresh-" + access, expiresAt);
    json["user"]["id"] = userId;
    return json;
}

const std::string adaId = "2b5a1c9e-0000-4000-8000-000000000001";
const std::string benId = "2b5a1c9e-0000-4000-8000-000000000002";

class SignOutOverAHungKeyringTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        startClient();
        backend.on("POST", "/auth/v1/logout", ScriptedReply{.status = 204, .body = {}, .headers = {}});
    }

    // A start of the app: a client of its own over the same keyring and the same folder of settings.
    void startClient()
    {
        client.reset();
        client = std::make_unique<BackendClient>(backend.url(), testAnonKey, sessions, clock,
                                                 BackendClientOptions{.autoRefreshToken = false,
                                                                      .storageKey = u"session"_s,
                                                                      .signOutRecordPath = pathTo(u"ended-sign-ins"_s)});
    }

    void signInAs(const std::string &userId, const std::string &access)
    {
        const ScriptedReply reply = ScriptedReply::json(200, sessionOf(userId, access, clock.now().toSecsSinceEpoch() + 3600));
        backend.replace("POST", "/auth/v1/token", [reply](const RecordedRequest &) { return reply; });
        auto outcome = std::make_shared<TaskOutcome>();
        running = trackOutcome(client->auth().signInWithPassword(u"someone@example.com"_s, u"pw-secret"_s), outcome);
        for (int second = 0; !outcome->done && second < 30; ++second) {
            waitUntil([&] { return outcome->done; }, 50);
            clock.advance(1s);
        }
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 20000));
        ASSERT_FALSE(outcome->error);
    }

    // What the next start restores: the user id of its session, empty when it starts signed out.
    QString restoredUser()
    {
        startClient();
        try {
            return runTask(client->auth().session()).user.id;
        } catch (const BackendError &error) {
            EXPECT_EQ(error.kind(), BackendErrorKind::noSession);
        }
        return {};
    }

    BackendDouble backend;
    ManualClock clock;
    HungKeyring keyring{clock};
    SecretSessionStore sessions{keyring};
    std::unique_ptr<BackendClient> client;
    QCoro::Task<> running;
};

struct EndingWay
{
    const char *name;
    std::function<QCoro::Task<>(AuthClient &)> end;
};

// Every way a sign-in ends: shown as ended at once, ended at the next start, and removed once the keyring answers.
TEST_F(SignOutOverAHungKeyringTest, AnEndedSignInIsShownAtOnceAndNotRestoredByTheNextStart)
{
    const QList<EndingWay> ways{
        {"sign-out", [](AuthClient &auth) { return auth.signOut(SignOutScope::local); }},
        {"account deletion's sign-out", [](AuthClient &auth) { return auth.signOut(SignOutScope::global); }},
        {"the server refuses the refresh", [](AuthClient &auth) -> QCoro::Task<> {
             try {
                 co_await auth.refreshSession();
             } catch (const BackendError &) {
             }
         }},
    };
    for (const EndingWay &way : ways) {
        SCOPED_TRACE(way.name);
        keyring.hung = false;
        startClient();
        signInAs(adaId, "access-ada");
        ASSERT_TRUE(keyring.values.contains(u"session"_s));
        const ScriptedReply refused =
            ScriptedReply::json(400, {{"error", "invalid_grant"}, {"error_description", "Refresh Token Not Found"}});
        backend.replace("POST", "/auth/v1/token", [refused](const RecordedRequest &) { return refused; });

        keyring.hung = true;
        QSignalSpy problems(&client->auth(), &AuthClient::storeProblemChanged);
        auto outcome = std::make_shared<TaskOutcome>();
        running = trackOutcome(way.end(client->auth()), outcome);
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 5000)) << "the ending waited on the keyring";
        EXPECT_FALSE(outcome->error);
        EXPECT_FALSE(client->auth().currentSession());
        clock.advance(AuthClient::signOutHeldAfter);
        QCoreApplication::processEvents();
        EXPECT_EQ(client->auth().storeProblem(), AuthClient::signOutHeldSentence) << "the keyring holding it back is said";

        // Quit while the keyring still holds it; it answers again by the next start.
        keyring.hung = false;
        EXPECT_EQ(restoredUser(), QString()) << "the next start came back signed in";
        ASSERT_TRUE(waitUntil([&] { return keyring.values.isEmpty(); }, 5000)) << "the keyring's copy was not removed";
        EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(pathTo(u"ended-sign-ins"_s)); }, 20000));
        EXPECT_EQ(restoredUser(), QString());
        EXPECT_TRUE(client->auth().storeProblem().isEmpty());
    }
}

TEST_F(SignOutOverAHungKeyringTest, ASignOutIsKeptOnceTheKeyringAnswersInTheSameRun)
{
    signInAs(adaId, "access-ada");
    keyring.hung = true;
    runTask(client->auth().signOut());
    clock.advance(AuthClient::signOutHeldAfter);
    QCoreApplication::processEvents();
    ASSERT_EQ(client->auth().storeProblem(), AuthClient::signOutHeldSentence);

    keyring.hung = false;
    for (int second = 0; second < 60 && !keyring.values.isEmpty(); ++second) {
        clock.advance(1s);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(keyring.values.isEmpty()) << "tried again until the keyring removed it";
    EXPECT_TRUE(client->auth().storeProblem().isEmpty()) << "the notice outlived its cause";
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(pathTo(u"ended-sign-ins"_s)); }, 20000));
}

// Another account signs in while the keyring hangs: the next start restores neither, never the one that left.
TEST_F(SignOutOverAHungKeyringTest, AnAccountSwitchTheKeyringDidNotKeepRestoresNeitherAccount)
{
    signInAs(adaId, "access-ada");
    keyring.hung = true;
    signInAs(benId, "access-ben");
    ASSERT_EQ(client->auth().currentSession()->user.id, QString::fromStdString(benId));

    keyring.hung = false;
    EXPECT_EQ(restoredUser(), QString()) << "the account that left was restored";

    // Kept by the keyring, the new account is what the next start restores.
    signInAs(benId, "access-ben-2");
    EXPECT_EQ(restoredUser(), QString::fromStdString(benId));
    EXPECT_FALSE(QFileInfo::exists(pathTo(u"ended-sign-ins"_s)));
}

// A keyring whose removals time out while it keeps what it is given: a sign-out (the server answers 204) starts
// signed out, and an account switch made of a sign-out and another account's sign-in starts as the new account.
TEST_F(SignOutOverAHungKeyringTest, OverAKeyringWhoseRemovalsTimeOutTheNextStartIsWhatTheAppSaid)
{
    signInAs(adaId, "access-ada");
    keyring.removalsHang = true;
    auto outcome = std::make_shared<TaskOutcome>();
    running = trackOutcome(client->auth().signOut(), outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 5000)) << "the sign-out waited on the keyring";
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/logout").size(), 1);
    EXPECT_EQ(restoredUser(), QString()) << "the account that signed out came back";

    signInAs(adaId, "access-ada-2");
    running = trackOutcome(client->auth().signOut(), outcome = std::make_shared<TaskOutcome>());
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 5000));
    signInAs(benId, "access-ben");
    EXPECT_EQ(restoredUser(), QString::fromStdString(benId)) << "the switch did not start as the new account";
}

// The settings folder may stall: the record is written on a worker, and the sign-out is said, and ends, only once
// it is on disk, so a quit right after it starts signed out; a record that cannot be written leaves the keyring's
// removal as the word that holds, as it did.
TEST_F(SignOutOverAHungKeyringTest, TheRecordIsWrittenOffTheWindowsThreadBeforeTheSignOutIsSaid)
{
    signInAs(adaId, "access-ada");
    // Started again, so the sign-in's own changes to the record are done with.
    startClient();
    ASSERT_FALSE(QFileInfo::exists(pathTo(u"ended-sign-ins"_s)));
    ASSERT_EQ(runTask(client->auth().session()).user.id, QString::fromStdString(adaId));
    keyring.hung = true;
    int changes = 0;
    QObject::connect(&client->auth(), &AuthClient::changed, &client->auth(), [&changes] { ++changes; });
    auto outcome = std::make_shared<TaskOutcome>();
    {
        HeldWorkers held(LatestFileWriter::workers());
        running = trackOutcome(client->auth().signOut(), outcome);
        // The session is dropped in memory first; the record is what it waits for then.
        ASSERT_TRUE(waitUntil([&] { return !client->auth().currentSession(); }, 20000)) << "the sign-out never ended the session";
        settleEvents();
        EXPECT_FALSE(QFileInfo::exists(pathTo(u"ended-sign-ins"_s))) << "the record was written on the window's thread";
        EXPECT_FALSE(outcome->done) << "the sign-out ended before its record was on disk";
        EXPECT_EQ(changes, 0) << "the sign-out was said before its record was on disk";
    }
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 20000));
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(restoredUser(), QString()) << "a quit right after the sign-out came back signed in";

    // A folder where the record goes: the sign-out waits for the keyring's own removal instead.
    keyring.hung = false;
    signInAs(adaId, "access-ada-2");
    // Started again, so no write of the record is still out.
    startClient();
    QFile::remove(pathTo(u"ended-sign-ins"_s));
    ASSERT_TRUE(QDir().mkpath(pathTo(u"ended-sign-ins"_s)));
    const LogCapture log;
    runTask(client->auth().signOut());
    EXPECT_TRUE(log.contains(u"The sign-out could not be recorded"_s));
    EXPECT_FALSE(keyring.values.contains(u"session"_s));
    EXPECT_EQ(restoredUser(), QString());
}

} // namespace
} // namespace quorvel::test
