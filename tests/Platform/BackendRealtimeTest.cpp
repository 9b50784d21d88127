/*
 * Runs the realtime client against a test double of the server and checks joining, row-change and
 * broadcast delivery, heartbeats, reconnects, failures and removal. The fixture supplies the
 * client, the scripted backend and a virtual clock, so a test drives events by sending socket
 * messages or advancing time, then waits for the effect. Most tests register listeners through a
 * recording helper, subscribe, provoke something, and compare what the listeners and the backend
 * saw. Order matters throughout: a state change has to be observed before the clock moves on,
 * because the next timer depends on it.
 */
#include "BackendTestFixture.h"

#include "backend/RealtimeChannel.h"
#include "backend/RealtimeClient.h"
#include "LogCapture.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrlQuery>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// The client is asked for a channel by this bare name, while messages on the socket carry the same
// name behind the prefix "realtime:". Messages built here need the prefixed form to reach the
// channel.
const QString topicName = QStringLiteral("notes-u1");
const std::string topic = "realtime:notes-u1";

// Builds a row change as the server would push it. The schema is fixed to "public", so a listener
// registered for another schema must not fire even when table and event match. Inserts pass an
// empty object as the old record and deletes pass one as the new record.
Json changeMessage(const char *type, const char *table, Json record, Json oldRecord)
{
    return {{"topic", topic},
            {"event", "postgres_changes"},
            {"payload",
             {{"ids", {1}},
              {"data",
               {{"schema", "public"},
                {"table", table},
                {"commit_timestamp", "2026-01-05T09:00:01Z"},
                {"type", type},
                {"record", std::move(record)},
                {"old_record", std::move(oldRecord)},
                {"errors", nullptr}}}}},
            {"ref", nullptr}};
}

// The event name sits inside the payload; the outer event is the literal "broadcast". Listeners
// are chosen by the inner name and receive only the innermost payload, so {"user","u2"} arrives
// without its wrapping.
Json broadcastMessage(const char *event, Json payload)
{
    return {{"topic", topic}, {"event", "broadcast"}, {"payload", {{"type", "broadcast"}, {"event", event}, {"payload", std::move(payload)}}}, {"ref", nullptr}};
}

// A channel with one listener of each kind, recording what arrives.
struct RecordingChannel
{
    // Comes from the client and is not owned here. It must not be used after the channel is
    // removed or the client is destroyed.
    RealtimeChannel *channel = nullptr;
    // The lists are shared with the listeners, which capture their own copies of the pointers. A
    // recording is local to a test body and is destroyed before the fixture's client, so listeners
    // holding plain references could write to dead lists.
    std::shared_ptr<QList<PostgresChange>> entryInserts = std::make_shared<QList<PostgresChange>>();
    std::shared_ptr<QList<PostgresChange>> entryChanges = std::make_shared<QList<PostgresChange>>();
    std::shared_ptr<QList<PostgresChange>> taskChanges = std::make_shared<QList<PostgresChange>>();
    std::shared_ptr<QList<Json>> typing = std::make_shared<QList<Json>>();

    // Registers the listeners but does not subscribe, so a test can join when it chooses. The
    // order of registration is the order in which the join message lists them, which the first
    // test compares exactly.
    explicit RecordingChannel(RealtimeClient &realtime)
        : channel(realtime.channel(topicName))
    {
        channel->onPostgresChanges({.event = PostgresChangeEvent::insert, .table = QStringLiteral("journal_entries"),
                                    .filter = QStringLiteral("user_id=eq.u1")},
                                   [list = entryInserts](const PostgresChange &change) { list->append(change); });
        // With neither event nor schema given, this one is sent as event "*" in schema "public",
        // so it sees inserts, updates and deletes of the table.
        channel->onPostgresChanges({.table = QStringLiteral("journal_entries")},
                                   [list = entryChanges](const PostgresChange &change) { list->append(change); });
        channel->onPostgresChanges({.event = PostgresChangeEvent::update, .schema = QStringLiteral("app"), .table = QStringLiteral("tasks")},
                                   [list = taskChanges](const PostgresChange &change) { list->append(change); });
        // Besides recording broadcasts, this listener is what flushSocket relies on to see its
        // marker arrive.
        channel->onBroadcast(QStringLiteral("typing"), [list = typing](const Json &payload) { list->append(payload); });
    }
};

class BackendRealtimeTest : public BackendClientTest
{
protected:
    RealtimeClient &realtime() { return client->realtime(); }

    static bool waitUntil(const std::function<bool()> &done) { return test::waitUntil(done, 5000); }

    // Counts joins over the whole test, across reconnects and for all channels together, so tests
    // compare against a running total and not against one connection.
    qsizetype joins() const { return backend.socketMessages(QStringLiteral("phx_join")).size(); }

    // The double answers in order on one socket, so once a broadcast sent after a reply has arrived, the
    // reply has been handled too.
    void flushSocket(const RecordingChannel &recording)
    {
        // The marker is counted relative to what is already recorded and removed again afterwards,
        // so a flush leaves the broadcast list as it was. It needs a joined channel, or the marker
        // would not be delivered.
        const qsizetype before = recording.typing->size();
        backend.sendToSockets(broadcastMessage("typing", {{"flush", true}}));
        ASSERT_TRUE(waitUntil([&] { return recording.typing->size() == before + 1; }));
        recording.typing->removeLast();
    }

    // Drops the connection and lets the first reconnect (after 1 s of virtual time) rejoin.
    void dropAndRejoin()
    {
        // Both totals are taken before the drop, so the final wait proves exactly one new
        // connection and one new join. This suits recordings with a single joined channel; more
        // channels would each add a join.
        const qsizetype joinsBefore = joins();
        const int connectionsBefore = backend.socketConnectionCount();
        backend.dropSockets();
        // The client has to notice the loss before time moves, since the reconnect delay is
        // counted from then. Advancing earlier would use up the second before there was a timer to
        // fire.
        ASSERT_TRUE(waitUntil([&] { return !realtime().isConnected(); }));
        clock.advance(RealtimeClient::reconnectDelay(0));
        ASSERT_TRUE(waitUntil([&] { return backend.socketConnectionCount() == connectionsBefore + 1 && joins() == joinsBefore + 1; }));
    }
};

TEST_F(BackendRealtimeTest, ConnectsWithTheKeyJoinsWithListenersAndFollowsTheSessionToken)
{
    // Signing in comes before subscribing, so the very first join already carries the token.
    signIn("access-1");
    RecordingChannel recording(realtime());
    runTask(recording.channel->subscribe());
    EXPECT_EQ(recording.channel->state(), RealtimeChannel::State::joined);

    ASSERT_EQ(backend.socketRequestUrls().size(), 1);
    const QUrl socketUrl = backend.socketRequestUrls().first();
    EXPECT_EQ(socketUrl.path(), QStringLiteral("/realtime/v1/websocket"));
    EXPECT_EQ(QUrlQuery(socketUrl).queryItemValue(QStringLiteral("apikey")), testAnonKey);
    EXPECT_EQ(QUrlQuery(socketUrl).queryItemValue(QStringLiteral("vsn")), QStringLiteral("1.0.0"));

    const auto joinMessages = backend.socketMessages(QStringLiteral("phx_join"));
    ASSERT_EQ(joinMessages.size(), 1);
    const Json &join = joinMessages.first();
    EXPECT_EQ(join["topic"], topic);
    EXPECT_EQ(join["payload"]["access_token"], "access-1");
    // Compared as text on purpose: this pins the order of listeners and of keys, and also that a
    // listener without a filter sends no "filter" key at all.
    EXPECT_EQ(join["payload"]["config"]["postgres_changes"].dump(),
              R"([{"event":"INSERT","schema":"public","table":"journal_entries","filter":"user_id=eq.u1"},)"
              R"({"event":"*","schema":"public","table":"journal_entries"},)"
              R"({"event":"UPDATE","schema":"app","table":"tasks"}])");
    EXPECT_EQ(join["payload"]["config"]["private"], false);

    // A refreshed session reaches the joined channel, and later joins carry the new token.
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson("access-2", "refresh-2", nowSecs() + 3600)));
    runTask(client->auth().refreshSession());
    // The new token travels as a message of its own on the open connection, without a second join.
    ASSERT_TRUE(waitUntil([&] { return backend.socketMessages(QStringLiteral("access_token")).size() == 1; }));
    const Json update = backend.socketMessages(QStringLiteral("access_token")).first();
    EXPECT_EQ(update["topic"], topic);
    EXPECT_EQ(update["payload"]["access_token"], "access-2");
    // The update names the join it belongs to by repeating that join's ref.
    EXPECT_EQ(update["join_ref"], join["ref"]);

    dropAndRejoin();
    EXPECT_EQ(backend.socketMessages(QStringLiteral("phx_join")).last()["payload"]["access_token"], "access-2");
}

// The "typing" broadcast is sent after all the row changes and the double keeps order, so its
// arrival means every change before it has been handled. Only then can the counts, including the
// zero for tasks, be trusted.
TEST_F(BackendRealtimeTest, DeliversRowChangesWithNewAndOldRecordsToMatchingListeners)
{
    RecordingChannel recording(realtime());
    runTask(recording.channel->subscribe());

    backend.sendToSockets(changeMessage("INSERT", "journal_entries", {{"id", 1}, {"title", "new"}}, Json::object()));
    backend.sendToSockets(changeMessage("UPDATE", "journal_entries", {{"id", 1}, {"title", "renamed"}}, {{"id", 1}}));
    backend.sendToSockets(changeMessage("DELETE", "journal_entries", Json::object(), {{"id", 1}}));
    backend.sendToSockets(changeMessage("UPDATE", "tasks", {{"id", 9}}, {{"id", 9}})); // schema "public", not "app"
    // Five changes name journal_entries, but only three may arrive: TRUNCATE matches no listener,
    // not even the one for "*", and the last one is addressed to another topic.
    backend.sendToSockets(changeMessage("TRUNCATE", "journal_entries", Json::object(), Json::object()));
    Json otherTopic = changeMessage("INSERT", "journal_entries", {{"id", 2}}, Json::object());
    otherTopic["topic"] = "realtime:someone-else";
    backend.sendToSockets(otherTopic);
    backend.sendToSockets(broadcastMessage("typing", {{"user", "u2"}}));
    backend.sendToSockets(broadcastMessage("cursor", {{"x", 1}}));
    ASSERT_TRUE(waitUntil([&] { return !recording.typing->isEmpty(); }));

    ASSERT_EQ(recording.entryInserts->size(), 1);
    EXPECT_EQ(recording.entryInserts->first().record["title"], "new");
    ASSERT_EQ(recording.entryChanges->size(), 3);
    // The list keeps delivery order: index 0 is the insert, 1 the update, 2 the delete. The insert
    // also went to the narrower listener, so one message can reach several.
    const PostgresChange &update = (*recording.entryChanges)[1];
    EXPECT_EQ(update.event, PostgresChangeEvent::update);
    EXPECT_EQ(update.schema, QStringLiteral("public"));
    EXPECT_EQ(update.table, QStringLiteral("journal_entries"));
    EXPECT_EQ(update.commitTimestamp, QStringLiteral("2026-01-05T09:00:01Z"));
    EXPECT_EQ(update.record["title"], "renamed");
    EXPECT_EQ(update.oldRecord["id"], 1);
    const PostgresChange &removal = (*recording.entryChanges)[2];
    EXPECT_EQ(removal.event, PostgresChangeEvent::remove);
    EXPECT_TRUE(removal.record.empty());
    EXPECT_EQ(removal.oldRecord["id"], 1);
    EXPECT_TRUE(recording.taskChanges->isEmpty());
    ASSERT_EQ(recording.typing->size(), 1);
    EXPECT_EQ(recording.typing->first()["user"], "u2");

    // Damaged messages are ignored; the connection and the listeners keep working.
    backend.sendToSockets(Json("not an object"));
    // Each damaged message fails at a different depth: first the whole message is a string, then
    // the payload is a string, and last the record is a number where an object is expected.
    backend.sendToSockets({{"topic", topic}, {"event", "postgres_changes"}, {"payload", "oops"}});
    backend.sendToSockets({{"topic", topic}, {"event", "postgres_changes"}, {"payload", {{"data", {{"type", "INSERT"}, {"record", 5}}}}}});
    flushSocket(recording);
    EXPECT_TRUE(realtime().isConnected());
}

// A heartbeat goes out at each interval, and the next interval checks whether the previous one was
// answered. Each step therefore waits for the heartbeat to reach the double before advancing
// again.
TEST_F(BackendRealtimeTest, HeartbeatsKeepTheLineAndAnUnansweredOneReconnectsAndRejoins)
{
    RecordingChannel recording(realtime());
    runTask(recording.channel->subscribe());

    clock.advance(RealtimeClient::heartbeatInterval);
    ASSERT_TRUE(waitUntil([&] { return backend.socketMessages(QStringLiteral("heartbeat")).size() == 1; }));
    const Json heartbeat = backend.socketMessages(QStringLiteral("heartbeat")).first();
    EXPECT_EQ(heartbeat["topic"], "phoenix");
    EXPECT_EQ(heartbeat["payload"], Json::object());
    flushSocket(recording); // the heartbeat's reply has been read

    clock.advance(RealtimeClient::heartbeatInterval);
    ASSERT_TRUE(waitUntil([&] { return backend.socketMessages(QStringLiteral("heartbeat")).size() == 2; }));
    // Without this the second reply might still be unread at the next interval, and a healthy
    // connection would be taken for dead.
    flushSocket(recording);
    EXPECT_EQ(backend.socketConnectionCount(), 1);

    // Losing the line takes two intervals from here: the first still sends heartbeat 3, because
    // heartbeat 2 was answered, and the second finds heartbeat 3 unanswered and drops the
    // connection.
    backend.answerHeartbeats = false;
    clock.advance(RealtimeClient::heartbeatInterval);
    ASSERT_TRUE(waitUntil([&] { return backend.socketMessages(QStringLiteral("heartbeat")).size() == 3; }));
    clock.advance(RealtimeClient::heartbeatInterval); // still unanswered: the line is dead
    ASSERT_TRUE(waitUntil([&] { return !realtime().isConnected(); }));
    backend.answerHeartbeats = true;
    clock.advance(RealtimeClient::reconnectDelay(0));
    ASSERT_TRUE(waitUntil([&] { return backend.socketConnectionCount() == 2 && joins() == 2; }));
    const auto joinMessages = backend.socketMessages(QStringLiteral("phx_join"));
    // The rejoin repeats the original listener configuration, so callers need not register or
    // subscribe again after a reconnect.
    EXPECT_EQ(joinMessages[1]["payload"]["config"], joinMessages[0]["payload"]["config"]);

    backend.sendToSockets(changeMessage("INSERT", "journal_entries", {{"id", 3}}, Json::object()));
    ASSERT_TRUE(waitUntil([&] { return recording.entryInserts->size() == 1; }));
    EXPECT_EQ(recording.channel->state(), RealtimeChannel::State::joined);
}

TEST_F(BackendRealtimeTest, ReconnectsBackOffWhileTheServerIsDownAndResetOnceBack)
{
    RecordingChannel recording(realtime());
    runTask(recording.channel->subscribe());
    // Refusal is switched on before the drop, so that no reconnect can slip through.
    backend.refuseSockets = true;
    backend.dropSockets();
    ASSERT_TRUE(waitUntil([&] { return !realtime().isConnected(); }));

    int attempts = backend.socketAttemptCount();
    // Each delay counts from the previous refused attempt, and the wait stops growing at 10 s; the
    // repeated last value proves the cap.
    for (const auto delay : {1000ms, 2000ms, 5000ms, 10000ms, 10000ms}) {
        SCOPED_TRACE(delay.count());
        // Checks both sides of the deadline. For the 2000 ms step the clock moves 1999 ms with no
        // new attempt allowed, then 1 ms more, which must bring exactly one.
        clock.advance(delay - 1ms);
        // Gives an attempt started too early the chance to show up; without it the next check
        // could pass merely because nothing had been processed yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(backend.socketAttemptCount(), attempts);
        clock.advance(1ms);
        ASSERT_TRUE(waitUntil([&] { return backend.socketAttemptCount() == attempts + 1; }));
        ++attempts;
        // Let the refused attempt be noticed before time moves on.
        ASSERT_TRUE(waitUntil([&] { return clock.pendingCount() > 0 && !realtime().isConnected(); }));
    }

    backend.refuseSockets = false;
    // The last refused attempt left the delay at its cap, so a full 10 s is needed before the next
    // try.
    clock.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return realtime().isConnected() && joins() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return recording.channel->state() == RealtimeChannel::State::joined; }));

    // A good connection starts the back-off over.
    dropAndRejoin();
}

// Runs a subscribe without blocking the test, which must meanwhile answer the join or move the
// clock. The shared pointers are taken by value because the coroutine keeps its parameters while
// suspended. On success the error stays empty; done is set either way, so it has to be read first.
QCoro::Task<> subscribeInto(RealtimeChannel *channel, std::shared_ptr<std::optional<BackendError>> error, std::shared_ptr<bool> done)
{
    try {
        co_await channel->subscribe();
    } catch (const BackendError &caught) {
        *error = caught;
    }
    *done = true;
}

TEST_F(BackendRealtimeTest, SubscribeReportsRefusalTimeoutAndRemoval)
{
    // Joins now stay unanswered until the test replies itself, which lets each of the three cases
    // hold a subscribe pending.
    backend.autoAcceptJoins = false;
    struct Outcome
    {
        std::shared_ptr<std::optional<BackendError>> error = std::make_shared<std::optional<BackendError>>();
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
    };

    // Refused by the server.
    RealtimeChannel *refused = realtime().channel(QStringLiteral("notes-u1"));
    Outcome refusal;
    auto refusing = subscribeInto(refused, refusal.error, refusal.done);
    ASSERT_TRUE(waitUntil([&] { return joins() == 1; }));
    const Json join = backend.socketMessages(QStringLiteral("phx_join")).first();
    // The reply must echo the ref of the join it answers; that is how the refusal finds the
    // waiting subscribe.
    backend.sendToSockets({{"topic", topic}, {"event", "phx_reply"}, {"payload", {{"status", "error"}, {"response", {{"reason", "Unauthorized"}}}}}, {"ref", join["ref"]}});
    ASSERT_TRUE(waitUntil([&] { return *refusal.done; }));
    ASSERT_TRUE(refusal.error->has_value());
    EXPECT_EQ((*refusal.error)->kind(), BackendErrorKind::realtime);
    EXPECT_TRUE((*refusal.error)->sentence().contains(QStringLiteral("Unauthorized"))) << (*refusal.error)->what();
    EXPECT_EQ(refused->state(), RealtimeChannel::State::failed);

    // Never answered.
    RealtimeChannel *silent = realtime().channel(QStringLiteral("silent"));
    Outcome timeout;
    auto waiting = subscribeInto(silent, timeout.error, timeout.done);
    ASSERT_TRUE(waitUntil([&] { return joins() == 2; }));
    // One millisecond short of the limit the subscribe must still be waiting; the next millisecond
    // ends it with an error.
    clock.advance(RealtimeChannel::joinTimeout - 1ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(*timeout.done);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return *timeout.done; }));
    ASSERT_TRUE(timeout.error->has_value());
    EXPECT_EQ((*timeout.error)->kind(), BackendErrorKind::realtime);

    // Removed (here: the whole client closed) while the join is pending.
    RealtimeChannel *pending = realtime().channel(QStringLiteral("pending"));
    Outcome closing;
    auto closingTask = subscribeInto(pending, closing.error, closing.done);
    ASSERT_TRUE(waitUntil([&] { return joins() == 3; }));
    // Destroys the client with its channels, so neither realtime() nor the channel pointers may be
    // used below this line. The waiting subscribe still has to finish, with the kind "cancelled"
    // where refusal and timeout give "realtime".
    client.reset();
    ASSERT_TRUE(waitUntil([&] { return *closing.done; }));
    ASSERT_TRUE(closing.error->has_value());
    EXPECT_EQ((*closing.error)->kind(), BackendErrorKind::cancelled);
}

TEST_F(BackendRealtimeTest, ARestoredSessionJoinsWithItsOwnTokenAndAServerErrorRejoinsWithBackOff)
{
    // A previous run left a valid session in the store; this client has not read it yet.
    signIn("access-restored");
    // The recording has to be created after this call, since its channel must belong to the new
    // client.
    makeClient();
    RecordingChannel recording(realtime());
    runTask(recording.channel->subscribe());
    EXPECT_EQ(backend.socketMessages(QStringLiteral("phx_join")).first()["payload"]["access_token"], "access-restored");
    // The restored token is still valid, so joining with it must not trigger a refresh.
    EXPECT_TRUE(backend.requestsTo("POST", "/auth/v1/token").isEmpty());

    // The server errors the channel; joins come back after 1 s, then (refused) 2 s later.
    backend.autoAcceptJoins = false;
    backend.sendToSockets({{"topic", topic}, {"event", "phx_error"}, {"payload", Json::object()}, {"ref", nullptr}});
    ASSERT_TRUE(waitUntil([&] { return recording.channel->state() == RealtimeChannel::State::closed; }));
    clock.advance(RealtimeClient::reconnectDelay(0));
    ASSERT_TRUE(waitUntil([&] { return joins() == 2; }));
    // The refusal has to carry the ref of this second join, not that of the first, to count as its
    // answer.
    const Json second = backend.socketMessages(QStringLiteral("phx_join")).last();
    backend.sendToSockets({{"topic", topic}, {"event", "phx_reply"},
                           {"payload", {{"status", "error"}, {"response", {{"reason", "Tenant not found"}}}}}, {"ref", second["ref"]}});
    ASSERT_TRUE(waitUntil([&] { return recording.channel->state() == RealtimeChannel::State::failed; }));
    backend.autoAcceptJoins = true;
    // Joins are accepted again before time moves, so the third one can succeed. The refused rejoin
    // raised the delay from 1 s to 2 s: at 1999 ms the count must still be 2, and the last
    // millisecond brings join 3.
    clock.advance(RealtimeClient::reconnectDelay(1) - 1ms);
    ASSERT_TRUE(test::settleEvents()); // a join is written on this thread, and the double reads it here
    EXPECT_EQ(recording.channel->state(), RealtimeChannel::State::failed) << "no rejoin has started";
    EXPECT_EQ(joins(), 2);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return joins() == 3 && recording.channel->state() == RealtimeChannel::State::joined; }));
    EXPECT_EQ(backend.socketMessages(QStringLiteral("phx_join")).last()["payload"]["access_token"], "access-restored");

    backend.sendToSockets(changeMessage("INSERT", "journal_entries", {{"id", 7}, {"user_id", "u1"}}, Json::object()));
    ASSERT_TRUE(waitUntil([&] { return recording.entryInserts->size() == 1; }));
    // Both rejoins used the original connection; an error on a channel does not cost the socket.
    EXPECT_EQ(backend.socketConnectionCount(), 1);
}

TEST_F(BackendRealtimeTest, ConcurrentSubscribersShareOneJoin)
{
    RealtimeChannel *channel = realtime().channel(topicName);
    auto first = std::make_shared<std::optional<BackendError>>();
    auto second = std::make_shared<std::optional<BackendError>>();
    auto firstDone = std::make_shared<bool>(false);
    auto secondDone = std::make_shared<bool>(false);
    auto one = subscribeInto(channel, first, firstDone);
    // Starts while the first subscribe is still pending, so it must wait for the same join and
    // finish with it instead of sending another.
    auto two = subscribeInto(channel, second, secondDone);
    ASSERT_TRUE(waitUntil([&] { return *firstDone && *secondDone; }));
    EXPECT_FALSE(first->has_value());
    EXPECT_FALSE(second->has_value());
    EXPECT_EQ(joins(), 1);
    EXPECT_EQ(channel->state(), RealtimeChannel::State::joined);
}

TEST_F(BackendRealtimeTest, RemovingTheLastChannelLeavesItAndClosesTheSocket)
{
    RecordingChannel recording(realtime());
    runTask(recording.channel->subscribe());
    // Kept so that the leave message can be matched to the join it ends.
    const Json join = backend.socketMessages(QStringLiteral("phx_join")).first();

    runTask(realtime().removeChannel(recording.channel));
    EXPECT_TRUE(realtime().channels().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return backend.socketMessages(QStringLiteral("phx_leave")).size() == 1 && backend.openSockets() == 0; }));
    const Json leave = backend.socketMessages(QStringLiteral("phx_leave")).first();
    EXPECT_EQ(leave["topic"], topic);
    EXPECT_EQ(leave["join_ref"], join["ref"]);

    // Closed on purpose: no reconnect.
    clock.advance(1min);
    QCoreApplication::processEvents();
    // A minute is well past the longest back-off of 10 s, so a scheduled reconnect would have
    // shown by now. The single attempt is the original connection.
    EXPECT_EQ(backend.socketAttemptCount(), 1);
    EXPECT_FALSE(realtime().isConnected());
}

// Changes the client's channel list from inside a listener, while the client is still delivering a
// message. Delivery must survive both the growth of the list and the removal of the channel whose
// listener is running.
TEST_F(BackendRealtimeTest, ListenersMayOpenAndRemoveChannelsWhileAChangeIsDelivered)
{
    RecordingChannel recording(realtime());
    runTask(recording.channel->subscribe());
    realtime().channel(QStringLiteral("opened-later")); // the delivery loop goes on past the listener's channel
    // Holds the removal tasks beyond the listener's return. The listener cannot wait for them, as
    // it runs inside the delivery.
    auto removals = std::make_shared<std::vector<QCoro::Task<>>>();
    auto deliveries = std::make_shared<int>(0);
    RealtimeClient *realtimeClient = &realtime();
    RealtimeChannel *channel = recording.channel;
    // On the first change: open many channels (the client's list grows under the delivery) and remove
    // this one; later changes to its topic reach nobody.
    channel->onPostgresChanges({.table = QStringLiteral("journal_entries")}, [realtimeClient, channel, removals, deliveries](const PostgresChange &) {
        // Only the first delivery opens and removes channels, but later ones are still counted, so
        // an unwanted second delivery would show in the final check.
        if (++*deliveries > 1)
            return;
        for (int i = 0; i < 64; ++i)
            realtimeClient->channel(QStringLiteral("extra-%1").arg(i));
        removals->push_back(realtimeClient->removeChannel(channel));
    });

    backend.sendToSockets(changeMessage("INSERT", "journal_entries", {{"id", 1}}, Json::object()));
    ASSERT_TRUE(waitUntil([&] { return backend.socketMessages(QStringLiteral("phx_leave")).size() == 1; }));
    // The recorded channel, "opened-later" and 64 extras make 66; removing the recorded one leaves
    // 65.
    EXPECT_EQ(realtime().channels().size(), 65);
    backend.sendToSockets(changeMessage("INSERT", "journal_entries", {{"id", 2}}, Json::object()));
    backend.sendToSockets(broadcastMessage("typing", {{"user", "u2"}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(*deliveries, 1);
}

TEST_F(BackendRealtimeTest, SocketClosedMidFrameIsSurvivedAndRejoined)
{
    RecordingChannel recording(realtime());
    runTask(recording.channel->subscribe());

    // The connection ends with a frame only partly sent. The fragment must not surface as a
    // change, and the client must treat this like any other lost connection.
    backend.closeSocketsMidFrame();
    ASSERT_TRUE(waitUntil([&] { return !realtime().isConnected(); }));
    EXPECT_TRUE(recording.entryChanges->isEmpty());
    clock.advance(RealtimeClient::reconnectDelay(0));
    ASSERT_TRUE(waitUntil([&] { return backend.socketConnectionCount() == 2 && joins() == 2; }));

    backend.sendToSockets(changeMessage("INSERT", "journal_entries", {{"id", 4}}, Json::object()));
    ASSERT_TRUE(waitUntil([&] { return recording.entryInserts->size() == 1; }));
}

TEST_F(BackendRealtimeTest, LogsOfARealtimeRunCarryNoTokenOrKey)
{
    // Created before signing in, so the capture covers the sign-in as well as the realtime
    // traffic.
    LogCapture logs;
    signIn("access-secret-1");
    RecordingChannel recording(realtime());
    runTask(recording.channel->subscribe());
    backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, sessionJson("access-secret-2", "refresh-secret-2", nowSecs() + 3600)));
    runTask(client->auth().refreshSession());
    ASSERT_TRUE(waitUntil([&] { return backend.socketMessages(QStringLiteral("access_token")).size() == 1; }));
    backend.answerHeartbeats = false;
    // One step covers both intervals: the first sends a heartbeat that gets no answer, the second
    // finds it missing and drops the line.
    clock.advance(RealtimeClient::heartbeatInterval * 2); // heartbeat lost: reconnect
    ASSERT_TRUE(waitUntil([&] { return !realtime().isConnected(); }));
    backend.answerHeartbeats = true;
    clock.advance(RealtimeClient::reconnectDelay(0));
    ASSERT_TRUE(waitUntil([&] { return joins() == 2; }));
    // Takes the path for unreadable messages too, so whatever is logged there is included in the
    // check.
    backend.sendToSockets(Json("garbage"));
    runTask(realtime().removeChannel(recording.channel));

    // Shows that the capture really received realtime log lines; with an empty log the checks
    // below would pass without proving anything.
    EXPECT_TRUE(logs.contains(QStringLiteral("Realtime connected")));
    // Covers the tokens from before and after the refresh. The key belongs here because it is part
    // of the socket URL's query, so logging that URL whole would reveal it.
    for (const QString &secret : {QStringLiteral("access-secret-1"), QStringLiteral("access-secret-2"), QStringLiteral("refresh-1"),
                                  QStringLiteral("refresh-secret-2"), QStringLiteral("pw-secret"), testAnonKey})
        EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
}

} // namespace
} // namespace quorvel::test
