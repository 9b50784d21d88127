// The watch dictation listener against the backend double's realtime socket, in virtual time.
#include "BackendDouble.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "backend/AuthSessionStore.h"
#include "backend/BackendClient.h"
#include "backend/RealtimeChannel.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/DictationRecord.h"
#include "dictation/WatchDictationListener.h"
#include "secrets/InMemorySecretStore.h"
#include "EventWait.h"

#include <QtTest/QTest>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QUuid ada = QUuid::fromString(u"2b5a1c9e-0000-4000-8000-000000000001");
const QUuid bob = QUuid::fromString(u"7c6d2e1f-0000-4000-8000-000000000002");

// The channel topic and the row filter carry the user id in upper case without braces, whereas the
// rows built below carry it in lower case. The listener must treat both as the same user.
QString upper(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The number fills the last 12 digits of the id, so rowId(3) ends in 000000000003 and a row and a
// record with the same number share an id.
QUuid rowId(int n)
{
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
}

// Connects a real BackendClient to the backend double and gives the listener a real coordinator
// whose filing and pasting are only counted. Two kinds of time are at work: sockets need the event
// loop and real time, while health checks, join time-outs and record ages follow the manual clock.
// Tests therefore alternate between advancing the clock and waiting for a condition.
class WatchDictationListenerTest : public ::testing::Test
{
public:
    WatchDictationListenerTest()
        : sessions(secrets)
        , client(backend.url(), u"anon-key"_s, sessions, clock,
                 BackendClientOptions{.autoRefreshToken = false, .storageKey = u"session"_s})
    {
        // Only the clock, filing and insertion are supplied. No front program is given, so the
        // ingest log reports its target as none.
        DictationCoordinator::Services services;
        services.clock = &clock;
        services.fileRecent = [this](const DictationRecord &record) { filed.append(record.id); };
        services.insert = [this](QString, std::optional<qint32>, bool) -> QCoro::Task<DictationInsertOutcome> {
            ++pastes;
            co_return DictationInsertOutcome::paste();
        };
        coordinator.configure(std::move(services));
        // The listener holds bare pointers to the client's realtime part, the clock and the
        // coordinator, so these must outlive it.
        listener = std::make_unique<WatchDictationListener>(WatchDictationListener::Services{
            &client.realtime(), &clock, &coordinator, [this](int limit) -> QCoro::Task<QList<DictationRecord>> {
                ++fetches;
                // The size of every catch-up request is checked here, whichever test caused it.
                EXPECT_EQ(limit, 20);
                co_return recent;
            }});
    }
    // The listener goes first, and events still queued are then handled while the client, clock
    // and coordinator exist.
    ~WatchDictationListenerTest() override
    {
        listener.reset();
        QCoreApplication::processEvents();
    }

    // Waits up to 5 s of real time for socket traffic. It does not move the virtual clock.
    static bool waitFor(const std::function<bool()> &condition) { return test::waitUntil(condition, 5000); }

    DictationRecord record(int n, const QString &source, int secondsOld = 0) const
    {
        DictationRecord r;
        r.id = rowId(n);
        r.cleanedText = u"words %1"_s.arg(n);
        r.createdAt = clock.now().addSecs(-secondsOld);
        r.source = source;
        return r;
    }

    // Built here independently of the listener, so a change in the topic's form makes the tests
    // fail.
    static std::string topicFor(const QUuid &user) { return "realtime:dictations:user:" + upper(user).toStdString(); }

    // Wraps a row in the message the realtime socket delivers for an insert. The user selects only
    // the topic; the row keeps its own user_id, so a foreign row can be sent over the right
    // channel.
    void sendInsert(const QUuid &user, Json row)
    {
        backend.sendToSockets(Json{{"topic", topicFor(user)},
                                   {"event", "postgres_changes"},
                                   {"payload",
                                    {{"ids", {1}},
                                     {"data",
                                      {{"schema", "public"},
                                       {"table", "dictations"},
                                       {"commit_timestamp", "2026-01-05T09:00:01Z"},
                                       {"type", "INSERT"},
                                       {"record", row},
                                       {"old_record", Json::object()},
                                       {"errors", nullptr}}}}},
                                   {"ref", nullptr}});
    }
    // Created at 09:00:00 while the clock starts at 09:00:10, so a row delivered straight away
    // counts as 10 s old.
    Json row(int n, const QUuid &user) const
    {
        return Json{{"id", rowId(n).toString(QUuid::WithoutBraces).toStdString()},
                    {"user_id", user.toString(QUuid::WithoutBraces).toStdString()},
                    {"cleaned_text", "from the watch"},
                    {"created_at", "2026-01-05T09:00:00.000000+00:00"},
                    {"source", "watch"}};
    }

    // The status alone is not enough: during a switch the previous user's channel may still report
    // subscribed, and a rebuild may still be under way. Topic, status and rebuild flag must all
    // agree.
    bool subscribedFor(const QUuid &user) const
    {
        return listener->channel() && listener->channel()->topic() == QString::fromStdString(topicFor(user))
            && listener->channelStatus() == WatchDictationListener::ChannelStatus::subscribed && !listener->isRebuilding();
    }
    // A channel of the test's own on the same socket: a broadcast that comes back proves every earlier
    // message (a heartbeat's reply) has been read.
    void openProbe()
    {
        probe = client.realtime().channel(u"probe"_s);
        probe->onBroadcast(u"flush"_s, [this](const Json &) { ++flushes; });
        // Waits for the join to be answered, so the backend must be accepting joins when this is
        // called.
        runTask(probe->subscribe());
    }
    // Moves virtual time on by one health interval and lets the heartbeat sent meanwhile be answered.
    void tick()
    {
        // Counted before the clock moves, so the wait below is met only by a new heartbeat and not
        // by an earlier one.
        const qsizetype beats = backend.socketMessages(u"heartbeat"_s).size();
        clock.advance(WatchDictationListener::healthInterval);
        // A fatal check in a helper returns from the helper only; the test goes on after it,
        // already marked as failed.
        ASSERT_TRUE(waitFor([&] { return backend.socketMessages(u"heartbeat"_s).size() > beats; }));
        const int before = flushes;
        // Sent after the heartbeat reached the backend, over the same ordered socket, so its
        // arrival shows that the heartbeat's answer has been read too. Without this, the next
        // health check could find a heartbeat still unanswered.
        backend.sendToSockets(Json{{"topic", "realtime:probe"},
                                   {"event", "broadcast"},
                                   {"payload", {{"event", "flush"}, {"payload", Json::object()}}},
                                   {"ref", nullptr}});
        ASSERT_TRUE(waitFor([&] { return flushes > before; }));
    }
    static qsizetype count(const LogCapture &log, const QString &part) { return log.lines().filter(part).size(); }

    BackendDouble backend;
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0, 10), Qt::UTC)};
    InMemorySecretStore secrets;
    SecretSessionStore sessions;
    BackendClient client;
    DictationCoordinator coordinator;
    std::unique_ptr<WatchDictationListener> listener;
    QList<DictationRecord> recent;
    QList<QUuid> filed;
    int pastes = 0, fetches = 0, flushes = 0;
    RealtimeChannel *probe = nullptr;
};

TEST_F(WatchDictationListenerTest, TheFirstCatchUpOnlySeedsAndALiveInsertArrivesOnce)
{
    // Only the first has the source "watch"; the second must not be remembered as handled.
    recent = {record(1, u"watch"_s), record(2, u"mac"_s)};
    openProbe();
    LogCapture log;
    listener->start(ada);
    ASSERT_TRUE(waitFor([&] { return subscribedFor(ada) && fetches == 1; }));
    // The probe channel joined earlier on the same socket, so the listener's join is the last one.
    const Json join = backend.socketMessages(u"phx_join"_s).constLast();
    EXPECT_EQ(join["topic"], topicFor(ada));
    EXPECT_EQ(join["payload"]["config"]["private"], false);
    EXPECT_EQ(join["payload"]["config"]["postgres_changes"][0]["filter"], "user_id=eq." + upper(ada).toStdString());
    EXPECT_EQ(join["payload"]["config"]["postgres_changes"][0]["event"], "INSERT");
    EXPECT_TRUE(log.contains(u"⌚️ [WatchDictationListener] Subscribed for "_s + upper(ada)));
    EXPECT_TRUE(log.contains(u"⌚️ [WatchDictationListener] channel status: subscribed"_s));
    EXPECT_EQ(coordinator.handledRemoteOrder(), QList<QUuid>{rowId(1)}) << "seeded, mac rows left out";
    // Seeding marks old rows as handled without filing or pasting them.
    EXPECT_EQ(count(log, u"[ingest]"_s), 0);

    // Rows that must never reach the coordinator, then one without an id.
    Json other = row(10, ada), missing = row(11, ada), numeric = row(12, ada), foreign = row(13, bob), ownerless = row(14, ada);
    other["source"] = "mac";
    missing.erase("source");
    numeric["source"] = 7;
    ownerless.erase("user_id");
    for (const Json &ignored : {other, missing, numeric, foreign, ownerless})
        sendInsert(ada, ignored);
    Json noId = row(15, ada);
    noId.erase("id");
    // Sent last on purpose. Messages arrive in order, so its logged decoding error proves that the
    // five rows before it were read and ignored.
    sendInsert(ada, noId);
    ASSERT_TRUE(waitFor([&] { return log.contains(u"⚠️ [WatchDictationListener] decode failed: "_s); }));
    EXPECT_EQ(count(log, u"[ingest]"_s), 0);

    sendInsert(ada, row(3, ada));
    ASSERT_TRUE(waitFor([&] { return count(log, u"[ingest]"_s) == 1; }));
    EXPECT_EQ(filed, QList<QUuid>{rowId(3)});

    // Catch-ups at the second health check and every second one after; the live row is not handled again.
    recent = {record(3, u"watch"_s), record(1, u"watch"_s), record(4, u"watch"_s, 200)};
    tick();
    EXPECT_EQ(fetches, 1) << "none at 30 s";
    tick();
    ASSERT_TRUE(waitFor([&] { return fetches == 2 && count(log, u"[ingest]"_s) == 2; }));
    EXPECT_TRUE(log.contains(u"⌚️ [ingest] fileOnly(stale) — len=7 age=260s target=none"_s));
    tick();
    EXPECT_EQ(fetches, 2);
    tick();
    ASSERT_TRUE(waitFor([&] { return fetches == 3; }));
    QCoreApplication::processEvents();
    // The third catch-up returns the same three rows and adds nothing, as record 4 is now handled
    // as well.
    EXPECT_EQ(count(log, u"[ingest]"_s), 2);
}

TEST_F(WatchDictationListenerTest, SignOutRemovesTheChannelEvenWhileItsJoinIsHeld)
{
    // Keeps the rebuild suspended in its join, so that the sign-out falls in the middle of it.
    backend.autoAcceptJoins = false;
    LogCapture log;
    listener->start(ada);
    ASSERT_TRUE(waitFor([&] { return backend.socketMessages(u"phx_join"_s).size() == 1; }));
    listener->userChanged(std::nullopt);
    // The held join ends (the channel was left); the rebuild must not leave a channel behind.
    clock.advance(RealtimeChannel::joinTimeout);
    ASSERT_TRUE(waitFor([&] { return !listener->isRebuilding(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(listener->channel(), nullptr);
    EXPECT_EQ(listener->channelStatus(), WatchDictationListener::ChannelStatus::unsubscribed);
    EXPECT_TRUE(client.realtime().channels().isEmpty());
    EXPECT_FALSE(log.contains(u"Subscribed for"_s));
    // Two health intervals, which would bring a catch-up for a signed-in user.
    clock.advance(60s);
    QCoreApplication::processEvents();
    EXPECT_EQ(fetches, 0) << "signed out: no checks count, no catch-up";
    EXPECT_FALSE(log.contains(u"unhealthy"_s));
}

TEST_F(WatchDictationListenerTest, AUserSwitchDuringARebuildBuildsForTheNewUser)
{
    backend.autoAcceptJoins = false;
    listener->start(ada);
    ASSERT_TRUE(waitFor([&] { return backend.socketMessages(u"phx_join"_s).size() == 1; }));
    listener->userChanged(bob);
    // The first user's join is already held and stays unanswered until its time-out; only the join
    // that follows is accepted.
    backend.autoAcceptJoins = true;
    clock.advance(RealtimeChannel::joinTimeout);
    ASSERT_TRUE(waitFor([&] { return subscribedFor(bob); }));
    // The first user's channel must have been removed, not just replaced in the listener.
    EXPECT_EQ(client.realtime().channels().size(), 1);
    EXPECT_EQ(backend.socketMessages(u"phx_join"_s).constLast()["topic"], topicFor(bob));

    // The next account's first catch-up is not a seeding one: its watch rows go to the coordinator.
    LogCapture log;
    // Zero seconds old, so unlike the stale record of the first test it is pasted and not merely
    // filed.
    recent = {record(5, u"watch"_s)};
    listener->userChanged(ada);
    ASSERT_TRUE(waitFor([&] { return subscribedFor(ada); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(count(log, u"[ingest]"_s), 1);
    EXPECT_EQ(pastes, 1);
}

TEST_F(WatchDictationListenerTest, ADroppedSocketIsFoundAndRebuiltWithinThirtySeconds)
{
    listener->start(ada);
    ASSERT_TRUE(waitFor([&] { return subscribedFor(ada); }));
    // Set before the drop, so that an automatic reconnect cannot repair the socket before the
    // health check sees it.
    backend.refuseSockets = true;
    LogCapture log;
    backend.dropSockets();
    ASSERT_TRUE(waitFor([&] { return !client.realtime().isConnected(); }));
    clock.advance(30s);
    ASSERT_TRUE(waitFor([&] { return log.contains(u"⌚️ [WatchDictationListener] unhealthy (socket="_s); }));
    const QString line = log.lines().filter(u"unhealthy"_s).constFirst();
    EXPECT_TRUE(line.endsWith(u") — rebuilding"_s)) << line.toStdString();
    backend.refuseSockets = false;
    // Taken before the rebuild can succeed, so the comparison below proves that a new join was
    // sent.
    const qsizetype joins = backend.socketMessages(u"phx_join"_s).size();
    // At most 100 s of virtual time in steps of 10 s. Each step also gives the socket real time to
    // connect; a wait that fails is ignored here, as the check after the loop decides.
    for (int i = 0; i < 10 && !subscribedFor(ada); ++i) {
        clock.advance(10s);
        waitFor([&] { return subscribedFor(ada); });
    }
    EXPECT_TRUE(subscribedFor(ada));
    EXPECT_GT(backend.socketMessages(u"phx_join"_s).size(), joins);

    // The channel is healthy at this point, so waking rebuilds it without waiting for a failed
    // check.
    listener->handleWake();
    ASSERT_TRUE(waitFor([&] { return log.contains(u"⌚️ [WatchDictationListener] woke — rebuilding channel"_s); }));
    ASSERT_TRUE(waitFor([&] { return subscribedFor(ada); }));
}

} // namespace
} // namespace quorvel::test
