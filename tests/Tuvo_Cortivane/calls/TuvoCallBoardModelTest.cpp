/*
 * Tests the call board in two parts: its static rules for what is waiting or working, against a
 * fixed time, and its refreshing and polling, against a backend double with a virtual clock. In
 * the second part a test scripts the answers to the bridge and session reads, then sets off a
 * refresh directly or by moving the clock. Replies still arrive through the event loop in real
 * time, so the polling test waits for a count of sessionsChanged signals before it looks at the
 * board.
 */
#include "TuvoCallBoardModel.h"

#include "BackendServiceFixture.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace quorvel::test {
namespace {

// The fixed present for the static tests, so that their results do not depend on the day they run.
const QDateTime boardNow(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

CCSession chat(CCSessionState state, std::optional<QString> lastActivity = std::nullopt, QString title = u"Chat"_s)
{
    CCSession session;
    // Copied here before the next line moves the title away, so these two lines can't be swapped.
    // Chats with the default title share one id.
    session.sessionId = title;
    session.title = std::move(title);
    session.state = state;
    session.lastActivityAt = std::move(lastActivity);
    return session;
}

// Accepts fractions of a day, cut to whole seconds. daysAgo(8) gives 2025-12-28T09:00:00Z.
QString daysAgo(double days)
{
    return boardNow.addSecs(qint64(-days * 86400)).toString(Qt::ISODate);
}

TEST(TuvoCallBoardSummaryTest, CountsWaitingAndWorking)
{
    const auto sessions = [](int waiting, int working) {
        // Three chats that should count as neither waiting nor working are in each list, so
        // sessions(0, 0) is not empty and still has to read "Nothing needs you".
        QList<CCSession> list{chat(CCSessionState::done), chat(CCSessionState::idle), chat(CCSessionState::failed)};
        for (int i = 0; i < waiting; ++i)
            list.append(chat(CCSessionState::needsYou, daysAgo(1)));
        for (int i = 0; i < working; ++i)
            list.append(chat(CCSessionState::working));
        return list;
    };
    EXPECT_EQ(TuvoCallBoardModel::summary(sessions(2, 3), boardNow), u"2 waiting on you \u00B7 3 working"_s);
    // A count of zero drops its part of the text along with the dot between them.
    EXPECT_EQ(TuvoCallBoardModel::summary(sessions(0, 1), boardNow), u"1 working"_s);
    EXPECT_EQ(TuvoCallBoardModel::summary(sessions(2, 0), boardNow), u"2 waiting on you"_s);
    EXPECT_EQ(TuvoCallBoardModel::summary(sessions(0, 0), boardNow), u"Nothing needs you"_s);
    EXPECT_EQ(TuvoCallBoardModel::summary({}, boardNow), u"Nothing needs you"_s);
}

TEST(TuvoCallBoardSummaryTest, OnlyRecentNeedsYouWaitsAndOnlyWorkingWorks)
{
    // By the cases here the limit is seven days, 2025-12-29 at 09:00. A chat 6.9 days old falls at
    // about 11:24 that day and waits, while one eight days old does not.
    const QDateTime cutOff = TuvoCallBoardModel::waitingCutOff(boardNow);
    const struct
    {
        const char *name;
        CCSession session;
        bool waiting;
        bool working;
    } cases[] = {
        {"yesterday", chat(CCSessionState::needsYou, daysAgo(1)), true, false},
        {"six days", chat(CCSessionState::needsYou, daysAgo(6.9)), true, false},
        {"eight days", chat(CCSessionState::needsYou, daysAgo(8)), false, false},
        {"missing time", chat(CCSessionState::needsYou), false, false},
        {"unreadable time", chat(CCSessionState::needsYou, u"last tuesday"_s), false, false},
        {"working", chat(CCSessionState::working, daysAgo(1)), false, true},
        {"done", chat(CCSessionState::done, daysAgo(1)), false, false},
        {"idle", chat(CCSessionState::idle, daysAgo(1)), false, false},
        {"failed", chat(CCSessionState::failed, daysAgo(1)), false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TuvoCallBoardModel::isWaiting(c.session, cutOff), c.waiting) << c.name;
        // The list holds one chat, so its size is 1 or 0 and stands for yes or no.
        EXPECT_EQ(TuvoCallBoardModel::working({c.session}).size(), c.working ? 1 : 0) << c.name;
    }
    // Exactly seven days is not after the cut-off.
    EXPECT_FALSE(TuvoCallBoardModel::isWaiting(chat(CCSessionState::needsYou, daysAgo(7)), cutOff));
}

// The board reading the backend double in virtual time.
class TuvoCallBoardModelTest : public ::testing::Test
{
protected:
    static inline const QUuid userId{u"2B5A1C9E-0000-4000-8000-0000000000AB"_s};
    static inline const QByteArray bridgesPath = "/rest/v1/cc_bridges";
    static inline const QByteArray sessionsPath = "/rest/v1/cc_sessions";

    TuvoCallBoardModelTest()
    {
        TuvoCallBoardServices services;
        // Looks up the user anew on each call, so a test can sign out or switch accounts after the
        // board is built.
        services.currentUserId = [this] { return user; };
        services.client = &rig.client;
        services.clock = &rig.clock;
        board = std::make_unique<TuvoCallBoardModel>(std::move(services));
        // Counts refreshes over the whole test, so the numbers passed to waitForRefreshes are
        // totals and not steps.
        QObject::connect(board.get(), &TuvoCallBoardModel::sessionsChanged, [this] { ++refreshes; });
    }

    static json bridgeRow(const char *device)
    {
        return json::array({{{"device_name", device},
                             {"app_version", "1.2"},
                             {"claude_version", nullptr},
                             {"claude_signed_in", true},
                             {"last_seen_at", "2026-01-05T08:59:00Z"}}});
    }
    // One chat that needs the user, an hour before the bridge double's present, and one working
    // chat with no time at all, which together read as "1 waiting on you" and "1 working".
    static json sessionRows(const char *title)
    {
        return json::array({{{"session_id", "s1"}, {"title", title}, {"state", "needs_you"}, {"last_activity_at", "2026-01-05T08:00:00Z"}},
                            {{"session_id", "s2"}, {"title", "Docs"}, {"state", "working"}}});
    }
    void script(ScriptedReply bridge, ScriptedReply sessions)
    {
        rig.backend.on("GET", bridgesPath, std::move(bridge));
        rig.backend.on("GET", sessionsPath, std::move(sessions));
    }
    // A few event-loop turns: enough for a refresh the clock started to send its reads.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Counts requests that arrived, whatever their answer, whereas refreshes counts the signals
    // from the board.
    qsizetype reads(const QByteArray &path) const { return rig.backend.requestsTo("GET", path).size(); }
    // Waits for that many successful refreshes to have landed (real sockets, so a generous ceiling).
    bool waitForRefreshes(int count)
    {
        return test::waitUntil([&] { return refreshes >= count; }, 10000);
    }

    // The board is given pointers to the client and clock in here, so this has to stay above it in
    // order to be destroyed after it.
    BackendServiceRig rig{u"anon-board"_s};
    std::optional<QUuid> user = userId;
    std::unique_ptr<TuvoCallBoardModel> board;
    int refreshes = 0;
};

TEST_F(TuvoCallBoardModelTest, PollsAtOnceAndEvery15SecondsWithTheExactQueriesUntilStopped)
{
    script(ScriptedReply::json(200, bridgeRow("studio")), ScriptedReply::json(200, sessionRows("Fix login")));
    EXPECT_FALSE(board->loaded());
    board->startPolling();
    ASSERT_TRUE(waitForRefreshes(1));
    EXPECT_TRUE(board->loaded());
    ASSERT_TRUE(board->bridge());
    EXPECT_EQ(board->bridge()->deviceName, u"studio"_s);
    EXPECT_EQ(board->summary(), u"1 waiting on you \u00B7 1 working"_s);

    const QByteArray sessionsQuery = rig.backend.requestsTo("GET", sessionsPath).first().rawQuery;
    EXPECT_TRUE(sessionsQuery.contains("limit=200")) << sessionsQuery.toStdString();
    EXPECT_TRUE(sessionsQuery.contains("order=last_activity_at.desc")) << sessionsQuery.toStdString();
    // The board asks for the chats of all projects, so no project filter may appear.
    EXPECT_FALSE(sessionsQuery.contains("project_id=")) << sessionsQuery.toStdString();
    const QByteArray bridgeQuery = rig.backend.requestsTo("GET", bridgesPath).first().rawQuery;
    EXPECT_TRUE(bridgeQuery.contains("user_id=eq." + lowerText(userId).toUtf8())) << bridgeQuery.toStdString();
    EXPECT_TRUE(bridgeQuery.contains("limit=1")) << bridgeQuery.toStdString();

    // One second short of the interval no second read may have gone out, and one more second must
    // bring it.
    rig.clock.advance(std::chrono::seconds(14));
    settle();
    EXPECT_EQ(reads(sessionsPath), 1);
    rig.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitForRefreshes(2));
    rig.clock.advance(std::chrono::seconds(15));
    ASSERT_TRUE(waitForRefreshes(3));
    EXPECT_EQ(reads(bridgesPath), 3);

    board->stopPolling();
    EXPECT_FALSE(board->isPolling());
    // Long enough for four more polls had the loop kept running. The settle below gives a stray
    // read time to arrive before the counts are compared.
    rig.clock.advance(std::chrono::seconds(60));
    settle();
    EXPECT_EQ(reads(sessionsPath), 3);
    EXPECT_EQ(reads(bridgesPath), 3);

    // The next call starts the loop again with a refresh at once.
    board->startPolling();
    // The clock has not moved since the restart, so this fourth refresh can't come from the
    // interval.
    ASSERT_TRUE(waitForRefreshes(4));
    EXPECT_EQ(reads(sessionsPath), 4);
}

TEST_F(TuvoCallBoardModelTest, AFailedFirstRefreshStillLoadsAnEmptyBoard)
{
    script(ScriptedReply::json(500, {{"message", "down"}}), ScriptedReply::json(500, {{"message", "down"}}));
    runTask(board->refresh());
    // Loaded means that a first attempt has finished, even one that failed.
    EXPECT_TRUE(board->loaded());
    EXPECT_FALSE(board->bridge());
    EXPECT_TRUE(board->sessions().isEmpty());
}

TEST_F(TuvoCallBoardModelTest, EitherReadFailingKeepsBothAndAMissingRowClearsTheBridge)
{
    script(ScriptedReply::json(200, bridgeRow("studio")), ScriptedReply::json(200, sessionRows("Fix login")));
    // Sets the known state that the two half-failed refreshes below have to leave untouched.
    runTask(board->refresh());
    ASSERT_TRUE(board->bridge());
    ASSERT_EQ(board->sessions().size(), 2);

    // The bridge reads fine, the sessions do not: neither changes.
    script(ScriptedReply::json(200, bridgeRow("laptop")), ScriptedReply::json(503, {{"message", "busy"}}));
    runTask(board->refresh());
    // The bridge read did answer, with "laptop". Still seeing "studio" shows that a good answer is
    // dropped when the other read fails.
    EXPECT_EQ(board->bridge()->deviceName, u"studio"_s);
    EXPECT_EQ(board->sessions().first().title, u"Fix login"_s);

    // And the other way round.
    script(ScriptedReply::json(503, {{"message", "busy"}}), ScriptedReply::json(200, json::array()));
    runTask(board->refresh());
    EXPECT_EQ(board->bridge()->deviceName, u"studio"_s);
    // The empty session list was a valid answer, so applying it alone would have left none.
    EXPECT_EQ(board->sessions().size(), 2);

    // No row: the bridge goes, even though it was there before.
    script(ScriptedReply::json(200, json::array()), ScriptedReply::json(200, sessionRows("Release notes")));
    runTask(board->refresh());
    // An empty answer with status 200 is news, unlike a failed read, so it replaces what was
    // there.
    EXPECT_FALSE(board->bridge());
    EXPECT_EQ(board->sessions().first().title, u"Release notes"_s);
}

TEST_F(TuvoCallBoardModelTest, SignedOutReadsNothingAndAnotherAccountsRowsAreDropped)
{
    rig.backend.on("GET", bridgesPath, ScriptedReply::json(200, bridgeRow("studio")));
    // With no user the refresh sends no request and does not count as a load either.
    user.reset();
    runTask(board->refresh());
    EXPECT_EQ(rig.backend.requests().size(), 0);
    EXPECT_FALSE(board->loaded());

    // The account changes while the reads are out.
    user = userId;
    // The handler runs when the session read arrives, so the refresh starts as one user and gets
    // its answers as another.
    rig.backend.on("GET", sessionsPath, [this](const RecordedRequest &) {
        user = QUuid(u"11111111-0000-4000-8000-000000000001"_s);
        return ScriptedReply::json(200, sessionRows("Someone else's"));
    });
    runTask(board->refresh());
    // The refresh counts as finished although its rows were thrown away.
    EXPECT_TRUE(board->loaded());
    EXPECT_FALSE(board->bridge());
    EXPECT_TRUE(board->sessions().isEmpty());
}

} // namespace
} // namespace quorvel::test
