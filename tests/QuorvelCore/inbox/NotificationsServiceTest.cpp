// The notification inbox against the backend double and its realtime socket, in virtual time.
#include "EventWait.h"
#include "gateway/SignedInGatewayFixture.h"

#include "TaskRunner.h"
#include "backend/BackendClient.h"
#include "backend/RealtimeChannel.h"
#include "backend/RealtimeClient.h"
#include "inbox/NotificationsService.h"
#include "support/JsonDecodingError.h"
#include "support/UuidText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The second user's id, in the uppercase form expected in the fetch query and the channel topic.
// The switching test lowercases it for the sign-in payload, so a match shows that the uppercase
// text does not simply come through from that payload.
const QByteArray bobUpper = "7C6D2E1F-0000-4000-8000-000000000002";

QString rowIdText(int n)
{
    // Pads the number with zeros to the twelve digits of the last UUID group: 3 gives
    // 00000000-0000-4000-8000-000000000003. Rows with the same creation time therefore sort by
    // their number when the id breaks the tie.
    return u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')).toUpper();
}

// One unread row as the server would send it. The creation time is the same for each number, so a
// test that needs a row to be newer has to overwrite created_at, and one that needs it read has to
// set read_at.
Json row(int n, const std::string &type = "entry_shared", const QByteArray &recipient = "2B5A1C9E-0000-4000-8000-0000000000AB")
{
    return Json{{"id", rowIdText(n).toStdString()},
                {"recipient_id", recipient.toStdString()},
                {"type", type},
                {"title", "Row " + std::to_string(n)},
                {"read_at", nullptr},
                {"created_at", "2025-03-01T09:30:00.123Z"}};
}

// Holds the inbox under test and the entry ids it announces. No inbox exists until make runs, so a
// test can script replies first and can choose whether the user signs in before or after the inbox
// is built. The push helper plays the server's side of the realtime socket.
class NotificationsServiceTest : public SignedInGatewayTest
{
protected:
    NotificationsServiceTest()
    {
    }
    ~NotificationsServiceTest() override
    {
        // The inbox has to go first, here and not with the members. Its callback appends to the
        // announced list, which is declared after it and would be destroyed before it. The event
        // loop then turns once while the backend and the service of the base fixture still exist,
        // so that what is still queued is delivered.
        inbox.reset();
        QCoreApplication::processEvents();
    }

    // Builds a new inbox and drops the one before, so a reference returned earlier does not
    // outlive a second call. The callback stands in for the application: it keeps the entry ids in
    // the order they were announced.
    NotificationsService &make()
    {
        inbox = std::make_unique<NotificationsService>(NotificationsService::Collaborators{
            service, [this](const QUuid &entry) { announced.append(entry); }});
        return *inbox;
    }
    // Signs in and waits until the inbox is open for that user.
    NotificationsService &openFor()
    {
        // The reply must be scripted before the inbox exists, because the inbox fetches by itself
        // once it sees a signed-in user. Nothing in this helper asks for the rows.
        backend.on("GET", "/rest/v1/notifications", ScriptedReply::json(200, Json::array({row(1), row(2)})));
        signIn();
        make();
        // The tests read the two rows right after this wait, so they rely on the first fetch
        // having been applied by the time the inbox reports its subscription.
        EXPECT_TRUE(waitUntil([&] { return inbox->subscribedForUserId().has_value(); }));
        return *inbox;
    }
    // Must match the topic the service joins, uppercase user id included, or pushed frames would
    // be meant for another channel. The first test compares it with the join frame that was really
    // sent.
    std::string topic() const { return "realtime:notifications:user:" + upperId.toStdString(); }
    // Sends one database change over the open sockets and returns at once, so the caller has to
    // wait for its effect. Inserts and updates fill the record; a delete leaves it empty and names
    // the row in the old record. The commit time is the same in each frame and says nothing about
    // their order.
    void push(const char *type, Json record, Json old = Json::object())
    {
        backend.sendToSockets(Json{{"topic", topic()},
                                   {"event", "postgres_changes"},
                                   {"payload",
                                    {{"ids", {1}},
                                     {"data",
                                      {{"schema", "public"},
                                       {"table", "notifications"},
                                       {"commit_timestamp", "2025-03-01T09:30:01Z"},
                                       {"type", type},
                                       {"record", record},
                                       {"old_record", old},
                                       {"errors", nullptr}}}}},
                                   {"ref", nullptr}});
    }
    QStringList titles() const
    {
        QStringList out;
        for (const AppNotification &item : inbox->items())
            out.append(item.title);
        return out;
    }

    std::unique_ptr<NotificationsService> inbox;
    QList<QUuid> announced;
};

// Pins the request text, since the backend matches names and filters literally. A changed
// parameter would give other rows or none, without an error in the client.
TEST_F(NotificationsServiceTest, FetchAndJoinCarryTheExactWire)
{
    openFor();
    const QList<RecordedRequest> fetches = backend.requestsTo("GET", "/rest/v1/notifications");
    ASSERT_EQ(fetches.size(), 1);
    // The hidden types are already left out by the server, so they do not use up places in the
    // page of 50. The id follows created_at as a second sort key because rows can share a creation
    // time, and without a tie-breaker their order could differ from one fetch to the next.
    EXPECT_EQ(fetches[0].rawQuery, "select=*&recipient_id=eq." + upperId
                                       + "&type=not.in.(task_reminder,actions_ready,claude_code_reply)"
                                         "&order=created_at.desc,id.asc&offset=0&limit=50");
    EXPECT_EQ(titles(), (QStringList{u"Row 1"_s, u"Row 2"_s}));
    EXPECT_EQ(inbox->unreadCount(), 2);

    const QList<Json> joins = backend.socketMessages(u"phx_join"_s);
    // The join is looked up by its topic, so the test does not depend on this being the first or
    // only channel joined on the socket.
    const auto join = std::find_if(joins.begin(), joins.end(), [&](const Json &m) { return m["topic"] == topic(); });
    ASSERT_NE(join, joins.end());
    const Json &config = (*join)["payload"]["config"];
    EXPECT_EQ(config["private"], false);
    const Json &bindings = config["postgres_changes"];
    // The size is asserted before the loop, because indexing a constant JSON array past its end is
    // undefined. The loop also fixes the order of the three bindings, and each must carry the
    // recipient filter so that the subscription is limited to this user's rows.
    ASSERT_EQ(bindings.size(), 3u);
    const char *events[] = {"INSERT", "UPDATE", "DELETE"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bindings[i]["event"], events[i]);
        EXPECT_EQ(bindings[i]["schema"], "public");
        EXPECT_EQ(bindings[i]["table"], "notifications");
        EXPECT_EQ(bindings[i]["filter"], "recipient_id=eq." + upperId.toStdString());
    }
}

TEST_F(NotificationsServiceTest, RealtimeEventsChangeTheInbox)
{
    openFor();
    push("INSERT", row(3));
    ASSERT_TRUE(waitUntil([&] { return inbox->items().size() == 3; }));
    // Row 3 has the same creation time as the others and the highest id, so sorting by the fetch
    // order would put it last. It is first because a live insert goes to the front.
    EXPECT_EQ(titles().first(), u"Row 3"_s);
    EXPECT_EQ(inbox->unreadCount(), 3);

    // Marking row 2 as read lowers the unread count from 3 to 2, while the row keeps its place at
    // the end: an update replaces the row where it stands.
    Json read = row(2);
    read["read_at"] = "2025-03-01T10:00:00Z";
    push("UPDATE", read);
    ASSERT_TRUE(waitUntil([&] { return inbox->unreadCount() == 2; }));
    EXPECT_EQ(titles(), (QStringList{u"Row 3"_s, u"Row 1"_s, u"Row 2"_s}));

    // Hidden types are ignored; an "actions_ready" insert still announces its note.
    Json ready = row(4, "actions_ready");
    ready["entry_id"] = "11111111-0000-4000-8000-000000000001";
    // The hidden reminder goes out before the row that announces its entry. Frames on one socket
    // arrive in order, so once the announcement is seen the reminder has been handled too, and the
    // count of 3 below really shows that it was ignored.
    push("INSERT", row(5, "task_reminder"));
    push("INSERT", ready);
    ASSERT_TRUE(waitUntil([&] { return !announced.isEmpty(); }));
    EXPECT_EQ(announced, (QList<QUuid>{QUuid::fromString(u"11111111-0000-4000-8000-000000000001"_s)}));
    EXPECT_EQ(inbox->items().size(), 3);

    // A delete is known by the id in the old record alone. Row 3 was unread and row 2 is already
    // read, so removing row 3 leaves two rows and one unread.
    push("DELETE", Json::object(), Json{{"id", rowIdText(3).toStdString()}});
    ASSERT_TRUE(waitUntil([&] { return inbox->items().size() == 2; }));
    EXPECT_EQ(titles(), (QStringList{u"Row 1"_s, u"Row 2"_s}));
    EXPECT_EQ(inbox->unreadCount(), 1);
}

// Checks the merge functions directly, without a service, a user or a socket. They take a list and
// return a new one, so each case starts from the same input.
TEST_F(NotificationsServiceTest, MergeRules)
{
    const AppNotification one = AppNotification::fromJson(row(1), JsonOptions::withDates(NotificationsService::realtimeDates()));
    const AppNotification two = AppNotification::fromJson(row(2), JsonOptions::withDates(NotificationsService::realtimeDates()));
    // The copy needs an id of its own. With the id of a listed row it could be refused as already
    // known, and the case would no longer show that the type is what keeps it out.
    AppNotification hidden = two;
    hidden.id = QUuid::createUuid();
    hidden.type = NotificationType::claudeCodeReply;
    AppNotification ready = hidden;
    ready.type = NotificationType::actionsReady;
    ready.entryId = QUuid::fromString(u"11111111-0000-4000-8000-000000000001"_s);
    AppNotification readyWithoutEntry = ready;
    // Without an entry id there is nothing to announce, so this row must change neither the list
    // nor the announcement.
    readyWithoutEntry.entryId.reset();

    struct Case
    {
        const char *name;
        AppNotification item;
        qsizetype size;
        std::optional<QUuid> entry;
    };
    const QList<AppNotification> list{one};
    for (const Case &c : {Case{"new row goes first", two, 2, std::nullopt}, Case{"known id", one, 1, std::nullopt},
                          Case{"hidden type", hidden, 1, std::nullopt}, Case{"actions ready", ready, 1, ready.entryId},
                          Case{"actions ready, no note", readyWithoutEntry, 1, std::nullopt}}) {
        // The result is the merged list together with the entry to announce, if there is one. Only
        // the new visible row gives a size of 2 and stands first; in the other four cases the list
        // still holds just its old row. The announcement is set for the ready row although that
        // row is not listed.
        const auto [merged, entry] = NotificationsService::mergeInserted(c.item, list);
        EXPECT_EQ(merged.size(), c.size) << c.name;
        EXPECT_EQ(merged.first().id, c.size == 2 ? c.item.id : one.id) << c.name;
        EXPECT_EQ(entry, c.entry) << c.name;
    }

    AppNotification readOne = one;
    readOne.readAt = QDateTime::currentDateTimeUtc();
    // The read copy of row 1 has to come back at index 1, behind row 2. An update that moved the
    // row to the front would leave the unread row 2 there.
    const QList<AppNotification> updated = NotificationsService::mergeUpdated(readOne, {two, one});
    ASSERT_EQ(updated.size(), 2);
    EXPECT_TRUE(updated[1].readAt.has_value()) << "replaced in place";
    // An update can concern a row the list does not hold, for example one older than the fetched
    // page. It is then added at the front like an insert, unless its type is hidden.
    EXPECT_EQ(NotificationsService::mergeUpdated(two, {one}).first().id, two.id) << "unlisted goes first";
    EXPECT_EQ(NotificationsService::mergeUpdated(hidden, {one}).size(), 1) << "hidden ignored";
}

TEST_F(NotificationsServiceTest, DeleteRecordsAndDates)
{
    // A delete record is usable only with an id that is text and a valid UUID. The other records,
    // including the numeric id 42, must give an empty result and not an exception.
    const struct
    {
        Json record;
        bool usable;
    } deletes[] = {{Json::object(), false},
                   {Json{{"title", "x"}}, false},
                   {Json{{"id", 42}}, false},
                   {Json{{"id", "not-a-uuid"}}, false},
                   {Json{{"id", rowIdText(1).toStdString()}}, true}};
    for (const auto &d : deletes)
        EXPECT_EQ(NotificationsService::deletedId(d.record).has_value(), d.usable) << d.record.dump();

    // Both forms have to be read, with and without a fraction, and both give UTC. The .123 must
    // arrive as 123 milliseconds.
    EXPECT_EQ(NotificationsService::parseDate("2025-03-01T09:30:00.123Z"),
              QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 123), Qt::UTC));
    EXPECT_EQ(NotificationsService::parseDate("2025-03-01T09:30:00Z"), QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    // The missing T must raise the decoding error. The failure line is reached only if the call
    // returns, and the handler then checks that the message quotes the rejected text.
    try {
        NotificationsService::parseDate("2025-03-01 09:30:00");
        ADD_FAILURE() << "a date without T was read";
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.description(), u"Unparseable ISO date: 2025-03-01 09:30:00"_s);
    }

    // A realtime row with such a date is logged and ignored; an unknown type is shown as unknown.
    LogCapture log;
    openFor();
    Json bad = row(7);
    bad["created_at"] = "2025-03-01 09:30:00";
    // The unreadable row is sent first and the good one after it on the same socket. When the list
    // reaches 3, that is the two fetched rows and row 8, the bad row has already been dropped, and
    // it has not stopped later events.
    push("INSERT", bad);
    push("INSERT", row(8, "brand_new_kind"));
    ASSERT_TRUE(waitUntil([&] { return inbox->items().size() == 3; }));
    EXPECT_EQ(inbox->items().first().type, NotificationType::unknown);
    EXPECT_TRUE(log.contains(u"decode failed: "_s));
    EXPECT_TRUE(log.contains(u"Unparseable ISO date: 2025-03-01 09:30:00"_s));
}

TEST_F(NotificationsServiceTest, WritesCarryTheExactWireAndKeepLocalState)
{
    openFor();
    backend.on("PATCH", "/rest/v1/notifications", ScriptedReply::oneRowChanged());
    // The backend answers the delete as if no row had matched, which the service treats as a
    // failure. The end of the test uses this to show what happens to the local list.
    backend.on("DELETE", "/rest/v1/notifications", ScriptedReply::noRowChanged());
    backend.on("POST", "/rest/v1/rpc/mark_all_notifications_read", ScriptedReply::json(200, nullptr));
    LogCapture log;

    const QUuid first = inbox->items().first().id;
    // Three calls must lead to a single request. The local list decides: the second call finds the
    // row already read, and the third finds no such row.
    runTask(inbox->markRead(first));
    runTask(inbox->markRead(first)); // already read: nothing sent
    runTask(inbox->markRead(QUuid::createUuid())); // not listed: nothing sent
    const QList<RecordedRequest> patches = backend.requestsTo("PATCH", "/rest/v1/notifications");
    ASSERT_EQ(patches.size(), 1);
    EXPECT_EQ(patches[0].rawQuery, "id=eq." + rowIdText(1).toUtf8());
    EXPECT_TRUE(patches[0].json()["read_at"].get<std::string>().ends_with("Z"));
    // Twenty characters is the length of a time such as 2025-03-01T09:30:00Z: ten for the date,
    // one for the T, eight for the time and one for the Z. Milliseconds would make it longer.
    EXPECT_EQ(patches[0].json()["read_at"].get<std::string>().size(), 20u) << "no fraction";
    EXPECT_EQ(inbox->unreadCount(), 1);

    runTask(inbox->markAllRead());
    EXPECT_EQ(inbox->unreadCount(), 0);
    // A local count of zero does not prove that the server has nothing unread, because the list
    // was fetched with a limit of 50. The call is therefore sent again, and two requests are
    // expected.
    runTask(inbox->markAllRead()); // nothing unread: still called
    EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/rpc/mark_all_notifications_read").size(), 2);

    // The row leaves the local list and stays out although the server changed nothing. The failure
    // goes to the log only; the error message shown to the user stays empty.
    runTask(inbox->remove(first));
    const QList<RecordedRequest> deletes = backend.requestsTo("DELETE", "/rest/v1/notifications");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].rawQuery, "id=eq." + rowIdText(1).toUtf8());
    EXPECT_EQ(inbox->items().size(), 1) << "a refused delete stays removed locally";
    EXPECT_TRUE(log.contains(u"⚠️ [NotificationsService] delete failed: "_s));
    EXPECT_FALSE(inbox->errorMessage().has_value());
}

TEST_F(NotificationsServiceTest, SwitchingUsersNeverShowsTheFormerInbox)
{
    // The reply depends on whose id is in the query. The second user's fetch fails at once, while
    // the first user's answer is held back, so the test decides when the late answer arrives.
    backend.on("GET", "/rest/v1/notifications", [](const RecordedRequest &request) {
        if (request.rawQuery.contains(bobUpper))
            return ScriptedReply::json(500, Json{{"message", "boom"}});
        return ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::array({row(1)})));
    });
    signIn();
    make();
    // The first request must already be waiting at the backend before the user changes. Otherwise
    // there would be no outstanding answer for the wrong user to test against.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    // Bob signs in while Ada's fetch is still on its way; Bob's fails.
    service.publishSignedIn(BackendUser::fromJson(Json{{"id", QByteArray(bobUpper).toLower().toStdString()},
                                                       {"created_at", "2026-01-01T00:00:00Z"}}));
    ASSERT_TRUE(waitUntil([&] { return inbox->errorMessage().has_value(); }));
    // The held answer is let go only after the second user's failure is visible. If the service
    // applied it now, row 1 of the former user would show up in the empty list below.
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return !inbox->isLoading() && inbox->subscribedForUserId().has_value(); }));
    EXPECT_TRUE(inbox->items().isEmpty());
    // The channel is opened for the new user even though the fetch failed, so live events can
    // still arrive.
    EXPECT_EQ(inbox->subscribedForUserId(), QUuid::fromString(QString::fromLatin1(bobUpper)));
    ASSERT_TRUE(inbox->channel());
    EXPECT_EQ(inbox->channel()->topic(), u"realtime:notifications:user:"_s + QString::fromLatin1(bobUpper));

    // The same user again fetches nothing; signing out empties and closes.
    const qsizetype fetched = backend.requestsTo("GET", "/rest/v1/notifications").size();
    runTask(inbox->handleUserChange(QUuid::fromString(QString::fromLatin1(bobUpper))));
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/notifications").size(), fetched);
    // Signing out must give up the channel as well as the user it was opened for, or changes to
    // the former user's rows could still reach this inbox.
    service.publishSignedOut();
    ASSERT_TRUE(waitUntil([&] { return !inbox->channel(); }));
    EXPECT_FALSE(inbox->subscribedForUserId().has_value());
}

// Calling start again for the same user asks for the rows once more, which makes two requests, but
// must leave the subscription alone. The pointer taken before the call is compared with the one
// after it.
TEST_F(NotificationsServiceTest, StartAgainFetchesButKeepsTheOneChannel)
{
    openFor();
    RealtimeChannel *channel = inbox->channel();
    runTask(inbox->start(50));
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/notifications").size(), 2);
    EXPECT_EQ(inbox->channel(), channel);
}

TEST_F(NotificationsServiceTest, LiveRowsSurviveTheAnswerOfAFetchThatWentOutBeforeThem)
{
    openFor();
    // The server read its rows before the changes below: its answer knows nothing of them.
    backend.on("GET", "/rest/v1/notifications",
               ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Json::array({row(1), row(2), row(4)}))));
    // The refresh is started but not awaited, since its answer is held and waiting here would not
    // end. The task is kept so that it can be finished after the release.
    QCoro::Task<> fetching = inbox->refresh(50);
    // The request must have reached the backend before any change is pushed. That order is what
    // makes its answer older than the live events.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));

    Json newest = row(3);
    newest["created_at"] = "2025-03-01T09:45:00Z";
    push("INSERT", newest);
    Json read = row(1);
    read["read_at"] = "2025-03-01T09:40:00Z";
    push("UPDATE", read);
    push("DELETE", Json::object(), Json{{"id", rowIdText(2).toStdString()}});
    // Waits until the insert, the update and the delete have all been applied, so the old answer
    // meets a list that already holds the newer state.
    ASSERT_TRUE(waitUntil([&] { return titles() == QStringList{u"Row 3"_s, u"Row 1"_s}; })) << titles().join(u", ").toStdString();

    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return !inbox->isLoading(); }));
    runTask(std::move(fetching));
    // The old answer holds rows 1, 2 and 4. Row 3 stays because it was inserted live, row 2 stays
    // away because it was deleted live, and row 4 is added. It follows row 1, which has the same
    // creation time and a lower id. Rows 3 and 4 are unread, hence the count of 2.
    EXPECT_EQ(titles(), (QStringList{u"Row 3"_s, u"Row 1"_s, u"Row 4"_s}))
        << "the live row first, the deleted one gone, and the one only the fetch knew merged in";
    EXPECT_EQ(inbox->unreadCount(), 2) << "the live read mark stays";

    // A fetch that went out after those changes is the server's word on them.
    backend.on("GET", "/rest/v1/notifications", ScriptedReply::json(200, Json::array({row(1)})));
    runTask(inbox->refresh(50));
    EXPECT_EQ(titles(), (QStringList{u"Row 1"_s}));
    EXPECT_EQ(inbox->unreadCount(), 1);
}

// The channel reports only changes made while it is joined, so a rejoin has to be followed by a
// fetch to close the gap.
TEST_F(NotificationsServiceTest, ARejoinAfterADroppedConnectionReadsTheRowsWrittenMeanwhile)
{
    openFor();
    RealtimeChannel *channel = inbox->channel();
    ASSERT_EQ(backend.requestsTo("GET", "/rest/v1/notifications").size(), 1);

    backend.dropSockets();
    // The client has to notice the loss before the clock moves. Advancing earlier would let the
    // virtual time pass before a reconnect was waiting for it.
    ASSERT_TRUE(waitUntil([&] { return !service.client().realtime().isConnected(); }));
    // Written while the socket was down: no event will ever tell of it.
    Json missed = row(3);
    missed["created_at"] = "2025-03-01T09:50:00Z";
    backend.on("GET", "/rest/v1/notifications", ScriptedReply::json(200, Json::array({missed, row(1), row(2)})));
    // Moves the virtual clock by the delay of the first reconnect attempt, so the test does not
    // really wait.
    clock.advance(RealtimeClient::reconnectDelay(0));
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 3; })) << titles().join(u", ").toStdString();
    EXPECT_EQ(titles().first(), u"Row 3"_s);
    // One fetch from the first opening and one from the rejoin. A third would mean that the
    // reconnect reads the rows more than once.
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/notifications").size(), 2);
    EXPECT_EQ(inbox->channel(), channel) << "the same channel, rejoined";
    EXPECT_EQ(channel->state(), RealtimeChannel::State::joined);

    // Live events flow again on the rejoined channel.
    push("INSERT", row(4));
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 4; }));
}

TEST_F(NotificationsServiceTest, PreferencesLoadAndSaveTheWholeRow)
{
    LogCapture log;
    // The inbox is built before anyone signs in. Loading then gives no value and saving sends
    // nothing, and both leave a warning in the log because the caller gets no other sign of it.
    make();
    EXPECT_FALSE(runTask(inbox->loadPreferences()).has_value());
    runTask(inbox->savePreferences(NotificationPreferences{}));
    EXPECT_TRUE(log.contains(u"⚠️ [NotificationsService] loadPreferences: no currentUser yet — caller should retry"_s));
    EXPECT_TRUE(log.contains(u"⚠️ [NotificationsService] savePreferences SKIPPED — no currentUser; toggle will not persist"_s));
    EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/notification_preferences").isEmpty());

    // Signing in also makes the inbox fetch its rows, so that request needs an answer as well,
    // although this test is about preferences.
    backend.on("GET", "/rest/v1/notifications", ScriptedReply::json(200, Json::array()));
    // The three replies to the same request are used in this order by the three loads below: no
    // row, a row with some of the fields, and a failure.
    backend.on("GET", "/rest/v1/notification_preferences", ScriptedReply::json(200, Json::array()));
    backend.on("GET", "/rest/v1/notification_preferences",
               ScriptedReply::json(200, Json::array({Json{{"notify_shares", false}, {"email_focus_brief", nullptr}}})));
    backend.on("GET", "/rest/v1/notification_preferences", ScriptedReply::json(500, Json{{"message", "down"}}));
    signIn();
    EXPECT_EQ(runTask(inbox->loadPreferences()), NotificationPreferences{}) << "no row gives the defaults";
    const std::optional<NotificationPreferences> stored = runTask(inbox->loadPreferences());
    ASSERT_TRUE(stored);
    // The stored row sets only notify_shares. push_enabled is absent and email_focus_brief is
    // null, and both fall back to their defaults, true and false.
    EXPECT_FALSE(stored->notifyShares);
    EXPECT_TRUE(stored->pushEnabled);
    EXPECT_FALSE(stored->emailFocusBrief);
    // A failed load gives no value, which differs from the defaults returned for a missing row.
    // The caller can thus tell a new user from a server that did not answer.
    EXPECT_FALSE(runTask(inbox->loadPreferences()).has_value());
    EXPECT_FALSE(inbox->errorMessage().has_value()) << "a failed load leaves the error alone";
    const QList<RecordedRequest> reads = backend.requestsTo("GET", "/rest/v1/notification_preferences");
    EXPECT_EQ(reads.first().rawQuery, "select=*&user_id=eq." + upperId + "&limit=1");

    backend.on("POST", "/rest/v1/notification_preferences", ScriptedReply::json(201, Json::array({Json::object()})));
    backend.on("POST", "/rest/v1/notification_preferences", ScriptedReply::json(500, Json{{"message", "down"}}));
    NotificationPreferences prefs;
    prefs.emailEnabled = false;
    runTask(inbox->savePreferences(prefs));
    const QList<RecordedRequest> writes = backend.requestsTo("POST", "/rest/v1/notification_preferences");
    ASSERT_EQ(writes.size(), 1);
    // The conflict column and the merge preference together make the POST an upsert: the first
    // save inserts the user's row and later ones update it.
    EXPECT_EQ(writes[0].rawQuery, "on_conflict=user_id");
    EXPECT_TRUE(writes[0].header("Prefer").contains("resolution=merge-duplicates"));
    // Only one switch was changed, yet the whole row must be sent. Comparing the text of the JSON
    // also catches an extra key or a value of the wrong type.
    EXPECT_EQ(writes[0].json().dump(),
              Json({{"user_id", upperId.toStdString()}, {"notify_connection_requests", true}, {"notify_shares", true},
                    {"notify_task_assignments", true}, {"notify_task_completions", true}, {"push_enabled", true},
                    {"email_enabled", false}, {"email_focus_brief", false}})
                  .dump());
    EXPECT_FALSE(inbox->errorMessage().has_value());
    // The second scripted reply is the failure. Unlike a failed load, a failed save sets the error
    // message, because a change the user made was not kept.
    runTask(inbox->savePreferences(prefs));
    EXPECT_TRUE(inbox->errorMessage().has_value());
    EXPECT_TRUE(log.contains(u"⚠️ [NotificationsService] savePreferences failed: "_s));
}

TEST_F(NotificationsServiceTest, DeviceTokenIsClaimedForEachSignedInValue)
{
    // Each byte gives two lowercase digits and leading zeros stay: the bytes 0, 10 and 255 become
    // 000aff.
    EXPECT_EQ(NotificationsService::hexString(QByteArray::fromHex("000aff")), u"000aff"_s);
    LogCapture log;
    make();
    backend.on("POST", "/rest/v1/rpc/claim_device_token", ScriptedReply::json(200, nullptr));
    // The token arrives before anyone is signed in, so the service has to keep it for later. Its
    // 32 bytes make the 64 hex characters named in the log line.
    inbox->receiveDeviceToken(QByteArray(32, '\x01'), APNSEnvironment::sandbox, u"com.example.app"_s);
    EXPECT_TRUE(log.contains(u"📱 [NotificationsService] APNs token received (64 hex chars, sandbox)"_s));
    // The event loop turns once, so that a request started too early has a chance to show up
    // before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/rpc/claim_device_token").isEmpty()) << "nobody signed in";

    backend.on("GET", "/rest/v1/notifications", ScriptedReply::json(200, Json::array()));
    signIn();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("POST", "/rest/v1/rpc/claim_device_token").size() == 1; }));
    EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/rpc/claim_device_token")[0].json().dump(),
              Json({{"p_token", QString::fromLatin1(QByteArray(32, '\x01').toHex()).toStdString()},
                    {"p_environment", "sandbox"},
                    {"p_platform", "ios"},
                    {"p_app_bundle_id", "com.example.app"}})
                  .dump());
    // The same user once more: the rows are not fetched again in this case, as the switching test
    // shows, but the token is claimed again.
    runTask(inbox->handleUserChange(QUuid::fromString(QString::fromLatin1(upperId))));
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("POST", "/rest/v1/rpc/claim_device_token").size() == 2; }));
    // The server records the call before the client has read its reply.
    EXPECT_TRUE(waitUntil([&] { return log.contains(u"✅ [NotificationsService] device token claimed for current user"_s); }));
}

} // namespace
} // namespace quorvel::test
