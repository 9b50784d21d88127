/*
 * Runs the dictation history model against a scripted backend, a local history in a temporary
 * folder and a clock the test controls, then checks which records it shows, deletes and reports
 * errors for. Most tests put records in the local store, script the backend's answers, run load()
 * to the end and read the list back as small numbers taken from the ids. The rest check where row
 * icons come from and how an age is put into words. The cloud sync flag in the profile decides
 * whether the backend takes part at all, so tests that must stay local switch it off before
 * loading.
 */
#include "EventWait.h"
#include "SignedInGatewayFixture.h"

#include "dictation/DictationHistoryViewModel.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "dictation/RelativeDateText.h"

#include "desktopapps/DesktopAppIndex.h"
#include "desktopapps/DesktopAppLookup.h"
#include "support/DateCoding.h"
#include "support/FirstFrameWait.h"
#include "support/UuidSource.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Pads n with zeros to twelve decimal digits, so 3 gives an id ending in 000000000003. The same n
// gives the same id, which is how a test makes a local and a backend copy of one dictation.
QUuid historyId(int n)
{
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
}

class DictationHistoryViewModelTest : public SignedInGatewayTest
{
protected:
    // The body runs after the members below are built, so the model already exists when the
    // sign-in happens; nothing is loaded until a test asks for it.
    DictationHistoryViewModelTest()
    {
        signIn();
    }

    // Ages count back from the test clock: a larger secondsAgo is an older record and so stands
    // lower in the list.
    DictationRecord record(int n, qint64 secondsAgo, const QString &text = u"local"_s) const
    {
        DictationRecord dictation;
        dictation.id = historyId(n);
        dictation.cleanedText = text;
        dictation.createdAt = clock.now().addSecs(-secondsAgo);
        return dictation;
    }
    // The backend's JSON form of record(n, ...): same id, same time, but with a text of its own,
    // so a test can tell which copy was kept.
    Json row(int n, qint64 secondsAgo, const std::string &text) const
    {
        return {{"id", historyId(n).toString(QUuid::WithoutBraces).toStdString()},
                {"cleaned_text", text},
                {"created_at", DateCoding::formatInternetDateTime(clock.now().addSecs(-secondsAgo)).toStdString()}};
    }
    void setCloudSync(bool on) { service.setUserProfile(UserProfile::fromJson(profileRow({{"dictation_cloud_sync", on}}))); }
    // Undoes historyId: the last twelve digits read as a number, in the order the list shows them
    // and after the search has been applied.
    QList<int> numbers() const
    {
        QList<int> result;
        for (const DictationRecord &r : model.filteredRecords())
            result.append(r.id.toString(QUuid::WithoutBraces).right(12).toInt());
        return result;
    }
    // The history's own reads (the recent list asks for 5 on its own).
    QList<RecordedRequest> historyReads() const
    {
        QList<RecordedRequest> reads = backend.requestsTo("GET", "/rest/v1/dictations");
        reads.removeIf([](const RecordedRequest &r) { return !r.rawQuery.endsWith("limit=200"); });
        return reads;
    }
    QList<RecordedRequest> deletes() const { return backend.requestsTo("DELETE", "/rest/v1/dictations"); }

    // Each member is built from the ones above it, so the order matters: the model takes
    // references to the stores and must be built after them and destroyed before them.
    QTemporaryDir temp;
    LocalDictationHistoryStore history{temp.path() + u"/Quorvel"_s, clock};
    DictationService dictations{service};
    RecentDictationsStore recent{{service, dictations, history}};
    InMemoryDesktopAppLookup apps;
    DictationHistoryViewModel model{{service, dictations, history, recent, apps, clock}};
};

TEST_F(DictationHistoryViewModelTest, TheBackendCopyWinsAndRecordsOfAnyAgeAreShown)
{
    history.append(record(1, 60, u"local copy"_s));
    history.append(record(2, 120));
    // Id 1 is in both places, id 2 only in the local history and id 3 only on the backend, so one
    // load covers the overlap and both one-sided cases.
    backend.on("GET", "/rest/v1/dictations",
               ScriptedReply::json(200, Json::array({row(1, 60, "backend copy"), row(3, 90 * 86400, "old one")})));
    runTask(model.load());
    ASSERT_EQ(historyReads().size(), 1);
    EXPECT_EQ(historyReads()[0].rawQuery, "select=*&order=created_at.desc,id.asc&offset=0&limit=200");
    // Newest first across both sources: 60 seconds, 120 seconds and 90 days old.
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(model.records()[0].cleanedText, u"backend copy"_s);
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.loadError());
    // The merged list is for the screen only.
    EXPECT_EQ(history.load().size(), 2);
    EXPECT_EQ(history.load()[0].cleanedText, u"local copy"_s);
}

TEST_F(DictationHistoryViewModelTest, SearchLooksAtTheTextsAndTheAppNameOnly)
{
    DictationRecord slack = record(1, 10, u"see you at noon"_s);
    slack.appName = u"Slack"_s;
    slack.language = u"en"_s;
    DictationRecord raw = record(2, 20, u"Quarterly plan"_s);
    raw.rawText = u"quartely plan umm"_s;
    DictationRecord other = record(3, 30, u"Grocery list"_s);
    // The word slack stands here in the app id alone, so a search for it must find record 1 by its
    // app name and leave this one out.
    other.appBundleId = u"com.slack.Slack"_s;
    for (const DictationRecord &r : {slack, raw, other})
        history.append(r);
    setCloudSync(false);
    runTask(model.load());

    const struct
    {
        // The search is trimmed and ignores case: " UMM " finds record 2 through its raw text.
        // Blank input filters nothing, and "en" finds nothing although it is record 1's language.
        QString search;
        QList<int> shown;
    } cases[] = {{u""_s, {1, 2, 3}},       {u"   \n"_s, {1, 2, 3}}, {u"slack"_s, {1}}, {u" UMM "_s, {2}},
                 {u"GROCERY"_s, {3}},      {u"en"_s, {}},           {u"plan"_s, {2}}};
    for (const auto &c : cases) {
        model.setSearchText(c.search);
        EXPECT_EQ(numbers(), c.shown) << c.search.toStdString();
    }
}

TEST_F(DictationHistoryViewModelTest, WithCloudSyncOffOnlyTheLocalHistoryIsShownAndDeleted)
{
    // Must come before the load: the empty request lists at the end cover both the read and the
    // delete.
    setCloudSync(false);
    history.append(record(1, 10));
    history.append(record(2, 20));
    runTask(model.load());
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
    runTask(model.deleteRecord(model.records()[0]));
    EXPECT_EQ(numbers(), (QList<int>{2}));
    EXPECT_EQ(history.load().size(), 1);
    EXPECT_TRUE(historyReads().isEmpty());
    EXPECT_TRUE(deletes().isEmpty());
}

TEST_F(DictationHistoryViewModelTest, APolishIsNeverDeletedOnTheBackend)
{
    SequentialUuidSource uuids{{historyId(5)}};
    // The fixed id source gives this polish the id 5. Cloud sync is left on, so the missing DELETE
    // request comes from the kind of record and not from the setting.
    const DictationRecord polish = DictationRecord::polish(u"a"_s, u"A."_s, {}, {}, clock.now(), uuids);
    history.append(polish);
    recent.add(polish);
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array()));
    runTask(model.load());
    runTask(model.deleteRecord(polish));
    EXPECT_TRUE(model.records().isEmpty());
    EXPECT_TRUE(recent.recent().isEmpty());
    EXPECT_TRUE(history.load().isEmpty());
    EXPECT_TRUE(deletes().isEmpty());
}

TEST_F(DictationHistoryViewModelTest, AFailedDeleteRestoresTheRowButTheLocalCopiesStayGone)
{
    history.append(record(1, 10));
    history.append(record(2, 20));
    recent.add(record(1, 10));
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array()));
    runTask(model.load());
    // Scripted after the load, so the list is complete before the delete runs into the 500.
    backend.on("DELETE", "/rest/v1/dictations", ScriptedReply::json(500, {{"message", "database is down"}}));
    runTask(model.deleteRecord(model.records()[0]));

    ASSERT_EQ(deletes().size(), 1);
    EXPECT_EQ(deletes()[0].rawQuery, "id=eq.00000000-0000-4000-8000-000000000001");
    // Record 1 is back in its old place at the top, yet the local history now holds one record:
    // the row is restored in the model's list and not from the store.
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
    ASSERT_TRUE(model.loadError());
    EXPECT_EQ(*model.loadError(), u"Couldn't delete the dictation. The server had a problem. Try again in a moment."_s);
    EXPECT_EQ(history.load().size(), 1);
    for (const DictationRecord &held : recent.recent())
        EXPECT_NE(held.id, historyId(1));

    // The next load clears the message.
    runTask(model.load());
    EXPECT_FALSE(model.loadError());
}

TEST_F(DictationHistoryViewModelTest, AnUnreachableBackendFallsBackToTheLocalHistoryAndSaysSo)
{
    const QString sentence = u"Couldn't load your dictations. The server had a problem. Try again in a moment."_s;
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::nginxUnavailable());
    // With an empty local history there is nothing to stand in, and the load must still end with
    // the message set and the loading flag cleared.
    runTask(model.load());
    EXPECT_EQ(model.loadError(), sentence);
    EXPECT_FALSE(model.isLoading());

    history.append(record(1, 10));
    runTask(model.load());
    EXPECT_EQ(model.loadError(), sentence) << "this computer's copies stand in, and the page says why";
    EXPECT_EQ(numbers(), (QList<int>{1}));
}

TEST_F(DictationHistoryViewModelTest, AnIconIsRememberedOnlyForAnInstalledProgram)
{
    DictationRecord editor = record(1, 10);
    editor.appBundleId = u"org.gnome.TextEditor"_s;
    EXPECT_TRUE(model.appIcon(editor).isEmpty());
    EXPECT_TRUE(model.appIcon(editor).isEmpty());
    EXPECT_EQ(apps.lookups(), 2) << "not installed: asked again";

    apps.add(u"org.gnome.TextEditor"_s, DesktopApp{u"org.gnome.TextEditor"_s, u"Text Editor"_s, u"/icons/editor.png"_s});
    // The third lookup finds the program and its icon is kept. After the removal the fourth call
    // is answered from memory, so the count stays at 3.
    EXPECT_EQ(model.appIcon(editor), u"/icons/editor.png"_s);
    apps.remove(u"org.gnome.TextEditor"_s);
    EXPECT_EQ(model.appIcon(editor), u"/icons/editor.png"_s);
    EXPECT_EQ(apps.lookups(), 3);
    EXPECT_TRUE(model.appIcon(record(2, 0)).isEmpty()) << "no app id";
    EXPECT_EQ(apps.lookups(), 3);
}

// The session's programs are read off the user-interface thread: a page shown before that read ends gets the icons
// when it ends, and loses one whose program was removed since.
TEST_F(DictationHistoryViewModelTest, TheRowsFollowTheProgramsAsTheyAreRead)
{
    const QString applications = temp.path() + u"/share/applications"_s;
    ASSERT_TRUE(QDir().mkpath(applications));
    const QString icon = temp.path() + u"/editor.png"_s;
    // A minimal desktop entry whose Icon is an absolute path, so no icon theme is needed to
    // resolve it.
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Text Editor\nIcon=" + QFile::encodeName(icon) + "\n";
    for (const auto &[path, bytes] :
         {std::pair{icon, QByteArray("png")}, std::pair{applications + u"/org.gnome.TextEditor.desktop"_s, entry}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // As at a start: the read waits for the main window's first frame, unless a find needs it first.
    FirstFrameWait::hold();
    DesktopAppIndex installed({applications}, {temp.path() + u"/share"_s});
    // A second model beside the fixture's: it shares the stores but takes its programs from the
    // real index instead of the in-memory lookup.
    DictationHistoryViewModel page{{service, dictations, history, recent, installed, clock}};
    DictationRecord editor = record(1, 10);
    editor.appBundleId = u"org.gnome.TextEditor"_s;
    history.append(editor);
    setCloudSync(false);
    runTask(page.load());
    // Reads the rows afresh on each call. With no rows, value(0) gives an empty variant and so an
    // empty string.
    const auto shownIcon = [&page] { return page.rows().value(0).toMap().value(u"icon"_s).toString(); };
    EXPECT_EQ(shownIcon(), QString()) << "nothing read yet";
    FirstFrameWait::release();

    // Attached after load() has finished, so the row changes of the load itself are not counted.
    QSignalSpy rowsChanged(&page, &DictationHistoryViewModel::rowsChanged);
    ASSERT_TRUE(waitUntil([&installed] { return installed.isRead(); }, 30000));
    EXPECT_GE(rowsChanged.size(), 1);
    EXPECT_EQ(shownIcon(), QUrl::fromLocalFile(icon).toString());

    // Nothing calls the index here: it has to notice the missing file by itself, and the row has
    // to follow.
    ASSERT_TRUE(QFile::remove(applications + u"/org.gnome.TextEditor.desktop"_s));
    EXPECT_TRUE(waitUntil([&] { return shownIcon().isEmpty(); }, 30000)) << "the icon of a program removed";
}

TEST(RelativeDateTextTest, NamesTheDayOrCountsInWords)
{
    // The words follow elapsed time, not the calendar: 86399 seconds before this moment is already
    // the day before, but still reads "23 hours ago". Likewise 40 days back is in November and
    // reads "last month".
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    const struct
    {
        // Parts of a unit are dropped, so 59900 ms is 59 seconds and not a minute. A negative
        // value is a time in the future, which reads "now".
        qint64 msAgo;
        const char *text;
    } cases[] = {{-300000, "now"},           {0, "now"},
                 {1000, "1 second ago"},     {45000, "45 seconds ago"},
                 {59900, "59 seconds ago"},  {60000, "1 minute ago"},
                 {300000, "5 minutes ago"},  {3599000, "59 minutes ago"},
                 {3600000, "1 hour ago"},    {7200000, "2 hours ago"},
                 {86399000, "23 hours ago"}, {86400000, "yesterday"},
                 {3 * 86400000LL, "3 days ago"}, {8 * 86400000LL, "last week"},
                 {40 * 86400000LL, "last month"}, {400 * 86400000LL, "last year"}};
    for (const auto &c : cases)
        EXPECT_EQ(relativeDateText(now.addMSecs(-c.msAgo), now), QString::fromLatin1(c.text)) << c.msAgo;
}

} // namespace
} // namespace quorvel::test
