/*
 * Holds the list of backend writes to what the sources really send, and checks that those writes
 * keep what another device changed. Three tests work on source text: they compare the swept sites
 * with the table and with the named runs, try the sweep on small sources, and look for callers of
 * writes marked unsent. The others share a signed-in fixture whose table doubles keep rows in
 * memory. A typical run puts a row, lets the app read it, changes it through changeElsewhere, lets
 * the app write, and then looks at the stored row. The afterNextRead hook places that change
 * exactly between a read and the write that follows it.
 */
#include "BackendWriteSites.h"
#include "BackendWriteTable.h"
#include "ChangedFieldsRuns.h"
#include "EventWait.h"
#include "RowTableDouble.h"
#include "SignedInGatewayFixture.h"

#include "account/ProfileGateway.h"
#include "editing/EntryManualEditService.h"
#include "planning/MacFocusBriefViewModel.h"
#include "support/UuidSource.h"
#include "tasks/NoteWriteQueue.h"
#include "tasks/SupabaseDataStores.h"
#include "tasks/TaskJSONBMirror.h"
#include "tasks/TaskStore.h"
#include "sharing/CollaborationService.h"
#include "analytics/AnalyticsService.h"
#include "tasks/TaskWireRecords.h"
#include "dictation/DictionaryViewModel.h"
#include "notes/NoteRowGateway.h"
#include "inbox/NotificationsService.h"
#include "settings/notifications/NotificationSettingsPageState.h"
#include "planning/FocusBriefGateway.h"
#include "planning/ProjectsViewModel.h"
#include "projects/ProjectEditorSheetState.h"
#include "settings/recording/RecordingLanguagePromptState.h"
#include "settings/recording/RecordingLanguageSettings.h"
#include "backend/BackendError.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The runs below, by the site whose write they drive: every row whose way is a version filter or an edit of
// a list, and the project editor's, has at least one.
const QMap<QString, QStringList> &runsBySite()
{
    // The keys must match the table's site text to the letter, file, function and verb, since they
    // are compared as plain strings. The run names are for the reader: the test below asks only
    // that a list is not empty, so a renamed run has to be renamed here by hand.
    static const QMap<QString, QStringList> runs{
        {u"QuorvelCore/account/ProfileGateway.cpp ProfileGateway::editOwnListColumn update"_s,
         {u"dictionary words"_s, u"dictionary replacements"_s, u"recording languages page"_s, u"recording language prompt"_s}},
        {u"QuorvelCore/planning/ProjectsViewModel.cpp ProjectsViewModel::update update"_s,
         {u"Edit Project opened after a change elsewhere"_s, u"Edit Project keywords"_s}},
        {u"QuorvelCore/notes/NoteRowGateway.cpp NoteRowGateway::updateEntryIf update"_s,
         {u"note save over an old version"_s, u"a note's task list changed on another computer between the read and the write"_s,
          u"ATickOnActionsKeepsAToDoRenamedElsewhereInTheNotesList"_s, u"ADictationAppendedKeepsABlockAddedElsewhereMeanwhile"_s}},
        {u"QuorvelCore/tasks/TaskGateway.cpp TaskGateway::updateEntryTask update"_s,
         {u"a task ticked on the note page keeps the title it got on another computer"_s}},
        {u"QuorvelCore/planning/FocusBriefGateway.cpp FocusBriefGateway::saveUserFocus update"_s,
         {u"a draft confirmed after another computer confirmed its focus"_s}},
        {u"QuorvelCore/planning/FocusBriefGateway.cpp FocusBriefGateway::dismissFocusPriority update"_s,
         {u"a priority dismissed on two computers"_s}},
        {u"QuorvelCore/inbox/NotificationsService.cpp NotificationsService::savePreferences upsert"_s,
         {u"a notification switch flipped on another computer"_s}},
    };
    return runs;
}

// Compares the two sets both ways, so a new write without a row fails as surely as a row left
// behind when its write was moved or renamed. Moving a function to another file changes its site,
// and the row and any run listed for it must follow.
TEST(BackendWriteTable, EveryWriteTheSourcesSendHasARowAndEveryRowAWrite)
{
    // The folder is fixed when the test is built, and the sources are read from disk when it runs,
    // so the source tree has to be there at run time.
    const QMap<QString, int> sites = backendWriteSites(QStringLiteral(TUVO_SOURCE_DIR));
    // With no sites at all, the loop over them below would pass without comparing anything.
    // Stopping here unless at least 51 are found turns a wrong folder into one plain message.
    ASSERT_GT(sites.size(), 50) << "the scan found too few writes to be reading the sources";
    QSet<QString> rows;
    for (const BackendWrite &row : backendWriteTable()) {
        // Asked before the insert, because the set would swallow a second row for the same site
        // without a trace.
        EXPECT_FALSE(rows.contains(row.site)) << "two rows for " << row.site.toStdString();
        rows.insert(row.site);
        EXPECT_FALSE(row.startedBy.isEmpty()) << row.site.toStdString();
    }
    // A site stands for a function and a verb, not for a single call: two updates in one function
    // share a key, and the line given is that of the first. One row therefore answers for both.
    for (auto site = sites.cbegin(); site != sites.cend(); ++site)
        EXPECT_TRUE(rows.contains(site.key())) << "no row for the write at line " << site.value() << ": " << site.key().toStdString();
    for (const QString &row : rows)
        EXPECT_TRUE(sites.contains(row)) << "a row whose write is gone: " << row.toStdString();
    // Every row that says it keeps a newer change has a run where another device makes one in between.
    const QStringList changedFieldsRuns = changedFieldsRunSites();
    for (const BackendWrite &row : backendWriteTable()) {
        // These three ways depend on what the row holds when the write arrives, so they are the
        // ones that must show a run. The others, such as a delete by id or a create under the
        // app's own id, may go without.
        const bool needsARun = row.keeps == Keeps::versionFilter || row.keeps == Keeps::addsAndRemoves || row.keeps == Keeps::changedFields;
        // Either source of runs will do. A site missing from the map gives an empty list from
        // value(), which counts as no run, so there is no need to look for the key first.
        if (needsARun)
            EXPECT_TRUE(!runsBySite().value(row.site).isEmpty() || changedFieldsRuns.contains(row.site))
                << "no run over the row table for " << row.site.toStdString();
    }
    // The same check from the runs' side: a key here that matches no row would otherwise be a run
    // that covers nothing, while its site looked tested.
    for (auto run = runsBySite().cbegin(); run != runsBySite().cend(); ++run)
        EXPECT_TRUE(rows.contains(run.key())) << run.key().toStdString();
    for (const QString &run : changedFieldsRuns)
        EXPECT_TRUE(rows.contains(run)) << "a run for no row: " << run.toStdString();
}

// The sweep itself, over small sources in a scratch folder: each shape a write can take is found, under its
// function, and what only reads or changes a local value is not.
TEST(BackendWriteTable, TheSweepFindsAWriteInEveryShapeTheCodeCanSendIt)
{
    // One small source and the sites the sweep must find in it. The file's path is part of each
    // expected key, so changing one means changing the other.
    struct Case
    {
        const char *name;
        const char *file;
        const char *source;
        QStringList sites;
    };
    // The sources are read as text and never compiled, so they may use names declared nowhere. The
    // verb in a key is the sweep's own word and not always the method's: invoke gives "function",
    // streamAsSession with "POST" gives "post", and perform gives "send". The last case expects
    // nothing, though it holds a commented update, a quoted remove, changes to a local Json and a
    // list, and a GET.
    const QList<Case> cases{
        {"a query from a helper, chained", "QuorvelCore/x/Tasks.cpp",
         R"src(PostgrestQuery Tasks::tasks() const { return m_service.client().from(u"journal_tasks"_s); }
QCoro::Task<> Tasks::rename(QUuid id, QString title)
{
    co_await tasks().update(Json{{"title", title.toStdString()}}).eq(u"id"_s, lowerText(id)).executeChangingRows();
})src",
         {u"QuorvelCore/x/Tasks.cpp Tasks::rename update"_s}},
        {"an upload on a bucket made in the call", "QuorvelCore/x/Uploads.cpp",
         R"src(QCoro::Task<> Uploads::send(QString path, QByteArray data)
{
    co_await m_service.client().storage(u"recordings"_s).upload(path, data);
})src",
         {u"QuorvelCore/x/Uploads.cpp Uploads::send upload"_s}},
        {"an upload on a bucket held in an auto", "QuorvelCore/x/Uploads.cpp",
         R"src(QCoro::Task<> Uploads::send(QString path, QByteArray data)
{
    auto bucket = m_service.client().storage(u"recordings"_s);
    const QString key = co_await bucket.upload(path, data);
})src",
         {u"QuorvelCore/x/Uploads.cpp Uploads::send upload"_s}},
        {"a server function invoked", "QuorvelCore/x/Invites.cpp",
         R"src(QCoro::Task<> Invites::send(Json body)
{
    const BackendResponse response = co_await m_service.client().functions().invoke(u"send-app-invite"_s, FunctionInvocation{body});
})src",
         {u"QuorvelCore/x/Invites.cpp Invites::send function"_s}},
        {"a write in a header", "QuorvelCore/x/Inline.h",
         R"src(class Inline
{
public:
    QCoro::Task<> forget(QUuid id)
    {
        PostgrestQuery query = m_client.from(u"todos"_s);
        query.remove().eq(u"id"_s, upperText(id));
        co_await query.execute();
    }
};)src",
         {u"QuorvelCore/x/Inline.h Inline::forget remove"_s}},
        {"a helper whose function is its caller's", "QuorvelCore/x/Helper.cpp",
         R"src(namespace {
QCoro::Task<Json> call(BackendClient &client, QString name, Json body)
{
    const FunctionsClient functions = client.functions();
    co_return (co_await functions.invoke(name, FunctionInvocation{body})).json();
}
} // namespace
QCoro::Task<> Helper::bridge() { co_await call(m_client, u"cc-bridge"_s, Json::object()); }
QCoro::Task<> Helper::extras() { co_await call(m_client, u"entry-extras"_s, Json::object()); })src",
         {u"QuorvelCore/x/Helper.cpp Helper::bridge function"_s, u"QuorvelCore/x/Helper.cpp Helper::extras function"_s}},
        // The query's table is its caller's choice: the caller is the site.
        {"a query handed in, and a procedure", "QuorvelCore/x/Rows.cpp",
         R"src(QCoro::Task<> Rows::send(PostgrestQuery query, Json row) { co_await query.upsert(row).execute(); }
QCoro::Task<> Rows::save(Json row) { co_await send(m_service.client().from(u"profiles"_s), row); }
QCoro::Task<> Rows::mark() { co_await m_service.client().rpc(u"mark_all_read"_s).execute(); })src",
         {u"QuorvelCore/x/Rows.cpp Rows::mark rpc"_s, u"QuorvelCore/x/Rows.cpp Rows::save upsert"_s}},
        {"a request built by hand", "QuorvelCore/x/Stream.cpp",
         R"src(QCoro::Task<> Stream::open(QByteArray body)
{
    const QUrl url(m_supabase.config().projectURL.toString() + u"/functions/v1/dodor-agent"_s);
    reply = co_await m_supabase.client().streamAsSession(m_network.get(), &m_clock, url, "POST", headers, body, limit);
}
void Stream::ping(QNetworkRequest request, QByteArray body) { QNetworkReply *reply = m_network->post(request, body); }
QCoro::Task<> Stream::raw(BackendRequest request) { co_await m_supabase.client().perform(std::move(request)); })src",
         {u"QuorvelCore/x/Stream.cpp Stream::open post"_s, u"QuorvelCore/x/Stream.cpp Stream::ping post"_s,
          u"QuorvelCore/x/Stream.cpp Stream::raw send"_s}},
        {"reads and local values", "QuorvelCore/x/Reads.cpp",
         R"src(QCoro::Task<> Reads::load()
{
    // client().from(u"todos"_s).update(x) in a comment
    const QString text = u"from(journal).remove()"_s;
    Json row = Json::object();
    row.update(Json{{"a", 1}});
    QList<int> values;
    values.remove(0);
    co_await m_service.client().from(u"todos"_s).select().execute();
    co_await m_service.client().sendPlainAsSession(m_network.get(), &m_clock, url, QByteArrayLiteral("GET"), {}, {}, limit);
})src",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, since two of them use the same file name. It is deleted when
        // the case ends.
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString path = scratch.filePath(QString::fromUtf8(c.file));
        // QFile creates a file but not the folders above it, so opening "QuorvelCore/x/Tasks.cpp"
        // in an empty folder would fail without this.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.source);
        // Closing writes out what is still buffered. The sweep opens the file by its path and
        // could otherwise read an empty or cut source.
        file.close();
        const QMap<QString, int> found = backendWriteSites(scratch.path(), {QString::fromUtf8(c.file)});
        // QMap gives its keys in sorted order, so the expected sites must be listed sorted and not
        // as they stand in the source. In the Rows case save is written before mark, yet
        // "Rows::mark rpc" comes first.
        EXPECT_EQ(QStringList(found.keys()), c.sites);
    }
}

// A write the table calls unsent has no caller anywhere in the sources but its own file.
TEST(BackendWriteTable, AWriteCalledUnsentHasNoCaller)
{
    const QString root = QStringLiteral(TUVO_SOURCE_DIR);
    QStringList sources;
    for (const QString &top : {u"QuorvelCore"_s, u"Platform"_s, u"Tuvo_Cortivane"_s}) {
        // QML is searched along with C++, because a view can call a method of an exposed object
        // with no C++ caller in between.
        QDirIterator files(root + u'/' + top, {u"*.cpp"_s, u"*.h"_s, u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            sources.append(files.next());
    }
    for (const BackendWrite &row : backendWriteTable()) {
        if (row.keeps != Keeps::notSent)
            continue;
        // For "QuorvelCore/x/Tasks.cpp Tasks::rename update" the parts are the file, the qualified
        // function and the verb. The function becomes "rename" and the home "QuorvelCore/x/Tasks",
        // cut at the first dot so that the .cpp and its .h both count as home.
        const QStringList parts = row.site.split(u' ');
        const QString function = parts.value(1).section(u"::"_s, -1);
        const QString home = parts.value(0).section(u'.', 0, 0);
        // Looks for a call through an object or a pointer, ".rename(" or "->rename(". The name
        // must follow the dot or arrow directly and end at the bracket, so ".renameAll(" does not
        // match. The class is not looked at: a method of the same name on another class counts as
        // a call too.
        const QRegularExpression call(u"(\\.|->)"_s + function + u"\\("_s);
        for (const QString &path : sources) {
            // Dropping the root and the slash after it leaves a path relative to the sources, the
            // form the table uses, so the two can be compared.
            if (path.mid(root.size() + 1).section(u'.', 0, 0) == home)
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_FALSE(QString::fromUtf8(file.readAll()).contains(call)) << function.toStdString() << " is called in " << path.toStdString();
        }
    }
}

// Turns a save that returns the stored list into a task without a result, for the prompt's save
// callback further down. The task is taken by value so that this coroutine owns it until it
// finishes; a reference would dangle once the lambda that made the temporary had returned.
QCoro::Task<> listStored(QCoro::Task<QStringList> write)
{
    co_await std::move(write);
}

// A full project row as the table would hold it, with fields in extra laid over the defaults.
Json projectRow(Json extra)
{
    Json row = Json::parse(R"({"id":"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30","user_id":"2b5a1c9e-0000-4000-8000-0000000000ab",
       "name":"Garden","description":"The old words","goal":null,"deadline":null,"keywords":["soil"],
       "color":"#50C878","emoji":"🏡","is_hidden":false,
       "created_at":"2026-01-01T08:00:00.123456+00:00","updated_at":"2026-01-05T09:00:00.000001+00:00"})");
    // The merge is by top-level key: a key in extra replaces the whole value, so a keywords list
    // given there takes the place of ["soil"] and is not joined to it.
    row.update(extra);
    return row;
}

// The app over a backend whose tables keep their rows and honour "updated_at=eq.", while another device
// changes the same rows between the app's read and its write.
class BackendWritesTest : public SignedInGatewayTest
{
protected:
    // Moves the test's clock and then lets the event loop turn, so that timers now due can fire
    // and the coroutines they wake can go on. One turn may queue work for the next, hence several.
    // The twenty turns are a fixed number and not a wait for an end, so a test that needs a save
    // finished follows this with waitUntil.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }
    Json profileColumn(const char *column) const
    {
        // A missing row or column gives null, which fails the caller's comparison with a readable
        // message. The column is checked first because operator[] on a const Json with an absent
        // key is undefined behaviour.
        const Json *row = profilesTable.row(QString::fromLatin1(lowerId));
        return row && row->contains(column) ? (*row)[column] : Json();
    }
    static bool holds(const Json &list, const Json &element)
    {
        // Elements are compared whole, so a replacement counts as held only if both its "from" and
        // its "to" agree. A null column is not an array and holds nothing.
        return list.is_array() && std::find(list.begin(), list.end(), element) != list.end();
    }

    // The doubles and the gateway are built from the base fixture's members, which exist by then
    // because a base is constructed before its derived class's members. GoogleTest makes a new
    // fixture object for each test, so rows put by one test are not seen by the next.
    RowTableDouble profilesTable{backend, "profiles"};
    RowTableDouble projectsTable{backend, "projects"};
    RowTableDouble notesTable{backend, "journal_entries"};
    RowTableDouble briefsTable{backend, "focus_briefs"};
    RowTableDouble notificationSwitches{backend, "notification_preferences"};
    RowTableDouble tasksTable{backend, "journal_tasks"};
    RowTableDouble focusTable{backend, "user_focus"};
    ProfileGateway profiles{service};
};

TEST_F(BackendWritesTest, DictionaryEditsKeepWhatAnotherDeviceAddedMeanwhile)
{
    // The other device's list is stored with addedElsewhere at its end. kept is the whole list
    // expected after the edit, and removed is null when the edit deletes nothing.
    struct Case
    {
        const char *name;
        const char *column;
        Json stored;
        Json addedElsewhere;
        std::function<void(DictionaryViewModel &)> edit;
        Json kept;
        Json removed;
    };
    const Json tavi{{"from", "tah vee"}, {"to", "Tavi"}};
    const Json kube{{"from", "kay eight"}, {"to", "k8s"}};
    const Json gpt{{"from", "gee pee tee"}, {"to", "GPT"}};
    // Two cases turn on letter case. "Quorvel" added here after "quorvel" was stored elsewhere
    // leaves two words, not three, in the spelling already stored. Deleting "tuvo" takes out the
    // stored "Tuvo".
    const QList<Case> cases{
        {"a word added", "custom_vocabulary", Json{"Tuvo"}, "Quorvel",
         [](DictionaryViewModel &m) { m.addEntry(u"Cortivane"_s, {}); }, Json{"Tuvo", "Quorvel", "Cortivane"}, Json()},
        {"a word added here in another case than elsewhere", "custom_vocabulary", Json{"Tuvo"}, "quorvel",
         [](DictionaryViewModel &m) { m.addEntry(u"Quorvel"_s, {}); }, Json{"Tuvo", "quorvel"}, Json()},
        {"a word deleted", "custom_vocabulary", Json{"Tuvo"}, "Quorvel", [](DictionaryViewModel &m) { m.deleteWord(u"tuvo"_s); },
         Json{"Quorvel"}, "Tuvo"},
        {"a replacement added", "vocabulary_replacements", Json::array({tavi}), kube,
         [](DictionaryViewModel &m) { m.addEntry(u"gee pee tee"_s, u"GPT"_s); }, Json::array({tavi, kube, gpt}), Json()},
        {"a replacement deleted", "vocabulary_replacements", Json::array({tavi}), kube,
         [](DictionaryViewModel &m) { m.deleteReplacement(u"tah vee"_s, u"Tavi"_s); }, Json::array({kube}), tavi},
    };
    signIn();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        profilesTable.put(profileRow({{c.column, c.stored}}));
        DictionaryViewModel model{{service, profiles, clock}};
        // The model has to load before the other device writes. It then edits from a list that is
        // already out of date, which is the state this test is about.
        runTask(model.load());
        Json elsewhere = c.stored;
        elsewhere.push_back(c.addedElsewhere);
        profilesTable.changeElsewhere(QString::fromLatin1(lowerId), {{c.column, elsewhere}});
        c.edit(model);
        // The model holds an edit back for saveDelay before sending it. The clock here moves only
        // when told to, so without this step the save would never fall due.
        advance(DictionaryViewModel::saveDelay);
        ASSERT_TRUE(waitUntil([&] { return model.saveStateName() == u"saved"_s; })) << model.saveStateMessage().toStdString();
        for (const Json &element : c.kept)
            EXPECT_TRUE(holds(profileColumn(c.column), element)) << element.dump() << " is gone: " << profileColumn(c.column).dump();
        if (!c.removed.is_null())
            EXPECT_FALSE(holds(profileColumn(c.column), c.removed)) << profileColumn(c.column).dump();
        // Finding every kept element does not rule out extra ones. If the second case stored both
        // "quorvel" and "Quorvel", the loop above would pass, but the size would be 3 against 2.
        // The order is not compared.
        EXPECT_EQ(profileColumn(c.column).size(), c.kept.size()) << profileColumn(c.column).dump();
        const qsizetype shown = QString::fromLatin1(c.column) == u"custom_vocabulary"_s ? model.words().size() : model.replacements().size();
        EXPECT_EQ(shown, qsizetype(c.kept.size())) << "the page shows the other device's entry too";
    }
}

TEST_F(BackendWritesTest, AListChangedBetweenTheReadAndTheWriteIsReadAgainAndEdited)
{
    signIn();
    const QString user = QString::fromLatin1(lowerId);
    profilesTable.put(profileRow({{"custom_vocabulary", {"Tuvo"}}}));
    // The first read of the column is answered, then another device adds a word before the write.
    profilesTable.afterNextRead = [&] { profilesTable.changeElsewhere(user, {{"custom_vocabulary", {"Tuvo", "Quorvel"}}}); };
    // The read gives ["Tuvo"], and the hook then stores ["Tuvo", "Quorvel"] under a newer version.
    // The first PATCH carries the old version and matches no row. The gateway reads again, adds
    // the word to the newer list and sends a second PATCH, which is taken. The list returned is
    // the one stored, not the one first read.
    const QStringList stored = runTask(profiles.saveCustomVocabulary({{u"Cortivane"_s}, {}}));
    EXPECT_EQ(stored, (QStringList{u"Tuvo"_s, u"Quorvel"_s, u"Cortivane"_s}));
    EXPECT_EQ(profileColumn("custom_vocabulary"), (Json{"Tuvo", "Quorvel", "Cortivane"}));
    EXPECT_EQ(backend.requestsTo("PATCH", "/rest/v1/profiles").size(), 2) << "refused over the old version, then sent again";

    // The project editor's keywords the same way.
    const QString project = u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30"_s;
    projectsTable.put(projectRow(Json::object()));
    ProjectsViewModel projects(service);
    projectsTable.afterNextRead = [&] { projectsTable.changeElsewhere(project, {{"keywords", {"soil", "seeds"}}}); };
    // Only an addition to the keywords is set. It is sent as a change and not as a finished list,
    // so it can be applied again to whatever a second read brings: ["soil", "seeds"] becomes
    // ["soil", "seeds", "beds"].
    ProjectChanges changes;
    changes.keywords.added = {u"beds"_s};
    ASSERT_TRUE(runTask(projects.update(QUuid::fromString(project), changes)));
    EXPECT_EQ((*projectsTable.row(project))["keywords"], (Json{"soil", "seeds", "beds"}));
}

TEST_F(BackendWritesTest, RecordingLanguagesKeepALanguageAddedElsewhere)
{
    signIn();
    const QString user = QString::fromLatin1(lowerId);
    {
        SCOPED_TRACE("the Recording page");
        profilesTable.put(profileRow({{"additional_recording_languages", Json::array()}}));
        // The profile is loaded before the page is made and before French is added, so the page
        // starts from an empty list and knows nothing of "fr" when "it" is toggled.
        runTask(profiles.loadUserProfile());
        RecordingLanguageSettings page(service, clock);
        profilesTable.changeElsewhere(user, {{"additional_recording_languages", {"fr"}}});
        page.toggleAdditionalLanguage(u"it"_s);
        // Both halves are needed. A save that has not begun is not pending either, and the row can
        // hold the language before the page has dealt with the reply.
        ASSERT_TRUE(waitUntil([&] { return !page.additionalSaveState()->pending() && holds(profileColumn("additional_recording_languages"), "it"); }));
        EXPECT_EQ(profileColumn("additional_recording_languages"), (Json{"fr", "it"}));
        ASSERT_TRUE(waitUntil([&] { return page.additionalLanguages() == QStringList{u"fr"_s, u"it"_s}; }));
    }
    {
        SCOPED_TRACE("the recording language prompt");
        InMemoryPreferences defaults;
        profilesTable.put(profileRow({{"additional_recording_languages", {"de"}}}));
        runTask(profiles.loadUserProfile());
        // The prompt reaches the profile through these four callbacks alone: two that read and two
        // that save. They capture the fixture, which outlives the prompt declared in this block.
        RecordingLanguagePromptState prompt{{defaults, [this] { return service.userProfile()->primaryRecordingLanguage; },
                                             [this] { return profiles.additionalRecordingLanguages(); },
                                             [this](std::optional<QString> code) { return profiles.savePrimaryRecordingLanguage(code); },
                                             [this](ListEdit<QString> edit) { return listStored(profiles.saveAdditionalRecordingLanguages(edit)); }}};
        prompt.loadFromProfile();
        // The prompt loaded ["de"], so these two ticks amount to adding "it" and removing "de".
        // Applied to the ["de", "fr"] stored just below, that gives ["fr", "it"]. Writing the
        // prompt's own list would have left only "it" and lost French.
        prompt.setAdditional(u"it"_s, true);
        prompt.setAdditional(u"de"_s, false);
        profilesTable.changeElsewhere(user, {{"additional_recording_languages", {"de", "fr"}}});
        // A spy records only what is emitted after it is made, so it has to be in place before the
        // save starts.
        QSignalSpy closed(&prompt, &RecordingLanguagePromptState::saved);
        prompt.saveSelection();
        ASSERT_TRUE(waitUntil([&] { return closed.size() == 1; })) << prompt.saveError().toStdString();
        EXPECT_EQ(profileColumn("additional_recording_languages"), (Json{"fr", "it"})) << "French stays, German goes as unticked";
    }
}

TEST_F(BackendWritesTest, EditProjectShowsTheRowAsItOpensAndWritesOnlyWhatTheUserChanged)
{
    signIn();
    const QString id = u"3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30"_s;
    projectsTable.put(projectRow(Json::object()));
    ProjectsViewModel projects(service);
    runTask(projects.load());
    ASSERT_EQ(projects.count(), 1);
    // Two seconds before the dialog opens, another device rewrites the description and adds a keyword.
    projectsTable.changeElsewhere(id, {{"description", "Raised beds by the fence"}, {"keywords", {"soil", "seeds"}}});
    advance(2s);

    ProjectEditorSheetState sheet;
    // The sheet is handed the project from the list, whose words are by now old. The wait below
    // passes only once the sheet has read the row itself. The last argument answers with the same
    // emoji whatever text it is given.
    sheet.begin(&projects, ProjectEditorMode::edit(projects.projects().constFirst()), [](QString) -> QCoro::Task<QString> { co_return u"📁"_s; });
    ASSERT_TRUE(waitUntil([&] { return sheet.description() == u"Raised beds by the fence"_s; })) << sheet.description().toStdString();
    EXPECT_EQ(sheet.keywords(), (QStringList{u"soil"_s, u"seeds"_s}));

    // While it is open the other device adds one more keyword; the user renames and adds a keyword.
    projectsTable.changeElsewhere(id, {{"keywords", {"soil", "seeds", "tools"}}});
    // The sheet was opened on ["soil", "seeds"] and does not know of "tools". Its change is one
    // added keyword, "beds", so the row ends with four. Saving the list as the sheet shows it
    // would drop "tools".
    sheet.setName(u"Garden shed"_s);
    sheet.setKeywordInput(u"beds"_s);
    sheet.addKeyword();
    QSignalSpy saved(&sheet, &ProjectEditorSheetState::saved);
    sheet.save();
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 1; })) << sheet.saveError().toStdString();
    const Json *row = projectsTable.row(id);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["name"], "Garden shed");
    EXPECT_EQ((*row)["description"], "Raised beds by the fence") << "the name alone was changed";
    EXPECT_EQ((*row)["keywords"], (Json{"soil", "seeds", "tools", "beds"}));
    // The view model's own list must take over the row as stored, including the keyword the sheet
    // never showed.
    EXPECT_EQ(projects.projects().constFirst().keywords, (QStringList{u"soil"_s, u"seeds"_s, u"tools"_s, u"beds"_s}));
}

TEST_F(BackendWritesTest, ANoteSavedOverAnOldVersionChangesNothing)
{
    signIn();
    const QString id = u"0d4c3b2a-0000-4000-8000-00000000a0a0"_s;
    notesTable.put(Json{{"id", id.toStdString()}, {"title", "Mine"}, {"updated_at", "2026-01-05T09:00:00.000001+00:00"}});
    notesTable.changeElsewhere(id, {{"title", "Theirs"}});
    NoteRowGateway notes(service);
    // The version passed is the one the row had before the other device's change, so the filter
    // matches nothing. The gateway reports this as a BackendError and does not try again by
    // itself: it was given finished columns, not an edit it could reapply to a newer row.
    EXPECT_THROW(runTask(notes.updateEntryIf(QUuid::fromString(id), u"2026-01-05T09:00:00.000001+00:00"_s, Json{{"title", "Mine again"}})),
                 BackendError);
    EXPECT_EQ((*notesTable.row(id))["title"], "Theirs");
}

TEST_F(BackendWritesTest, APriorityDismissedHereKeepsTheOnesDismissedOnAnotherComputer)
{
    signIn();
    const QString id = u"5e55a0b1-0000-4000-8000-0000000000a7"_s;
    // The row has no "updated_at". The guard for a brief is its state column, compared as a whole.
    briefsTable.put(Json{{"id", id.toStdString()}, {"kind", "daily"}, {"state", {{"dismissed_priority_ids", {"P-1"}}, {"order", Json::array()}}}});
    briefsTable.changeElsewhere(id, {{"state", {{"dismissed_priority_ids", {"P-1", "P-2"}}, {"order", Json::array()}}}});
    FocusBriefGateway briefs(service);
    // The other computer's change is already stored when this call starts, so the gateway reads
    // P-1 and P-2 and adds P-3. Nothing changes between its read and its write, which is why
    // exactly one PATCH is expected below.
    const FocusBriefState written = runTask(briefs.dismissFocusPriority(QUuid::fromString(id), u"P-3"_s));
    EXPECT_EQ(written.dismissedPriorityIds, (QStringList{u"P-1"_s, u"P-2"_s, u"P-3"_s}));
    EXPECT_EQ((*briefsTable.row(id))["state"]["dismissed_priority_ids"], (Json{"P-1", "P-2", "P-3"}));

    // A state that is no longer the one read refuses the write: nothing is written over it.
    const QList<RecordedRequest> writes = backend.requestsTo("PATCH", "/rest/v1/focus_briefs");
    ASSERT_EQ(writes.size(), 1);
    EXPECT_TRUE(writes[0].rawQuery.contains("&state=eq.")) << writes[0].rawQuery.toStdString();
}

TEST_F(BackendWritesTest, ANotificationSwitchKeepsTheOneFlippedOnAnotherComputer)
{
    signIn();
    const QString row = u"0a0a0a0a-0000-4000-8000-000000000001"_s;
    notificationSwitches.put(Json{{"id", row.toStdString()}, {"user_id", upperId.toStdString()}, {"notify_shares", true}, {"email_enabled", true}});
    NotificationsService inbox(NotificationsService::Collaborators{service, {}});
    NotificationSettingsPageState page(inbox, clock);
    page.appeared();
    ASSERT_TRUE(waitUntil([&] { return page.hasLoaded(); }));
    // Done after the page has loaded, so the page still believes notify_shares is true. If
    // setEmailEnabled sent the switches as the page knows them, the upsert would turn it back on.
    notificationSwitches.changeElsewhere(row, {{"notify_shares", false}});
    page.setEmailEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("POST", "/rest/v1/notification_preferences").isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return (*notificationSwitches.row(row))["email_enabled"] == false; }));
    EXPECT_EQ((*notificationSwitches.row(row))["notify_shares"], false) << "the other computer's switch stays";
}

// A task with fixed values apart from its id, title, order and note, so that a difference in a
// test comes from what the test changed. The ids must be well formed: QUuid::fromString gives a
// null id for text it cannot read, and such tasks could not be told apart.
JournalTask noteTask(const char *id, const char *title, qint64 order, const QString &entry)
{
    JournalTask task;
    task.id = QUuid::fromString(QString::fromLatin1(id));
    task.entryId = QUuid::fromString(entry);
    task.title = QString::fromLatin1(title);
    task.priority = TaskPriority::medium;
    task.order = order;
    task.addedToTodoList = true;
    task.scheduledDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);
    return task;
}

// The task list is made by the app's own mirror, so the row has the shape the app expects to read.
// Tasks keep the order they are given in, which the tests rely on when they index generated_tasks.
// The version is stored as given, with its digits untouched.
Json noteRow(const QString &id, const QList<JournalTask> &tasks, const char *version)
{
    return Json{{"id", id.toStdString()}, {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"}, {"title", "Garden"},
                {"timestamp", "2026-01-05T09:00:00+00:00"}, {"raw_content", "Beds"}, {"all_raw_content", {"Beds"}},
                {"processing_status", "completed"}, {"source_type", "text"}, {"created_at", "2026-01-05T09:00:00+00:00"},
                {"updated_at", version}, {"generated_tasks", TaskJSONBMirror::generatedTasksJSON(tasks)}};
}

// The note page's task edits write the task's row by the columns they change and the note's task list over
// the version they read: what another computer changed in either stays. Rows kept to the millisecond (as the
// app writes them) and to the microsecond (as the server does) both take the write.
TEST_F(BackendWritesTest, ANoteTaskEditKeepsWhatAnotherComputerChangedInTheTaskAndInTheNotesList)
{
    signIn();
    const QString note = u"0d4c3b2a-0000-4000-8000-00000000a0a1"_s;
    const JournalTask water = noteTask("6f1c2d3e-0000-4000-8000-0000000000a1", "Water the beds", 0, note);
    const JournalTask seeds = noteTask("6f1c2d3e-0000-4000-8000-0000000000a2", "Order seeds", 1, note);
    const QString waterId = lowerText(water.id);
    SupabaseEntryDataStore store(service);
    SequentialUuidSource uuids;
    EntryManualEditService edits({store, clock, uuids, QTimeZone(QByteArrayLiteral("UTC")), NoteWriteQueue::create()});
    // The version read must go back with its full precision. Cut to the millisecond,
    // "09:00:00.000001" would become "09:00:00.000", match no row, and have the write refused
    // though nobody else had changed anything.
    for (const char *version : {"2026-01-05T09:00:00.000+00:00", "2026-01-05T09:00:00.000001+00:00"}) {
        SCOPED_TRACE(version);
        // The second pass must start from untouched rows, not from the tick and the new titles the
        // first one left behind.
        notesTable.rows.clear();
        tasksTable.rows.clear();
        notesTable.put(noteRow(note, {water, seeds}, version));
        Json row = JournalTaskPayload::make(water, QUuid::fromString(QString::fromLatin1(upperId))).toJson();
        // Set after the payload is made, so that the task's row and the note's row both carry the
        // form of version this pass is about.
        row["updated_at"] = version;
        tasksTable.put(row);
        {
            SCOPED_TRACE("a task ticked on the note page keeps the title it got on another computer");
            tasksTable.changeElsewhere(waterId, {{"title", "Water the raised beds"}});
            // The service still has the old title from the note's list, while the task's row has
            // the new one. The title survives because the update names the columns of the tick and
            // leaves the title out.
            runTask(edits.setTaskCompleted(QUuid::fromString(note), water.id, true));
            EXPECT_EQ((*tasksTable.row(waterId))["title"], "Water the raised beds");
            EXPECT_EQ((*tasksTable.row(waterId))["is_completed"], true);
        }
        {
            SCOPED_TRACE("a note's task list changed on another computer between the read and the write");
            // Right after the note page reads the note, another computer ticks "Order seeds" in its list.
            Json elsewhere = (*notesTable.row(note))["generated_tasks"];
            // Index 1 is "Order seeds", as the note was built from water and then seeds. The copy
            // is taken after the tick above, so it carries that tick along and differs from the
            // stored list in this one field.
            elsewhere[1]["is_completed"] = true;
            notesTable.afterNextRead = [&] { notesTable.changeElsewhere(note, {{"generated_tasks", elsewhere}}); };
            runTask(edits.editTaskFields(QUuid::fromString(note), water.id, u"Water the beds at six"_s, {}));
            const Json list = (*notesTable.row(note))["generated_tasks"];
            // The size is asserted before the elements are read, since indexing a const Json array
            // past its end is undefined behaviour.
            ASSERT_EQ(list.size(), 2u) << list.dump();
            EXPECT_EQ(list[0]["title"], "Water the beds at six");
            EXPECT_EQ(list[1]["title"], "Order seeds");
            EXPECT_EQ(list[1]["is_completed"], true) << "the other computer's tick is lost: " << list.dump();
        }
    }
}

// The task store's copy of a task into its note's list (after a tick on Actions, a change in the task sheet)
// writes over the version it read: a to-do renamed on another computer between the read and the write stays
// in the note's list, beside the tick.
TEST_F(BackendWritesTest, ATickOnActionsKeepsAToDoRenamedElsewhereInTheNotesList)
{
    signIn();
    const QString note = u"0d4c3b2a-0000-4000-8000-00000000a0a2"_s;
    const JournalTask water = noteTask("6f1c2d3e-0000-4000-8000-0000000000b1", "Water the beds", 0, note);
    const JournalTask seeds = noteTask("6f1c2d3e-0000-4000-8000-0000000000b2", "Order seeds", 1, note);
    notesTable.put(noteRow(note, {water, seeds}, "2026-01-05T09:00:00.000001+00:00"));
    // The store works from the tasks' own rows and copies changes into the note's list, so both
    // tasks are put in both places.
    for (const JournalTask &task : {water, seeds}) {
        Json row = JournalTaskPayload::make(task, QUuid::fromString(QString::fromLatin1(upperId))).toJson();
        row["updated_at"] = "2026-01-05T09:00:00.000001+00:00";
        row["created_at"] = "2026-01-05T09:00:00.000001+00:00";
        tasksTable.put(row);
    }
    SequentialUuidSource uuids;
    InMemoryAnalyticsService analytics;
    CollaborationService collaboration{service};
    SupabaseTaskDataStore taskData{service, collaboration, &uuids};
    TaskStore store{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone(QByteArrayLiteral("UTC")),
                                             NoteWriteQueue::create()}};
    runTask(store.load(true));
    const auto listed = std::find_if(store.tasks().cbegin(), store.tasks().cend(), [&](const JournalTask &t) { return t.id == water.id; });
    // The iterator is dereferenced below, so an unlisted task has to end the test here.
    ASSERT_NE(listed, store.tasks().cend()) << "the store lists the note's to-do: " << store.errorMessageText().toStdString() << " " << store.tasks().size();

    // Right after the copy reads the note, another computer renames "Order seeds" in the note's list.
    Json elsewhere = (*notesTable.row(note))["generated_tasks"];
    elsewhere[1]["title"] = "Order tomato seeds";
    // Set only after the store has loaded, so that a read made by the load cannot use up the hook
    // before the copy into the note makes its own.
    notesTable.afterNextRead = [&] { notesTable.changeElsewhere(note, {{"generated_tasks", elsewhere}}); };
    runTask(store.setCompleted(*listed, true));
    // The copy into the note's list may still be under way when setCompleted ends, so the test
    // waits for the tick to show in the note before it looks at the rest.
    ASSERT_TRUE(waitUntil([&] { return (*notesTable.row(note))["generated_tasks"][0]["is_completed"] == true; }, 5000))
        << (*notesTable.row(note))["generated_tasks"].dump();
    const Json list = (*notesTable.row(note))["generated_tasks"];
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(list[1]["title"], "Order tomato seeds") << "the other computer's rename is lost: " << list.dump();
    // Looks at every PATCH sent to the note, refused ones included. The wait above has already
    // shown that at least one was taken, so this loop is not passing over nothing.
    for (const RecordedRequest &write : backend.requestsTo("PATCH", "/rest/v1/journal_entries"))
        EXPECT_TRUE(write.rawQuery.contains("updated_at=eq.")) << "a write of the list over no version: " << write.rawQuery.toStdString();
}

// A dictation appended to a note on the note page adds its block over the version it read: a block another
// computer added between the read and the write stays, before this one.
TEST_F(BackendWritesTest, ADictationAppendedKeepsABlockAddedElsewhereMeanwhile)
{
    signIn();
    const QString note = u"0d4c3b2a-0000-4000-8000-00000000a0a3"_s;
    notesTable.put(noteRow(note, {}, "2026-01-05T09:00:00.000001+00:00"));
    QTemporaryDir folder;
    QFile file(folder.filePath(u"more.m4a"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("m4a bytes");
    file.close();
    // Matched by prefix because the rest of the path is made for the upload and is not known here.
    backend.onPrefix("POST", "/storage/v1/object/journal-recordings/", [](const RecordedRequest &) {
        return ScriptedReply::json(200, Json{{"Key", "x"}});
    });
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, Json{{"text", "Water at six"}, {"language", "en"}}));
    SupabaseEntryDataStore store(service);
    SequentialUuidSource uuids;
    EntryManualEditService edits({store, clock, uuids, QTimeZone(QByteArrayLiteral("UTC")), NoteWriteQueue::create()});
    // The phone's block is stored between the app's read and its write. A write of the list first
    // read would give "Beds" and "Water at six"; reading again and appending puts the new block
    // after the phone's.
    notesTable.afterNextRead = [&] { notesTable.changeElsewhere(note, {{"all_raw_content", {"Beds", "Added on the phone"}}}); };
    runTask(edits.appendDictation(QUuid::fromString(note), QUrl::fromLocalFile(file.fileName())));
    EXPECT_EQ((*notesTable.row(note))["all_raw_content"], (Json{"Beds", "Added on the phone", "Water at six"}))
        << (*notesTable.row(note))["all_raw_content"].dump();
}

// Confirming the focus draft writes over the confirmation the card read: a focus confirmed on another
// computer meanwhile stays, and the card shows it.
TEST_F(BackendWritesTest, AFocusDraftConfirmedAfterAnotherComputerConfirmedKeepsTheirs)
{
    signIn();
    const QString user = QString::fromLatin1(lowerId);
    // In these brace lists the depth decides the type: {"name", "Studio"} is a pair, one more pair
    // of braces makes it an object, and another makes a list holding that object. Dropping one
    // would store ventures as an object instead of a list.
    focusTable.put(Json{{"id", user.toStdString()}, {"user_id", user.toStdString()}, {"ventures", Json::array()},
                        {"goals", Json::array()},
                        {"auto_draft", {{"ventures", {{{"name", "Studio"}}}}, {"goals", {{{"text", "Ship the book"}}}}}},
                        {"confirmed_at", nullptr}});
    MacFocusBriefViewModel card(service, QTimeZone(QByteArrayLiteral("UTC")));
    runTask(card.load());
    ASSERT_TRUE(card.userFocus() && card.userFocus()->autoDraft);
    // This is what a confirmation leaves behind: the focus filled in, the draft gone and a time in
    // confirmed_at. The card still holds the draft and a null confirmed_at.
    focusTable.changeElsewhere(user, {{"ventures", {{{"name", "Bakery"}}}}, {"goals", {{{"text", "Open in May"}}}},
                                      {"auto_draft", nullptr}, {"confirmed_at", "2026-01-06T08:00:00Z"}});
    // The card's write is made over the null it read. The row now has a time there, so nothing is
    // written, and the card takes up the stored focus, "Bakery", in place of its draft.
    runTask(card.confirmDraft());
    EXPECT_EQ((*focusTable.row(user))["ventures"], (Json{{{"name", "Bakery"}}})) << "the other computer's focus is written over";
    ASSERT_TRUE(card.userFocus());
    ASSERT_EQ(card.userFocus()->ventures.size(), 1);
    EXPECT_EQ(card.userFocus()->ventures.first().name, u"Bakery"_s);

    // Confirmed nowhere else, the draft becomes the focus.
    focusTable.changeElsewhere(user, {{"auto_draft", {{"ventures", {{{"name", "Studio"}}}}, {"goals", Json::array()}}}});
    // The card has to read again first, since it holds neither the new draft nor the version of
    // the row that goes with it.
    runTask(card.load());
    runTask(card.confirmDraft());
    EXPECT_EQ((*focusTable.row(user))["ventures"], (Json{{{"name", "Studio"}}}));
}

} // namespace
} // namespace quorvel::test
