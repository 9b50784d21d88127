/*
 * Checks a short list of recent dictations that is filled from a local history file and from rows
 * of a scripted backend. Tests write the history and choose the sign-in state first and only then
 * build the store, because its construction plays the part of an app launch. Backend replies
 * arrive through the event loop, so expected changes are awaited with a condition, while tests
 * that expect nothing to happen just let pending events run. The history writes in the background
 * and has to be waited for before its file is checked.
 */
#include "SignedInGatewayFixture.h"

#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"

#include "support/DateCoding.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Writes the number as 12 decimal digits at the end of a fixed id, so 7 ends in 000000000007. The
// fixture's numbers() reads the same digits back.
QUuid recentId(int n)
{
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
}

class RecentDictationsStoreTest : public SignedInGatewayTest
{
protected:
    // A larger secondsAgo means an older record, which makes the expected order of a test easy to
    // read from its numbers.
    DictationRecord record(int n, qint64 secondsAgo, const QString &text = u"local"_s) const
    {
        DictationRecord dictation;
        dictation.id = recentId(n);
        dictation.cleanedText = text;
        dictation.createdAt = clock.now().addSecs(-secondsAgo);
        return dictation;
    }
    // Uses the same id and time scheme as the local records, so a row and a record with equal
    // numbers are the same dictation.
    Json row(int n, qint64 secondsAgo, const std::string &text) const
    {
        return {{"id", recentId(n).toString(QUuid::WithoutBraces).toStdString()},
                {"cleaned_text", text},
                {"created_at", DateCoding::formatInternetDateTime(clock.now().addSecs(-secondsAgo)).toStdString()}};
    }
    // Called by each test itself and not by the fixture, so the history and session can be
    // prepared before the store first looks at them.
    void makeStore()
    {
        store = std::make_unique<RecentDictationsStore>(RecentDictationsStore::Collaborators{service, dictations, history});
    }
    QList<int> numbers() const
    {
        QList<int> result;
        for (const DictationRecord &r : store->recent())
            result.append(r.id.toString(QUuid::WithoutBraces).right(12).toInt());
        return result;
    }
    QList<RecordedRequest> reads() const { return backend.requestsTo("GET", "/rest/v1/dictations"); }
    // Handles the events pending now but does not wait for network replies.
    static void settle() { QCoreApplication::processEvents(); }

    // The order matters: the history lives inside this directory, and the store, declared last, is
    // destroyed before the history and service it was given.
    QTemporaryDir temp;
    LocalDictationHistoryStore history{temp.path() + u"/Quorvel"_s, clock};
    DictationService dictations{service};
    std::unique_ptr<RecentDictationsStore> store;
};

TEST_F(RecentDictationsStoreTest, ASignedInLaunchSeedsFromTheHistoryAndTheBackendRowWins)
{
    // Six records, 60 to 360 s old, one more than the list holds, so number 6 is left out from the
    // start.
    for (int n = 1; n <= 6; ++n)
        history.append(record(n, n * 60));
    signIn();
    // A single row that matches local record 2. It replaces the text of that record, and the
    // records the backend did not send stay.
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array({row(2, 120, "from the backend")})));
    makeStore();
    ASSERT_TRUE(test::waitUntil([&] { return reads().size() == 1 && store->recent().value(1).cleanedText == u"from the backend"_s; }, 5000));
    EXPECT_EQ(reads()[0].rawQuery, "select=*&order=created_at.desc,id.asc&offset=0&limit=5");
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3, 4, 5}));

    // A newer record pushes the oldest out; one older than all five changes nothing.
    store->add(record(7, 0));
    EXPECT_EQ(numbers(), (QList<int>{7, 1, 2, 3, 4}));
    // At 9999 s it is older than the last of the five, which is 240 s old.
    store->add(record(8, 9999));
    EXPECT_EQ(numbers(), (QList<int>{7, 1, 2, 3, 4}));
    // The list shrinks to four; record 5, pushed out earlier, does not come back to fill the gap.
    store->removeRecord(recentId(1));
    EXPECT_EQ(numbers(), (QList<int>{7, 2, 3, 4}));
}

TEST_F(RecentDictationsStoreTest, ASecondRefreshDiscardsTheRowsOfTheFirst)
{
    signIn();
    int served = 0;
    backend.on("GET", "/rest/v1/dictations", [&](const RecordedRequest &) {
        // The text is chosen before the counter goes up on the next line, so the first request
        // gets "first" and is also the only one held back.
        ScriptedReply reply = ScriptedReply::json(200, Json::array({row(1, 10, served == 0 ? "first" : "second")}));
        reply.hold = served++ == 0;
        return reply;
    });
    makeStore();
    // Ensures the first request is already on its way, so that the refresh below really overlaps
    // it.
    ASSERT_TRUE(test::waitUntil([&] { return served == 1; }, 5000));
    store->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return !store->recent().isEmpty(); }, 5000));
    EXPECT_EQ(store->recent()[0].cleanedText, u"second"_s);

    backend.releaseHeldReplies();
    // One more round trip, so the released reply has been read by the time it ends.
    runTask(dictations.fetchRecent(1));
    ASSERT_EQ(store->recent().size(), 1);
    EXPECT_EQ(store->recent()[0].cleanedText, u"second"_s);
}

TEST_F(RecentDictationsStoreTest, SigningOutAfterASignInDeletesTheHistoryButASignedOutLaunchKeepsIt)
{
    history.append(record(1, 60));
    const std::optional<QString> file = history.fileURL();
    ASSERT_TRUE(file);

    makeStore();
    settle();
    EXPECT_TRUE(store->recent().isEmpty());
    history.waitForWrites();
    EXPECT_TRUE(QFileInfo::exists(*file)) << "nobody was signed in during this run";

    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array()));
    // The backend answers with no rows, so the one record that appears comes from the history file
    // kept by the signed-out launch.
    signIn();
    ASSERT_TRUE(test::waitUntil([&] { return store->recent().size() == 1; }, 5000));
    service.publishSignedOut();
    ASSERT_TRUE(test::waitUntil([&] { return store->recent().isEmpty(); }, 5000));
    // The list empties before the file is necessarily gone, so pending writes are waited for
    // first.
    history.waitForWrites();
    EXPECT_FALSE(QFileInfo::exists(*file));
    EXPECT_TRUE(history.load().isEmpty());
}

TEST_F(RecentDictationsStoreTest, CloudSyncOffAsksNothingAndAFailedReadKeepsTheLocalRecords)
{
    for (int n = 1; n <= 7; ++n)
        history.append(record(n, n * 60));
    signIn();
    // Set before the store is built, so the launch already sees that cloud sync is off.
    UserProfile profile = UserProfile::fromJson(profileRow({{"dictation_cloud_sync", false}}));
    service.setUserProfile(profile);
    makeStore();
    settle();
    settle();
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(reads().isEmpty());

    // Sync on again: the read fails, one line is logged, the local records stay.
    profile.dictationCloudSync = true;
    service.setUserProfile(profile);
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(503, {{"message", "down"}}));
    // Starts before the refresh, so the line logged on failure cannot be missed.
    LogCapture log;
    store->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return log.contains(u"[RecentDictations] refresh failed: "_s); }, 5000));
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(RecentDictationsStoreTest, RefreshWhileSignedOutDoesNothing)
{
    history.append(record(1, 60));
    makeStore();
    settle();
    store->refresh();
    settle();
    EXPECT_TRUE(store->recent().isEmpty());
    // Looks at requests to any path, not only the dictations read.
    EXPECT_TRUE(backend.requests().isEmpty());
}

} // namespace
} // namespace quorvel::test
