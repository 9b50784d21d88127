/*
 * Tests the project page, both as a state object with its column, header, composer and chats, and
 * as drawn in a window. A scripted backend answers note requests, while task loads, saves and
 * deletions go to lambdas that write each call down in the fixture. A voice phase, a posted
 * request, a key or a click enters the page, which then loads, selects or saves and updates its
 * parts. Much of this is asynchronous, so tests run a task to its end with runTask or wait for a
 * condition before checking.
 */
#include "ProjectDetailViewState.h"

#include "../components/ListKeysCheck.h"

#include "ChatsViewModel.h"
#include "EntryDeleteConfirmation.h"
#include "ProjectCaptureVoice.h"
#include "ProjectComposerBarState.h"
#include "editing/AccountDraftStore.h"
#include "ProjectEntriesColumnState.h"
#include "ProjectHeaderBarState.h"
#include "shell/MainWindowRequests.h"
#include "shell/EntryOpenRequest.h"

#include "AppAppearance.h"
#include "EventWait.h"
#include "FakeThemeDataStore.h"
#include "Gate.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"
#include "ListServerDouble.h"
#include "TaskRunner.h"

#include "analytics/AnalyticsService.h"
#include "boards/BoardService.h"
#include "folders/ThemeStore.h"
#include "editing/EntryManualEditService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "preferences/InMemoryPreferences.h"
#include "sharing/CollaborationService.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;
using Phase = ProjectCaptureVoice::Phase;

const QByteArray pageEntriesPath = "/rest/v1/journal_entries";
const QUuid pageProject = QUuid::fromString(u"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30");
const QUuid pageOtherProject = QUuid::fromString(u"A1B2C3D4-0000-4000-8000-00000000BEEF");
const QUuid pageFolder = QUuid::fromString(u"F01DE500-0000-4000-8000-000000000001");
const QUuid pageTask = QUuid::fromString(u"7A5C0000-0000-4000-8000-000000000001");
const QDateTime pageNewest(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Writes n as eight hexadecimal digits in front of a fixed ending, so note 8 starts with 00000008
// and note 40 with 00000028. A test can name a note by its number without looking it up.
QUuid pageNoteId(int n)
{
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-0000000000aa").arg(n, 8, 16, QLatin1Char('0')));
}

// Notes 1…6 are the project's (5 and 6 in the folder), 7 is another project's, 8 the project's but old.
Json pageRow(int n)
{
    // The time is 12:00 less n minutes, so note 1 is stamped 11:59 and note 7 11:53. Counting n
    // upwards therefore lists the newest first. Note 3 is the one meeting, which the header's
    // counts rely on.
    Json row{{"id", lowerText(pageNoteId(n)).toStdString()},
             {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
             {"title", "Note " + std::to_string(n)},
             {"timestamp", pageNewest.addSecs(-60 * n).toString(Qt::ISODate).toStdString()},
             {"raw_content", "Text of note " + std::to_string(n)},
             {"processing_status", "completed"},
             {"source_type", n == 3 ? "meeting" : "text"},
             {"project_id", lowerText(n == 7 ? pageOtherProject : pageProject).toStdString()},
             {"created_at", "2026-03-01T10:00:00+00:00"},
             {"updated_at", "2026-03-01T10:05:00+00:00"}};
    if (n == 5 || n == 6)
        row["theme_id"] = lowerText(pageFolder).toStdString();
    return row;
}

// Takes the place of voice capture. toggleVoiceNote and cancelCapture only write down that they
// were called; the phase moves when a test calls set. set emits phaseChanged even for the phase
// already held, so the test decides how many changes the page hears.
class ScriptedProjectVoice final : public ProjectCaptureVoice
{
public:
    Phase phase() const override { return current; }
    double recordingDuration() const override { return seconds; }
    void toggleVoiceNote(std::optional<QUuid> projectId, std::optional<QUuid> themeId) override
    {
        toggles.append({projectId, themeId});
    }
    void cancelCapture() override { ++cancels; }
    void set(Phase phase)
    {
        current = phase;
        Q_EMIT phaseChanged();
    }

    Phase current = Phase::idle;
    double seconds = 0;
    QList<std::pair<std::optional<QUuid>, std::optional<QUuid>>> toggles;
    int cancels = 0;
};

// The lists and counters below are filled by the backend handler and by the lambdas in makePage.
// They are not cleared when a second page is made in the same test, so a test clears them itself
// or compares with a value taken earlier.
class ProjectDetailViewStateTest : public SignedInGatewayTest
{
protected:
    ProjectDetailViewStateTest()
    {
        signIn();
        project.id = pageProject;
        project.name = u"Garden shed"_s;
        project.keywords = {u"cedar"_s};
        // The same user id as in pageRow, so that the in-memory stores and the backend's notes
        // belong to one account.
        taskData.userId = QUuid::fromString(u"2b5a1c9e-0000-4000-8000-0000000000ab");
        store.userId = taskData.userId;
        // Pages narrowed by project and folder, single notes by id, as the backend answers them.
        backend.on("GET", pageEntriesPath, [this](const RecordedRequest &request) {
            const QUrlQuery query(QUrl::fromPercentEncoding(request.rawQuery));
            const QString id = query.queryItemValue(u"id"_s);
            // A read of one note searches all eight, while a page stops at pageRowsUpTo. That is
            // how note 8 can be fetched though the default page does not list it. The reply is a
            // bare object if the Accept header asks for one, otherwise an array with one row.
            if (id.startsWith(u"eq."_s)) {
                for (int n = 1; n <= 8; ++n) {
                    if (lowerText(pageNoteId(n)) == id.mid(3).toLower())
                        return ScriptedReply::json(200, request.header("Accept").contains("vnd.pgrst.object")
                                                            ? pageRow(n)
                                                            : Json::array({pageRow(n)}));
                }
                // An id outside 1 to 8 gets the error for no rows, not an empty list.
                return ScriptedReply::json(406, Json{{"code", "PGRST116"}, {"message", "0 rows"}});
            }
            if (id.startsWith(u"in."_s))
                return ScriptedReply::json(200, Json::array());
            // Reads by id have returned before this point, so pageLoads counts page requests
            // alone.
            ++pageLoads;
            // The three characters cut off are the operator in front of the id, eq and its dot. If
            // the query has no such filter the text is empty, and the check in the loop lets the
            // row pass.
            const QString projectFilter = query.queryItemValue(u"project_id"_s).mid(3).toLower();
            const QString folderFilter = query.queryItemValue(u"theme_id"_s).mid(3).toLower();
            Json rows = Json::array();
            for (int n = 1; n <= pageRowsUpTo; ++n) {
                const Json row = pageRow(n);
                if (!projectFilter.isEmpty() && QString::fromStdString(row["project_id"].get<std::string>()) != projectFilter)
                    continue;
                if (!folderFilter.isEmpty()
                    && (!row.contains("theme_id") || QString::fromStdString(row["theme_id"].get<std::string>()) != folderFilter))
                    continue;
                rows.push_back(row);
            }
            // A page read on after a note holds the notes after it.
            ScriptedReply reply = ScriptedReply::json(200, rowsAfterKey(rows, request));
            // The exchange holds back one reply and clears the flag in the same step, so the
            // request after it is answered normally. The rows have been chosen already, so a held
            // reply keeps the contents it had when it was asked for.
            reply.hold = std::exchange(holdNextPage, false);
            return reply;
        });
    }

    // A template, so that a test can build a subclass of the page with the same collaborators. The
    // page owns its voice; the member voice is a bare pointer to the one of the newest page and is
    // valid only while that page lives.
    template <typename Page = ProjectDetailViewState>
    std::unique_ptr<Page> makePage(QStringList arguments = {}, std::optional<QUuid> folder = std::nullopt)
    {
        auto voiceOwned = std::make_unique<ScriptedProjectVoice>();
        voice = voiceOwned.get();
        auto page = std::make_unique<Page>(ProjectDetailViewState::Collaborators{
            service, taskStore, themes, preferences, notifications, clock, QStringList{u"tuvo-cortivane"_s} + arguments,
            std::move(voiceOwned),
            [this](std::optional<QUuid> projectId, std::optional<QUuid> themeId) {
                return std::make_unique<ChatsViewModel>(
                    ChatsViewModel::Collaborators{service, &collaboration, &manualEdits, &notifications, &clock, &uuids,
                                                  [this](QUuid id) -> QCoro::Task<> {
                                                      deletedIds.append(id);
                                                      co_return;
                                                  }},
                    projectId, themeId);
            },
            [this](bool force) -> QCoro::Task<> {
                taskLoads.append(force);
                co_return;
            },
            [this](QString title, QString content, std::optional<QUuid> projectId,
                   std::optional<QUuid> themeId) -> QCoro::Task<JournalEntry> {
                // The gate comes before anything is written down, so a held save is missing from
                // saves until it is released. A refused save is recorded first and throws
                // afterwards, so saves counts attempts and not successes.
                if (holdSaves)
                    co_await saveGate;
                saves.append({title, content});
                savedFolders.append(themeId);
                if (failSave)
                    throw QuorvelError(u"Sign in to save this entry."_s);
                JournalEntry entry;
                // Each saved note gets id 40 and a time one day after the newest moment of the
                // rows, so it sorts to the top and tests know its id in advance.
                entry.id = pageNoteId(40);
                entry.title = title;
                entry.rawContent = content;
                entry.projectId = projectId;
                entry.themeId = themeId;
                entry.timestamp = pageNewest.addDays(1);
                co_return entry;
            }});
        page->init(project, folder, folder ? std::optional<QString>(u"📁 Roof"_s) : std::nullopt);
        return page;
    }

    // Goes through the notification center instead of calling the page, so the outcome is not
    // there on return and callers wait for it.
    void postOpen(const EntryOpenRequest &request)
    {
        notifications.post(MainWindowRequests::openEntry, nullptr,
                           MainWindowRequests::withPayload(QVariant::fromValue(request)));
    }

    static bool lists(const ProjectDetailViewState &page, const QUuid &id)
    {
        for (const JournalEntry &entry : page.chats()->entries()) {
            if (entry.id == id)
                return true;
        }
        return false;
    }

    // Members are built in this order and destroyed in reverse, so each must stay below the ones
    // it was made from: uuids before store, store before manualEdits, taskData before taskStore,
    // themeData and boards before themes.
    Project project;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store{clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids}};
    CollaborationService collaboration{service};
    InMemoryAnalyticsService taskAnalytics;
    InMemoryTaskDataStore taskData{clock, &uuids};
    TaskStore taskStore{TaskStore::Collaborators{taskData, clock, uuids, taskAnalytics}};
    FakeThemeDataStore themeData;
    BoardService boards{service};
    ThemeStore themes{themeData, boards};
    InMemoryPreferences preferences;
    ScriptedProjectVoice *voice = nullptr;
    int pageLoads = 0;
    // Pages list the notes up to this one; the next page's answer can be kept back.
    int pageRowsUpTo = 7;
    bool holdNextPage = false;
    QList<bool> taskLoads;
    QList<QUuid> deletedIds;
    QList<QPair<QString, QString>> saves;
    QList<std::optional<QUuid>> savedFolders;
    bool failSave = false;
    bool holdSaves = false;
    Gate saveGate;
};

// The cases share one fixture, hence the clearing of taskLoads in each round. Note 8 is past the
// end of the page and has to be fetched by its id. Note 7 is on the backend as well but is turned
// away because of its project. The task load at the start is not forced, unlike that of a reload.
TEST_F(ProjectDetailViewStateTest, StartUpLoadsNotesThenTasksAndOpensOnlyANoteOfItsProject)
{
    const struct
    {
        const char *name;
        QStringList arguments;
        std::optional<QUuid> selected;
    } cases[] = {
        {"no switch", {}, std::nullopt},
        {"an older note of the project is fetched and shown", {u"--open-entry"_s, upperText(pageNoteId(8))}, pageNoteId(8)},
        {"not a UUID", {u"--open-entry"_s, u"note-8"_s}, std::nullopt},
        {"a note of another project stays out", {u"--open-entry"_s, upperText(pageNoteId(7))}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        taskLoads.clear();
        auto page = makePage(c.arguments);
        runTask(page->appearing());
        EXPECT_EQ(taskLoads, QList<bool>{false});
        EXPECT_EQ(page->selectedEntryId(), c.selected);
        EXPECT_EQ(page->showsSelectedEntry(), c.selected.has_value());
        EXPECT_FALSE(lists(*page, pageNoteId(7)));
        EXPECT_EQ(page->selectedTab(), ProjectDetailTab::entries);
    }
}

// The stored tab is matrix while the switch says tasks. The switch wins for that page, and the
// store must still say matrix afterwards, or one launch with a switch would replace the user's own
// choice.
TEST_F(ProjectDetailViewStateTest, TheTabIsStoredOnEveryChangeButNeverForTheInitialOne)
{
    preferences.setValue(ProjectDetailViewState::tabKey(pageProject), u"matrix"_s);
    auto launched = makePage({u"--project-tab"_s, u"tasks"_s});
    EXPECT_EQ(launched->selectedTab(), ProjectDetailTab::tasks);
    EXPECT_EQ(preferences.stringValue(u"projectTab.3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"_s), u"matrix"_s);

    // A folder page writes under the project's key, which the project's own page then reads.
    auto folderPage = makePage({}, pageFolder);
    EXPECT_EQ(folderPage->selectedTab(), ProjectDetailTab::matrix);
    EXPECT_EQ(folderPage->title(), u"Garden shed · 📁 Roof"_s);
    folderPage->setSelectedTabName(u"tasks"_s);
    EXPECT_EQ(preferences.stringValue(ProjectDetailViewState::tabKey(pageProject)), u"tasks"_s);
    EXPECT_EQ(makePage()->selectedTab(), ProjectDetailTab::tasks);
    folderPage->setSelectedTabName(u"Entries"_s);
    EXPECT_EQ(folderPage->selectedTab(), ProjectDetailTab::tasks) << "only raw values name a tab";
}

TEST_F(ProjectDetailViewStateTest, EachLaterIdlePhaseReloadsOnceAndNothingElseDoes)
{
    auto page = makePage();
    runTask(page->appearing());
    const int afterStart = pageLoads;
    taskLoads.clear();

    // A reload starts at once: its notes load before the first suspension.
    voice->set(Phase::recording);
    voice->set(Phase::uploading);
    voice->set(Phase::error);
    // Recording, uploading and an error pass without a load. The return to idle starts one, and it
    // is already under way when set returns.
    EXPECT_FALSE(page->chats()->isLoading());
    voice->set(Phase::idle);
    EXPECT_TRUE(page->chats()->isLoading());
    // Tasks are loaded after the notes, so a new entry in taskLoads means that the page request
    // has been made and pageLoads can be compared.
    ASSERT_TRUE(test::waitUntil([&] { return taskLoads.size() == 1; }, 30000));
    EXPECT_EQ(pageLoads, afterStart + 1);
    EXPECT_EQ(taskLoads, QList<bool>{true}) << "a reload always reloads the task store";
    voice->set(Phase::recording);
    voice->set(Phase::idle);
    ASSERT_TRUE(test::waitUntil([&] { return taskLoads.size() == 2; }, 30000));
    EXPECT_EQ(pageLoads, afterStart + 2);
}

// Makes two reloads overlap and finish in the wrong order. The first is held with two notes in its
// reply; the second lists up to note 7 and completes with the project's six. When the first
// arrives late it must be dropped: if it were applied, the count would fall to 2.
TEST_F(ProjectDetailViewStateTest, AnOlderReloadThatAnswersLastChangesNothing)
{
    auto page = makePage();
    pageRowsUpTo = 2;
    holdNextPage = true;
    page->reload();
    ASSERT_TRUE(test::waitUntil([&] { return pageLoads == 1; }, 30000));
    pageRowsUpTo = 7;
    runTask(page->reloadProject());
    EXPECT_EQ(page->header()->entryCount(), 6);
    EXPECT_TRUE(page->refreshEnabled());

    backend.releaseHeldReplies();
    // A round trip started after the release: the older answer has come back by its end.
    runTask(page->chats()->reloadEntry(pageNoteId(1)));
    EXPECT_EQ(page->header()->entryCount(), 6);
    EXPECT_TRUE(page->refreshEnabled());
}

// The page is first put where the note could not be seen: on another tab, with a search that
// matches nothing and a source filter that note 8 does not pass. Opening must undo all three, or
// the note would be selected without being listed. Note 8 also has to be fetched, as the loaded
// page ends before it.
TEST_F(ProjectDetailViewStateTest, AnOpenRequestShowsItsNoteOnEntriesAndLeavesAForeignNoteToTheWindow)
{
    auto page = makePage();
    runTask(page->appearing());
    page->setSelectedTab(ProjectDetailTab::matrix);
    page->entriesColumn()->setSearchText(u"nothing"_s);
    page->entriesColumn()->setSelectedSource(EntrySourceType::voice);
    QSignalSpy elsewhere(page.get(), &ProjectDetailViewState::entryRequestedElsewhere);

    postOpen({pageNoteId(8), pageTask});
    ASSERT_TRUE(test::waitUntil([&] { return page->selectedEntryId() == pageNoteId(8); }, 30000));
    EXPECT_EQ(page->highlightedTaskId(), pageTask);
    EXPECT_EQ(page->selectedTab(), ProjectDetailTab::entries);
    EXPECT_EQ(preferences.stringValue(ProjectDetailViewState::tabKey(pageProject)), u"entries"_s);
    EXPECT_TRUE(page->entriesColumn()->searchText().isEmpty());
    EXPECT_EQ(page->entriesColumn()->selectedSource(), std::nullopt);
    EXPECT_TRUE(page->entriesColumn()->visibleIds().contains(upperText(pageNoteId(8))));

    postOpen({pageNoteId(2), std::nullopt});
    ASSERT_TRUE(test::waitUntil([&] { return page->selectedEntryId() == pageNoteId(2); }, 30000));
    EXPECT_EQ(page->highlightedTaskId(), std::nullopt) << "a request without a task clears the highlight";

    // Another project's note is neither listed nor selected: the window opens it on its own route.
    postOpen({pageNoteId(7), pageTask});
    // The signal is the sign that the request has been handled, so the checks that nothing was
    // selected or listed come after it. Made earlier, they would pass simply because nothing had
    // happened yet.
    ASSERT_TRUE(test::waitUntil([&] { return elsewhere.size() == 1; }, 30000));
    EXPECT_EQ(elsewhere.at(0).at(0).toString(), upperText(pageNoteId(7)));
    EXPECT_EQ(elsewhere.at(0).at(1).toString(), upperText(pageTask));
    EXPECT_EQ(page->selectedEntryId(), pageNoteId(2));
    EXPECT_FALSE(lists(*page, pageNoteId(7)));
}

// On a folder page, belonging to the project is not enough. Note 2 is the project's but in no
// folder, so it is passed on through the signal. Note 6 is in the folder and gets selected, with
// no second signal.
TEST_F(ProjectDetailViewStateTest, AFolderPageTakesOnlyNotesOfItsFolder)
{
    auto page = makePage({}, pageFolder);
    runTask(page->appearing());
    EXPECT_EQ(page->entriesColumn()->visibleIds(),
              (QStringList{upperText(pageNoteId(5)), upperText(pageNoteId(6))}));
    QSignalSpy elsewhere(page.get(), &ProjectDetailViewState::entryRequestedElsewhere);
    runTask(page->openFromRequest({pageNoteId(2), std::nullopt}));
    EXPECT_EQ(elsewhere.size(), 1);
    runTask(page->openFromRequest({pageNoteId(6), std::nullopt}));
    EXPECT_EQ(page->selectedEntryId(), pageNoteId(6));
    EXPECT_EQ(elsewhere.size(), 1);
}

// Notes 1 to 6 give six entries, and note 3 the one meeting. The holder added by hand is a meeting
// tagged _project_tasks: it raises the meetings to 2 but is left out of the entry count and the
// column. Of the five tasks the first two are completed, which leaves 3.
TEST_F(ProjectDetailViewStateTest, CountsLeaveOutTaskHoldersAndCompletedTasks)
{
    auto page = makePage();
    runTask(page->appearing());
    EXPECT_EQ(page->header()->entryCount(), 6);
    EXPECT_EQ(page->header()->meetingCount(), 1);
    EXPECT_EQ(page->header()->taskCount(), 0);

    JournalEntry holder;
    holder.id = pageNoteId(30);
    holder.projectId = pageProject;
    holder.sourceType = EntrySourceType::meeting;
    holder.tags = {u"_project_tasks"_s};
    page->chats()->prependEntry(holder);
    EXPECT_EQ(page->header()->entryCount(), 6);
    EXPECT_EQ(page->header()->meetingCount(), 2) << "meetings count every listed note";
    EXPECT_FALSE(page->entriesColumn()->visibleIds().contains(upperText(pageNoteId(30))));

    for (int n = 1; n <= 5; ++n) {
        JournalTask task;
        // Written in decimal and with another ending than the note ids, so that no task shares an
        // id with a note.
        task.id = QUuid::fromString(QStringLiteral("%1-0000-4000-8000-0000000000f0").arg(n, 8, 10, QLatin1Char('0')));
        task.title = u"Task %1"_s.arg(n);
        task.isCompleted = n <= 2;
        taskData.tasks.append(task);
        taskData.contexts.insert(task.id, TaskContext{pageProject, std::nullopt, std::nullopt});
    }
    runTask(taskStore.load(true));
    EXPECT_EQ(page->header()->taskCount(), 3);
}

// One run whose steps build on each other: a failed and a successful blank note, its deletion,
// then a refused, an empty and a successful save. The two ways to create a note treat the filters
// differently. A blank note clears the search so that it can be seen, while a note from the
// composer leaves it as it was.
TEST_F(ProjectDetailViewStateTest, BlankNotesDeletionAndTheComposer)
{
    auto page = makePage();
    runTask(page->appearing());
    page->entriesColumn()->setSearchText(u"Note 4"_s);

    // A failed blank note selects nothing and keeps the filters.
    store.failNext = std::make_exception_ptr(std::runtime_error("offline"));
    // The error set on the store is used up by one call, so the same creation succeeds when it is
    // repeated below.
    runTask(page->creatingBlankNote());
    EXPECT_EQ(page->selectedEntryId(), std::nullopt);
    EXPECT_FALSE(page->isCreatingEntry());
    EXPECT_TRUE(page->chats()->errorMessage()->startsWith(u"Couldn't create entry: "_s));
    EXPECT_EQ(page->entriesColumn()->searchText(), u"Note 4"_s);

    runTask(page->creatingBlankNote());
    ASSERT_TRUE(page->selectedEntryId());
    EXPECT_TRUE(page->showsSelectedEntry());
    EXPECT_TRUE(page->entriesColumn()->searchText().isEmpty());

    // Deleting the selected note clears the selection; Ctrl+Backspace without one asks nothing.
    const QUuid blank = *page->selectedEntryId();
    // The id was copied out beforehand, because the deletion clears the selection it was read
    // from.
    page->requestDeleteSelected();
    EntryDeleteConfirmation *confirmation = page->chats()->deleteConfirmation();
    ASSERT_TRUE(confirmation->isOpen());
    confirmation->confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !page->selectedEntryId(); }, 30000));
    EXPECT_EQ(deletedIds, QList<QUuid>{blank});
    EXPECT_FALSE(lists(*page, blank));
    page->requestDeleteSelected();
    EXPECT_FALSE(confirmation->isOpen());

    // A failed save keeps the draft and shows why; a saved note is first and selected, filters kept.
    ProjectComposerBarState *composer = page->composer();
    page->entriesColumn()->setSearchText(u"Note"_s);
    composer->setDraftText(u"  Buy cedar\nand nails  "_s);
    failSave = true;
    runTask(composer->submitDraft());
    EXPECT_EQ(composer->draftText(), u"  Buy cedar\nand nails  "_s);
    EXPECT_EQ(composer->errorMessage(), u"Sign in to save this entry."_s);
    EXPECT_FALSE(composer->isCreating());
    composer->setDraftText(u"\n\n"_s);
    // canSend and submitDraft judge differently. Two line breaks are enough for the first, but
    // submitDraft makes no save of them. As nothing was attempted, the message of the earlier
    // failure stays too.
    EXPECT_TRUE(composer->canSend());
    runTask(composer->submitDraft());
    EXPECT_EQ(saves.size(), 1) << "line breaks alone are never sent";
    EXPECT_EQ(composer->errorMessage(), u"Sign in to save this entry."_s);

    failSave = false;
    composer->setDraftText(u"  Buy cedar\nand nails  "_s);
    runTask(composer->submitDraft());
    ASSERT_EQ(saves.size(), 2);
    // The outer spaces are trimmed, the first line becomes the title, and the content keeps both
    // lines with the break between them.
    EXPECT_EQ(saves.last(), (QPair<QString, QString>{u"Buy cedar"_s, u"Buy cedar\nand nails"_s}));
    EXPECT_EQ(composer->errorMessage(), std::nullopt);
    EXPECT_TRUE(composer->draftText().isEmpty());
    EXPECT_EQ(page->selectedEntryId(), pageNoteId(40));
    EXPECT_EQ(page->chats()->entries().first().id, pageNoteId(40));
    EXPECT_EQ(page->entriesColumn()->searchText(), u"Note"_s);
}

// Recording closes the text field but leaves the record button enabled, as the same toggle has to
// end it; an upload disables both. An error behaves like idle, so the user can go straight on.
// Sending does not depend on the phase: with text in the draft it is enabled in all four rows.
TEST_F(ProjectDetailViewStateTest, TheComposerFollowsThePhaseAndFilesIntoTheFolder)
{
    auto page = makePage({}, pageFolder);
    ProjectComposerBarState *composer = page->composer();
    EXPECT_EQ(composer->placeholder(), u"New note in Garden shed…"_s);
    EXPECT_FALSE(composer->showsFolderChip()) << "a folder page files into its folder";
    composer->setDraftText(u"Roof felt"_s);
    const struct
    {
        Phase phase;
        bool record, field, send;
    } rows[] = {
        {Phase::idle, true, true, true},
        {Phase::recording, true, false, true},
        {Phase::uploading, false, false, true},
        {Phase::error, true, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.phase));
        voice->set(row.phase);
        EXPECT_EQ(composer->recordEnabled(), row.record);
        EXPECT_EQ(composer->textFieldEnabled(), row.field);
        EXPECT_EQ(composer->sendEnabled(), row.send);
    }
    voice->set(Phase::idle);
    composer->toggleRecording();
    ASSERT_EQ(voice->toggles.size(), 1);
    EXPECT_EQ(voice->toggles.first(), (std::pair<std::optional<QUuid>, std::optional<QUuid>>{pageProject, pageFolder}));
    // The fraction is cut off, not rounded: 65.9 becomes 65 seconds, which is one minute and 5.
    voice->seconds = 65.9;
    EXPECT_EQ(composer->elapsedLabel(), u"1:05"_s);
    runTask(composer->submitDraft());
    EXPECT_EQ(savedFolders, QList<std::optional<QUuid>>{pageFolder});
}

// The requests made at the start are cleared, so those found afterwards belong to the change of
// note 4 alone.
TEST_F(ProjectDetailViewStateTest, ARowsChangeReadsOnlyItsNoteAgain)
{
    auto page = makePage();
    runTask(page->appearing());
    const int loads = pageLoads;
    backend.clearRequests();
    runTask(page->onEntryChanged(pageNoteId(4)));
    EXPECT_EQ(pageLoads, loads) << "no page of notes";
    const QList<RecordedRequest> reads = backend.requestsTo("GET", pageEntriesPath);
    ASSERT_EQ(reads.size(), 1);
    EXPECT_TRUE(QUrl::fromPercentEncoding(reads.first().rawQuery).contains(u"id=eq."_s + lowerText(pageNoteId(4)), Qt::CaseInsensitive));
}

// submit starts the save without waiting for it, and the save stops at the gate. The second submit
// must be ignored while the first is under way. Then the page is destroyed with the save still
// suspended, so what runs after the release must not rely on the page or its composer being there.
TEST_F(ProjectDetailViewStateTest, ASaveGoesOnAfterThePageIsGone)
{
    auto page = makePage();
    page->composer()->setDraftText(u"Order cedar"_s);
    holdSaves = true;
    page->composer()->submit();
    ASSERT_TRUE(saveGate.isWaiting());
    EXPECT_TRUE(page->composer()->isCreating());
    page->composer()->submit();
    page.reset();
    saveGate.release();
    EXPECT_EQ(saves, (QList<QPair<QString, QString>>{{u"Order cedar"_s, u"Order cedar"_s}})) << "once, to its end";
}

// The composer keeps the pick as an id and looks the name up in the store. When the folder
// disappears, the name becomes empty but the next save still carries the id. An empty id clears
// the pick, and the note is then saved without a folder.
TEST_F(ProjectDetailViewStateTest, TheFolderChipAndWhereTypedNotesGo)
{
    const QUuid shelves = QUuid::fromString(u"F01DE500-0000-4000-8000-000000000002");
    auto page = makePage();
    ProjectComposerBarState *composer = page->composer();
    EXPECT_FALSE(composer->showsFolderChip()) << "no folders in the store";

    themeData.stored = {ThemeSummary{pageFolder, pageProject, u"Roof"_s, u"🏠"_s, 0},
                        ThemeSummary{shelves, pageProject, u"Shelves"_s, std::nullopt, 1}};
    runTask(themes.refresh());
    EXPECT_TRUE(composer->showsFolderChip());
    EXPECT_FALSE(composer->hasPickedFolder());

    composer->pickFolder(upperText(pageFolder));
    EXPECT_EQ(composer->pickedFolderName(), u"Roof"_s) << "the name, not the emoji";
    voice->set(Phase::recording);
    EXPECT_FALSE(composer->showsFolderChip()) << "hidden while recording";
    voice->set(Phase::idle);
    EXPECT_TRUE(composer->showsFolderChip());

    // A picked folder the store no longer holds shows no name but still files the note.
    themeData.stored = {ThemeSummary{shelves, pageProject, u"Shelves"_s, std::nullopt, 1}};
    runTask(themes.refresh());
    EXPECT_TRUE(composer->hasPickedFolder());
    EXPECT_TRUE(composer->pickedFolderName().isEmpty());
    composer->setDraftText(u"Felt"_s);
    runTask(composer->submitDraft());
    composer->pickFolder(QString());
    composer->setDraftText(u"Nails"_s);
    runTask(composer->submitDraft());
    EXPECT_EQ(savedFolders, (QList<std::optional<QUuid>>{pageFolder, std::nullopt})) << "Unsorted clears the pick";
}

TEST_F(ProjectDetailViewStateTest, ToolbarRequestsCarryTheProjectAndAnEditedProjectShowsAtOnce)
{
    auto page = makePage({}, pageFolder);
    QList<QVariant> posted;
    for (const QString &name : {MainWindowRequests::newFolder, MainWindowRequests::editProject})
        notifications.addObserver(name, page.get(), [&](const Notification &n) { posted.append(MainWindowRequests::payload(n)); });
    page->postNewFolder();
    page->postEditProject();
    EXPECT_EQ(posted, (QList<QVariant>{QVariant::fromValue(pageProject), QVariant::fromValue(pageProject)}))
        << "the project's id, also on a folder page";

    // Calling init again with the same project id is how an edit reaches an open page: title,
    // chips and placeholder change in place. With another project's id it changes nothing, and the
    // chats object stays the same, so the loaded notes are not thrown away.
    Project edited = project;
    edited.name = u"Tool shed"_s;
    edited.keywords = {u"saw"_s};
    page->init(edited, pageFolder, u"📁 Roof and gutters"_s);
    EXPECT_EQ(page->title(), u"Tool shed · 📁 Roof and gutters"_s);
    EXPECT_EQ(page->header()->keywordChips(), QStringList{u"#saw"_s});
    EXPECT_EQ(page->composer()->placeholder(), u"New note in Tool shed…"_s);
    ChatsViewModel *chats = page->chats();
    Project other = project;
    other.id = pageOtherProject;
    page->init(other);
    EXPECT_EQ(page->chats(), chats);
    EXPECT_EQ(page->title(), u"Tool shed · 📁 Roof and gutters"_s) << "another destination makes another page";
}

// The page in a window of the detail column's size: the window's default (1100 × 720) and minimum (900 × 600)
// less the sidebar's 260.
// The notes column with its list of ids read through a counter.
class CountedIdsColumn : public ProjectEntriesColumnState
{
    Q_OBJECT
    Q_PROPERTY(QStringList visibleIds READ countedIds NOTIFY listChanged)
public:
    using ProjectEntriesColumnState::ProjectEntriesColumnState;
    // QML finds the redeclared property and reads through this getter, while C++ calls of
    // visibleIds pass it by. The count therefore covers what the view reads and not what a test
    // reads.
    QStringList countedIds() const
    {
        ++reads;
        return visibleIds();
    }
    // Mutable because the getter is const and still has to count.
    mutable int reads = 0;
};

// A page that hands its view such a column over its own notes; the page's own column, which lists the same ids
// while neither filter is set, answers the page itself.
class CountedColumnPage : public ProjectDetailViewState
{
    Q_OBJECT
    Q_PROPERTY(quorvel::ProjectEntriesColumnState *entriesColumn READ countedColumn NOTIFY readyChanged)
public:
    using ProjectDetailViewState::ProjectDetailViewState;
    // After init, before the view is made.
    void countColumnReads() { m_counted = new CountedIdsColumn(chats(), this); }
    CountedIdsColumn *countedColumn() const { return m_counted; }

private:
    // A child of the page, which deletes it. It is null until countColumnReads has run, and a view
    // made before that would get no column.
    CountedIdsColumn *m_counted = nullptr;
};

// Shows the page in a window over the same scripted surroundings. Tests change the state object or
// send input, then look items up by object name and compare what they show.
class ProjectDetailViewRenderTest : public ProjectDetailViewStateTest
{
protected:
    // The appearance object is shared by the whole process, so a forced light or dark would carry
    // over into later tests.
    ~ProjectDetailViewRenderTest() override { AppAppearance::shared().setForced(std::nullopt); }

    // The page outlives its window: the fixture keeps it.
    QQuickWindow *show(std::unique_ptr<ProjectDetailViewState> made, QSize size)
    {
        // Kept in a member declared before the harness. Members are destroyed in reverse, so the
        // engine and its items go first and the page they are bound to goes after them.
        shownPage = std::move(made);
        ProjectDetailViewState &page = *shownPage;
        harness.engine().addImportPath(u"qrc:/"_s);
        // Set before loading, because Host.qml reads testPage while it is being created.
        harness.engine().rootContext()->setContextProperty(u"testPage"_s, &page);
        QFile file(folder.filePath(u"Host.qml"_s));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(QStringLiteral(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Notes
import TuvoCortivane.Projects
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: %1
    height: %2
    visible: true
    color: Palette.window
    ProjectDetailView { anchors.fill: parent; page: testPage }
}
)").arg(size.width()).arg(size.height()).toUtf8());
        file.close();
        QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
        // A window that does not load and one that is not exposed in time both end in null, and
        // each test that calls show checks for it before going on.
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // For an item that is not found the result names it, so a failed comparison tells which name
    // was missing. An empty string would look like a field without text.
    QString text(const QString &name) const
    {
        QObject *found = harness.find(name);
        return found ? found->property("text").toString() : u"<missing "_s + name + u">"_s;
    }
    bool shows(const QString &name) const
    {
        QQuickItem *found = harness.findItem(name);
        return found && found->isVisible();
    }
    // Pending events are handled first, so that changes made just before are in the picture.
    void render(const QString &name)
    {
        QCoreApplication::processEvents();
        harness.saveGrab(u"project-page-"_s + name);
    }

    // The widths are those of the window less the sidebar: 1100 − 260 = 840 and 900 − 260 = 640.
    // The heights are the window's own.
    static inline const QSize defaultSize{840, 720};
    static inline const QSize minimumSize{640, 600};
    std::unique_ptr<ProjectDetailViewState> shownPage;
    QmlHarness harness;
    QTemporaryDir folder;
};

// Seven keywords go in and five chips are expected, so the header cuts the row short. The count in
// a segment's title follows the name after two spaces.
TEST_F(ProjectDetailViewRenderTest, ThePageWithRowsKeywordsAndEachListStateInLightAndDark)
{
    project.emoji = u"🏡"_s;
    project.color = u"#50C878"_s;
    project.keywords = {u"cedar"_s, u"roof"_s, u"paint"_s, u"hinges"_s, u"permits"_s, u"shelves"_s, u"gutters"_s};
    QQuickWindow *window = show(makePage(), defaultSize);
    ProjectDetailViewState *page = shownPage.get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->entriesColumn()->listState() == u"list"_s; }, 30000));
    page->setSelectedEntryIdText(upperText(pageNoteId(2)));

    EXPECT_EQ(page->title(), u"Garden shed"_s);
    EXPECT_EQ(text(u"projectName"_s), u"Garden shed"_s);
    EXPECT_EQ(page->header()->keywordChips().size(), 5);
    EXPECT_EQ(page->header()->segments().first().toMap().value(u"title"_s), u"Entries  6"_s);
    EXPECT_TRUE(shows(u"projectEntriesList"_s));
    EXPECT_EQ(text(u"composerTextField"_s).isEmpty(), true);

    for (const ColorAppearance appearance : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(appearance);
        const QString look = appearance == ColorAppearance::light ? u"light"_s : u"dark"_s;
        for (const QSize size : {defaultSize, minimumSize}) {
            window->resize(size);
            // The window system may apply a resize later, so the new size is awaited before the
            // picture is taken.
            QTRY_COMPARE_WITH_TIMEOUT(window->size(), size, 5000);
            render(u"rows-"_s + look + (size == defaultSize ? u"-default"_s : u"-minimum"_s));
        }
    }
    AppAppearance::shared().setForced(ColorAppearance::light);
    window->resize(defaultSize);

    // The message repeats the search as it was typed, with the spaces on both sides of the word,
    // so they stand inside the quotation marks too.
    page->entriesColumn()->setSearchText(u" Zinc "_s);
    EXPECT_TRUE(shows(u"projectEntriesEmpty"_s));
    EXPECT_EQ(text(u"projectEntriesEmptyMessage"_s), u"No entries match \u201C Zinc \u201D."_s);
    EXPECT_TRUE(shows(u"projectClearSearch"_s));
    render(u"no-match"_s);

    page->setSelectedTabName(u"matrix"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows(u"projectMatrixTab"_s));
    EXPECT_FALSE(shows(u"projectEntriesTab"_s));
    render(u"matrix"_s);
    EXPECT_EQ(text(u"projectTasksCounts"_s), u"0 open"_s) << "the tabs are built: no stand-in";

    page->setSelectedTabName(u"tasks"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows(u"projectTasksTab"_s));
    EXPECT_TRUE(shows(u"projectTasksEmpty"_s));
    EXPECT_EQ(harness.find(u"projectTasksAddField"_s)->property("placeholderText").toString(),
              u"Add a task to Garden shed\u2026"_s);
    window->resize(minimumSize);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), minimumSize, 5000);
    render(u"tasks-minimum"_s);
}

// The segments are made anew when a count changes; the highlighted one is still the open tab.
TEST_F(ProjectDetailViewRenderTest, TheHighlightedSegmentIsTheOpenTabAfterAClickAndACountChange)
{
    QQuickWindow *window = show(makePage(), defaultSize);
    ProjectDetailViewState *page = shownPage.get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->entriesColumn()->listState() == u"list"_s; }, 30000));
    // Gathers every checked tab and does not stop at the first, so two highlighted segments fail
    // the comparison as surely as none.
    const auto highlighted = [&] {
        QStringList open;
        for (const char *tab : {"entries", "tasks", "matrix"}) {
            QQuickItem *segment = harness.findVisualItem(u"projectTab_"_s + QLatin1String(tab));
            if (segment && segment->property("checked").toBool())
                open << QLatin1String(tab);
        }
        return open;
    };
    // A failed ASSERT in a lambda leaves the lambda only. The loop would go on, and its checks
    // would then report the click that did not happen.
    const auto clickSegment = [&](const char *tab) {
        QQuickItem *segment = harness.findVisualItem(u"projectTab_"_s + QLatin1String(tab));
        ASSERT_NE(segment, nullptr) << tab;
        QTest::mouseClick(window, Qt::LeftButton, {},
                          segment->mapToScene(QPointF(segment->width() / 2, segment->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(highlighted(), QStringList{u"entries"_s});

    const struct
    {
        const char *clicked;
        int entries, tasks, meetings;
    } steps[] = {{"tasks", 7, 3, 1}, {"matrix", 8, 2, 1}, {"entries", 9, 4, 2}, {"tasks", 9, 5, 2}};
    for (const auto &step : steps) {
        clickSegment(step.clicked);
        EXPECT_EQ(page->selectedTabName(), QLatin1String(step.clicked));
        EXPECT_EQ(highlighted(), QStringList{QLatin1String(step.clicked)}) << "after the click on " << step.clicked;
        // The counts are set on the header directly, with no notes or tasks behind them. This is
        // the moment at which the segments are replaced and a highlight tied to the old ones would
        // be lost.
        page->header()->setCounts(step.entries, step.tasks, step.meetings);
        QCoreApplication::processEvents();
        EXPECT_EQ(harness.findVisualItem(u"projectTab_tasks"_s)->property("text").toString(),
                  u"Tasks  "_s + QString::number(step.tasks));
        EXPECT_EQ(highlighted(), QStringList{QLatin1String(step.clicked)}) << "after a count change on " << step.clicked;
        EXPECT_EQ(harness.findItem(u"projectTabs"_s)->property("currentIndex").toInt(),
                  QStringList({u"entries"_s, u"tasks"_s, u"matrix"_s}).indexOf(QLatin1String(step.clicked)));
    }
    // The page choosing its tab itself (a note opened on Entries) and then a count.
    page->setSelectedTabName(u"entries"_s);
    page->header()->setCounts(10, 5, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(highlighted(), QStringList{u"entries"_s});
    render(u"tab-after-count-change"_s);
}

// The folder's id matches no row, so the list is empty because there are no notes and not because
// of a filter. The draft is set before the phases change, so that it can be looked for again after
// the recording strip has taken the field's place.
TEST_F(ProjectDetailViewRenderTest, AnEmptyFolderAndTheComposerInEachPhase)
{
    const QUuid emptyFolder = QUuid::fromString(u"F01DE500-0000-4000-8000-0000000000EE");
    QQuickWindow *window = show(makePage({}, emptyFolder), defaultSize);
    ProjectDetailViewState *page = shownPage.get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->entriesColumn()->listState() == u"empty"_s; }, 30000));
    EXPECT_EQ(text(u"projectEntriesEmptyMessage"_s), u"No entries yet. Record or type one below."_s);
    EXPECT_EQ(page->title(), u"Garden shed · 📁 Roof"_s);
    EXPECT_FALSE(shows(u"composerFolderChip"_s));
    page->composer()->setDraftText(u"Felt for the roof"_s);
    render(u"empty"_s);

    voice->seconds = 65.9;
    voice->set(Phase::recording);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows(u"composerRecordingStrip"_s));
    EXPECT_FALSE(shows(u"composerTextField"_s));
    EXPECT_EQ(text(u"composerElapsed"_s), u"1:05"_s);
    render(u"composer-recording"_s);

    voice->set(Phase::uploading);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(u"composerTextField"_s), u"Felt for the roof"_s) << "the draft survives a recording";
    EXPECT_FALSE(harness.findItem(u"composerTextField"_s)->isEnabled());
    EXPECT_TRUE(harness.findItem(u"composerSendButton"_s)->isEnabled());
    EXPECT_FALSE(harness.findItem(u"composerRecordButton"_s)->isEnabled());
    render(u"composer-uploading"_s);

    // The end of the upload reloads the page.
    voice->set(Phase::idle);
    // The first task load came from the start of the page, the second belongs to the reload that
    // idle sets off. Waiting for it keeps that reload out of the way of the failed save that
    // follows.
    ASSERT_TRUE(test::waitUntil([&] { return taskLoads.size() == 2; }, 30000));
    failSave = true;
    runTask(page->composer()->submitDraft());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows(u"projectEntriesEmpty"_s));
    EXPECT_TRUE(shows(u"composerErrorLine"_s));
    EXPECT_EQ(text(u"composerErrorText"_s), u"Sign in to save this entry."_s);
    render(u"composer-error"_s);
}

// Tries the same keys three times: with no note selected, with the keyboard in the search field,
// and with it on the page itself. The question opens in the last case, since a focused text field
// takes the keys before the page does.
TEST_F(ProjectDetailViewRenderTest, CtrlBackspaceAsksToDeleteOnlyOutsideTextFields)
{
    QQuickWindow *window = show(makePage(), defaultSize);
    ProjectDetailViewState *page = shownPage.get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->entriesColumn()->listState() == u"list"_s; }, 30000));
    EntryDeleteConfirmation *confirmation = page->chats()->deleteConfirmation();
    window->requestActivate();

    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_FALSE(confirmation->isOpen()) << "nothing is selected";

    page->setSelectedEntryIdText(upperText(pageNoteId(3)));
    QQuickItem *search = harness.findItem(u"projectSearchField"_s);
    ASSERT_NE(search, nullptr);
    search->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_FALSE(confirmation->isOpen()) << "in a text field the keys delete a word";

    harness.findItem(u"projectDetailView"_s)->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(confirmation->isOpen());
    EXPECT_TRUE(confirmation->message().contains(u"Note 3"_s));
    render(u"delete-question"_s);
}

// As a user does it: the search field holds the keyboard, a click on a row selects its note, whose page
// is made with its Ask panel closed. The keyboard is not in that hidden panel's field: Ctrl+Backspace asks
// to delete the note and typed letters land nowhere hidden. The panel's field takes the keys only while
// it shows.
TEST_F(ProjectDetailViewRenderTest, CtrlBackspaceAfterAClickOnARowAsksToDeleteItsNote)
{
    QQuickWindow *window = show(makePage(), defaultSize);
    ProjectDetailViewState *page = shownPage.get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->entriesColumn()->listState() == u"list"_s; }, 30000));
    window->requestActivate();
    // An item has active focus only in an active window, so without this wait the focus checks
    // below would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EntryDeleteConfirmation *confirmation = page->chats()->deleteConfirmation();
    harness.findItem(u"projectSearchField"_s)->forceActiveFocus();

    QQuickItem *list = harness.findItem(u"projectEntriesList"_s);
    ASSERT_NE(list, nullptr);
    QQuickItem *row = nullptr;
    // The list view makes its rows as they are needed, so its content item is searched again and
    // again until a row with the id of note 3 exists.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QQuickItem *> rows = list->property("contentItem").value<QQuickItem *>()->childItems();
        for (QQuickItem *candidate : rows)
            if (candidate->property("modelData").toString().compare(upperText(pageNoteId(3)), Qt::CaseInsensitive) == 0)
                row = candidate;
        return row != nullptr;
    }, 5000));
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    ASSERT_EQ(page->selectedEntryId(), pageNoteId(3));
    QQuickItem *askField = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (askField = harness.findVisualItem(u"askField"_s)) != nullptr; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(askField->isVisible());
    EXPECT_FALSE(askField->hasActiveFocus()) << "a hidden field never holds the keyboard";

    // The loop runs over the array of the literal, whose last element is the terminating zero. The
    // check skips it, so five keys are sent.
    for (const char letter : "cedar")
        if (letter)
            QTest::keyClick(window, letter);
    EXPECT_TRUE(askField->property("text").toString().isEmpty());
    EXPECT_TRUE(harness.find(u"projectSearchField"_s)->property("text").toString().isEmpty());
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_TRUE(confirmation->isOpen());
    EXPECT_TRUE(confirmation->message().contains(u"Note 3"_s));
    render(u"delete-after-click"_s);
    // Closed again, so that the next checks start without an open question. Left open, it would
    // make the last check pass without the key press.
    confirmation->cancel();
    QCoreApplication::processEvents();

    // Open, the panel's field takes the keys (and Ctrl+Backspace deletes a word there); closed, it lets go.
    QObject *notePage = harness.findVisualItem(u"askPanel"_s)->property("page").value<QObject *>();
    ASSERT_NE(notePage, nullptr);
    notePage->setProperty("isAskOpen", true);
    ASSERT_TRUE(test::waitUntil([&] { return askField->isVisible() && askField->hasActiveFocus(); }, 5000));
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_FALSE(confirmation->isOpen());
    notePage->setProperty("isAskOpen", false);
    ASSERT_TRUE(test::waitUntil([&] { return !askField->isVisible(); }, 5000));
    EXPECT_FALSE(askField->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(confirmation->isOpen());
}

// Shift+Return puts a line break in the draft and Return sends it, so the save gets Cedar as its
// title and both lines as its content. Note 40 being selected shows that the save has come to its
// end.
TEST_F(ProjectDetailViewRenderTest, ReturnSendsShiftReturnBreaksTheLineAndAskOpensTheProjectsChat)
{
    QQuickWindow *window = show(makePage(), defaultSize);
    ProjectDetailViewState *page = shownPage.get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->entriesColumn()->listState() == u"list"_s; }, 30000));
    window->requestActivate();
    QQuickItem *field = harness.findItem(u"composerTextField"_s);
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    const auto type = [window](const char *letters) {
        for (const char *letter = letters; *letter; ++letter)
            QTest::keyClick(window, *letter);
    };
    type("Cedar");
    QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
    type("boards");
    EXPECT_EQ(page->composer()->draftText(), u"Cedar\nboards"_s);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return page->selectedEntryId() == pageNoteId(40); }, 30000));
    EXPECT_EQ(saves, (QList<QPair<QString, QString>>{{u"Cedar"_s, u"Cedar\nboards"_s}}));
    EXPECT_TRUE(text(u"composerTextField"_s).isEmpty());

    QObject *ask = harness.find(u"projectAskButton"_s);
    ASSERT_NE(ask, nullptr);
    // Raises the button's signal without a mouse, so this checks what the button does and not
    // where it lies.
    QMetaObject::invokeMethod(ask, "clicked");
    EXPECT_TRUE(page->showAsk());
    ASSERT_TRUE(test::waitUntil([&] { return shows(u"projectAskSheet"_s) || harness.find(u"projectAskSheet"_s)->property("opened").toBool(); }, 5000));
    render(u"ask"_s);
    // Escape closes the sheet in the view, and the page's own flag has to follow so that the two
    // agree.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !page->showAsk(); }, 5000));
}

// Makes the composer bar by itself over a draft store on disk, so that both can be dropped and
// made again as after a restart. The first send fails as unreachable, which must be told as a
// sentence about the connection, not as the raw error. A new bar finds the text again; after a
// successful send, another new bar finds none.
TEST_F(ProjectDetailViewStateTest, TheBarsUnsentTextIsBackAfterAKillAndAFailedSendNamesTheConnection)
{
    QTemporaryDir kept;
    ScriptedProjectVoice projectVoice;
    const auto openDrafts = [&] {
        return std::make_unique<AccountDraftStore>(kept.path(), u"composer-drafts"_s,
                                                   [this] { return service.currentUserId(); });
    };
    // Captured by reference, so changing it later also affects bars that have been made already.
    bool refuse = true;
    const auto makeBar = [&](AccountDraftStore &drafts) {
        ProjectComposerBarState::CreateEntry create = [&refuse](QString, QString, std::optional<QUuid>,
                                                                std::optional<QUuid>) -> QCoro::Task<JournalEntry> {
            if (refuse)
                throw BackendError(BackendErrorKind::unreachable, u"Network failure (unreachable)"_s);
            co_return JournalEntry{};
        };
        return std::make_unique<ProjectComposerBarState>(
            ProjectComposerBarState::Collaborators{projectVoice, themes, create, &drafts}, project, std::nullopt, nullptr);
    };
    auto drafts = openDrafts();
    auto bar = makeBar(*drafts);
    bar->setDraftText(u"Order cedar for the deck"_s);
    runTask(bar->submitDraft());
    EXPECT_EQ(bar->errorMessage(), u"Couldn't save the note: couldn't reach the server, check your connection."_s);
    EXPECT_EQ(bar->draftText(), u"Order cedar for the deck"_s);
    // Killed right after.
    drafts->waitForWrites();
    // The bar goes before the store because it was given a plain pointer to it. The wait above
    // lets the writes finish, so the text is on disk before both are dropped.
    bar.reset();
    drafts.reset();

    drafts = openDrafts();
    bar = makeBar(*drafts);
    EXPECT_EQ(bar->draftText(), u"Order cedar for the deck"_s);
    refuse = false;
    runTask(bar->submitDraft());
    EXPECT_TRUE(bar->draftText().isEmpty());
    EXPECT_TRUE(makeBar(*drafts)->draftText().isEmpty()) << "a sent note is not put back";
}

// A project of thousands of notes: the column builds the rows in and near its view, not the list, also once the
// list keys have walked it to its end; the keys move the selection, and so the open note.
TEST_F(ProjectDetailViewRenderTest, ALongProjectBuildsOnlyTheRowsInViewAndTheListKeysWalkIt)
{
    pageRowsUpTo = 5000;
    QQuickWindow *window = show(makePage(), defaultSize);
    ProjectDetailViewState *page = shownPage.get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->entriesColumn()->listState() == u"list"_s; }, 30000));
    const QStringList ids = page->entriesColumn()->visibleIds();
    ASSERT_EQ(ids.size(), 4999) << "every note of the project but the one of another project";
    // Walks the whole item tree and counts rows by their icons. The lower bound below matters as
    // much as the upper one, because a list that drew nothing would meet the upper one as well.
    const auto built = [&] {
        int rows = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            rows += at->objectName() == u"entryRowIcon";
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return rows;
    };
    QCoreApplication::processEvents();
    EXPECT_GT(built(), 3);
    EXPECT_LT(built(), 40) << "the rows in view, not the list";

    // The last index is 4998, as 4999 ids are counted from 0. The lambda turns the page's selected
    // id into its row, so it is the page's selection that is followed and not just the view's
    // current row.
    test::expectListKeysMoveTheSelection(window, harness.findItem(u"projectEntriesList"_s), 4998,
                                         [&] { return ids.indexOf(page->selectedEntryIdText()); });
    EXPECT_LT(built(), 80) << "the ends are reached without building what lies between";
}

// A change of the selection in a long project marks its row without the view reading or searching the list.
TEST_F(ProjectDetailViewRenderTest, ChangingTheSelectionNeitherReadsNorSearchesTheListOfIds)
{
    pageRowsUpTo = 2000;
    std::unique_ptr<CountedColumnPage> made = makePage<CountedColumnPage>();
    CountedColumnPage *page = made.get();
    page->countColumnReads();
    QQuickWindow *window = show(std::move(made), defaultSize);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->entriesColumn()->listState() == u"list"_s; }, 30000));
    QQuickItem *list = harness.findItem(u"projectEntriesList"_s);
    ASSERT_NE(list, nullptr);
    const QStringList ids = page->entriesColumn()->visibleIds();
    ASSERT_EQ(ids.size(), 1999);
    // The page's own column has its ids before the view has taken over its list, so the view's
    // count is awaited too. Otherwise late reads from loading could fall into the part that is
    // measured.
    ASSERT_TRUE(test::waitUntil([&] { return list->property("count").toInt() == 1999; }, 30000));

    // Reads made while loading are allowed, so only the difference from here on is checked.
    const int reads = page->countedColumn()->reads;
    for (const int row : {0, 3, 1998, 500, -1, 7}) {
        // The rows take in both ends, 0 and 1998, long jumps between them, and -1 for no
        // selection. currentIndex is read right after the change without running the event loop,
        // so the view must have followed by the time the setter returns.
        page->setSelectedEntryIdText(row < 0 ? QString() : ids.at(row));
        EXPECT_EQ(list->property("currentIndex").toInt(), row);
    }
    EXPECT_EQ(page->countedColumn()->reads - reads, 0) << "reads of the list of ids in 6 changes of the selection";
}

// The list view puts its current row first when it is given a new list: the selected note's row is marked again.
TEST_F(ProjectDetailViewRenderTest, TheSelectedNoteKeepsItsRowMarkedAsTheSearchChangesTheList)
{
    pageRowsUpTo = 20;
    QQuickWindow *window = show(makePage(), defaultSize);
    ProjectDetailViewState *page = shownPage.get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return page->entriesColumn()->listState() == u"list"_s; }, 30000));
    QQuickItem *list = harness.findItem(u"projectEntriesList"_s);
    ASSERT_NE(list, nullptr);
    const auto row = [&] {
        QCoreApplication::processEvents();
        return list->property("currentIndex").toInt();
    };
    // Notes 1 to 6 take rows 0 to 5 and note 8 takes row 6, so from there on a note's row is its
    // number less 2, which is 13 for note 15. In the search for note 1, note 10 comes right after
    // note 1, which puts note 15 in row 6.
    page->setSelectedEntryId(pageNoteId(15));
    EXPECT_EQ(row(), 13) << "notes 1 to 20 but the other project's 7";
    page->entriesColumn()->setSearchText(u"note 1"_s);
    EXPECT_EQ(row(), 6) << "notes 1 and 10 to 19";
    page->entriesColumn()->setSearchText(u"note 2"_s);
    EXPECT_EQ(row(), -1) << "notes 2 and 20";
    page->entriesColumn()->clearSearch();
    // The selection outlasts the time in which its note was filtered out, so clearing the search
    // marks the same row again without a new choice.
    EXPECT_EQ(row(), 13);
}

} // namespace
} // namespace quorvel::test

#include "ProjectDetailViewStateTest.moc"
