// A session refreshes once per token whatever this computer's clock says, and the refresh token it sends is
// the one the keyring holds.
#include "BackendTestFixture.h"
#include "EventWait.h"
#include "Gate.h"

#include "secrets/SecretStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

constexpr qint64 aDay = 24 * 3600;

// A backend whose clock is `skew` seconds ahead of this computer's, issuing tokens of 60 s of its own time
// and refusing each one past that.
struct ShortTokenServer
{
    ManualClock *clock = nullptr;
    qint64 skew = 0;
    int issued = 0;
    QHash<QByteArray, qint64> expiries;
    QList<QByteArray> refreshTokensSent;
    int refusedExpired = 0;

    qint64 serverNow() const { return clock->now().toSecsSinceEpoch() + skew; }

    ScriptedReply token(const RecordedRequest &request)
    {
        if (request.rawQuery == "grant_type=refresh_token")
            refreshTokensSent.append(QByteArray::fromStdString(request.json().value("refresh_token", "")));
        ++issued;
        const std::string access = "access-" + std::to_string(issued);
        expiries.insert(QByteArray::fromStdString(access), serverNow() + 60);
        nlohmann::ordered_json session = sessionJson(access, "refresh-" + std::to_string(issued), serverNow() + 60);
        session["expires_in"] = 60;
        return ScriptedReply::json(200, session);
    }

    ScriptedReply notes(const RecordedRequest &request)
    {
        const QByteArray bearer = request.header("Authorization").mid(7);
        if (expiries.value(bearer, 0) > serverNow())
            return ScriptedReply::json(200, nlohmann::ordered_json::array());
        ++refusedExpired;
        return ScriptedReply::json(401, {{"code", "PGRST301"}, {"message", "JWT expired"}});
    }
};

class SessionRefreshOncePerTokenTest : public BackendClientTest
{
};

// Ten minutes of a request every two seconds, tokens of 60 s, the automatic refresh on: the wall clock a day
// behind the server's, a day ahead, or right. Each token is renewed once, before the server lets it expire.
TEST_F(SessionRefreshOncePerTokenTest, ShortLivedTokensAreRenewedOncePerTokenWhateverTheWallClockSays)
{
    const struct
    {
        const char *clock;
        qint64 serverAhead;
    } rows[] = {{"a day behind the server's", aDay}, {"a day ahead of the server's", -aDay}, {"right", 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.clock);
        ShortTokenServer server{.clock = &clock, .skew = row.serverAhead};
        backend.replace("POST", "/auth/v1/token", [&server](const RecordedRequest &r) { return server.token(r); });
        backend.replace("GET", "/rest/v1/notes", [&server](const RecordedRequest &r) { return server.notes(r); });
        client = std::make_unique<BackendClient>(backend.url(), testAnonKey, sessions, clock,
                                                 BackendClientOptions{.storageKey = u"session"_s});
        runTask(client->auth().signInWithPassword(u"ada@example.com"_s, u"pw-secret"_s));

        int failed = 0;
        for (int second = 0; second < 600; second += 2) {
            auto query = client->from(u"notes"_s);
            query.select();
            try {
                if (runTask(query.execute()).status != 200)
                    ++failed;
            } catch (const std::exception &) {
                ++failed;
            }
            clock.advance(2s);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(server.refusedExpired, 0) << "a request carried a token the server had let expire";
        const QSet<QByteArray> distinct(server.refreshTokensSent.cbegin(), server.refreshTokensSent.cend());
        EXPECT_EQ(distinct.size(), server.refreshTokensSent.size()) << "a refresh token was sent twice";
        // Ten minutes of 60 s tokens, each renewed at half its life at most: between 10 and 21 refreshes.
        EXPECT_GE(server.refreshTokensSent.size(), 9);
        EXPECT_LE(server.refreshTokensSent.size(), 21) << "refreshed more than once per token";
        client.reset();
        backend.clearRequests();
    }
}

// A keyring that keeps each write waiting on its own gate, in the order the writes come.
class GatedKeyring final : public SecretStore
{
public:
    QCoro::Task<> write(QString key, QByteArray value) override
    {
        if (!gates.isEmpty()) {
            Gate gate = gates.takeFirst();
            co_await gate;
        }
        co_await m_kept.write(std::move(key), std::move(value));
    }
    QCoro::Task<std::optional<QByteArray>> read(QString key) override { return m_kept.read(std::move(key)); }
    QCoro::Task<> remove(QString key) override { return m_kept.remove(std::move(key)); }

    QByteArray value(const QString &key) const { return m_kept.contents().value(key); }

    QList<Gate> gates;

private:
    InMemorySecretStore m_kept;
};

// The server rotates the refresh token as it answers a refresh. The token sent is the one the keyring already
// holds (a slow keyring is waited for), and the keyring ends with the newest: a slow write of the older
// session never lands over it.
class KeptRefreshTokenTest : public SessionRefreshOncePerTokenTest
{
protected:
    KeptRefreshTokenTest()
        : store(keyring)
    {
        client = std::make_unique<BackendClient>(backend.url(), testAnonKey, store, clock,
                                                 BackendClientOptions{.autoRefreshToken = false, .storageKey = u"session"_s});
        backend.on("POST", "/auth/v1/token", [this](const RecordedRequest &request) {
            if (request.rawQuery != "grant_type=refresh_token")
                return ScriptedReply::json(200, sessionJson("access-1", "refresh-1", nowSecs() + 3600));
            sentWhileKept = keyring.value(u"session"_s).contains(request.json().value("refresh_token", "").c_str());
            return ScriptedReply::json(200, sessionJson("access-2", "refresh-2", nowSecs() + 3600));
        });
        backend.on("GET", "/rest/v1/notes", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    }

    // Signs in in the background, its keyring write held on `gate`.
    void signInHeldOn(const Gate &gate)
    {
        keyring.gates.append(gate);
        signingIn = trackOutcome(client->auth().signInWithPassword(u"ada@example.com"_s, u"pw-secret"_s), signedIn);
        ASSERT_TRUE(waitUntil([&] { return gate.isWaiting(); }, 10000));
    }

    GatedKeyring keyring;
    SecretSessionStore store;
    bool sentWhileKept = false;
    std::shared_ptr<TaskOutcome> signedIn = std::make_shared<TaskOutcome>();
    std::shared_ptr<TaskOutcome> refreshed = std::make_shared<TaskOutcome>();
    QCoro::Task<> signingIn;
    QCoro::Task<> refreshing;
};

// A slow keyring: the refresh waits for it, and the older session's write never lands over the newer one.
TEST_F(KeptRefreshTokenTest, TheRefreshTokenSentIsTheOneTheKeyringHoldsAndTheKeyringEndsWithTheNewest)
{
    Gate signInWrite;
    signInHeldOn(signInWrite);
    refreshing = trackOutcome(client->auth().refreshSession(), refreshed);
    // Requests made after the refresh go out, and come back, before the keyring answers.
    for (int request = 0; request < 5; ++request)
        runTask(client->from(u"notes"_s).select().execute());
    signInWrite.release();
    ASSERT_TRUE(waitUntil([&] { return signedIn->done && refreshed->done; }, 10000));
    EXPECT_FALSE(refreshed->error);
    EXPECT_TRUE(sentWhileKept) << "refresh-1 was sent before the keyring held it";
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(keyring.value(u"session"_s).contains("refresh-2")) << "the keyring holds a spent refresh token";
}

} // namespace
} // namespace quorvel::test
