// Every page that loads a list over the backend, with the backend double failing on cue after a good
// load: what was shown stays, the page says why in a sentence (never a code, a type name or a body) and
// offers Retry, a page built anew (shown again) starts from what it had, and Retry brings it back.
#include "../assistant/ScriptedMacActionsBackend.h"

#include "EventWait.h"
#include "SignedInGatewayFixture.h"

#include "ActionsViewState.h"
#include "ChatsViewModel.h"
#include "DictationHistoryViewModel.h"
#include "MacMediaLibraryViewState.h"
#include "NotificationListModel.h"
#include "NotificationsBellState.h"
#include "PeopleSettingsPageState.h"
#include "ProjectEntriesColumnState.h"
#include "TaskViewServices.h"

#include "desktopapps/DesktopAppLookup.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "editing/EntryManualEditService.h"
#include "inbox/NotificationsService.h"
#include "media/MediaLibraryService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "tasks/SupabaseDataStores.h"
#include "tasks/TaskStore.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Shared by the project's note rows and by the view model built for that project, so the two must
// stay the same id.
const QUuid refreshProject = QUuid::fromString(u"3B000000-0000-4000-8000-0000000000B1"_s);
// The fixture's clock is set to this moment, and note and dictation rows are dated backwards from
// it.
const QDateTime refreshNoon(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Pads the number with zeros to the twelve digits of a UUID's last group, so rowId(3) ends in
// 000000000003. Ids are distinct within a list and the same on each call.
QString rowId(int n)
{
    return u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0'));
}

// Note n is dated n minutes before noon, so note 2 is at 11:58 and a higher number is older.
// Outside a project the project_id key is left out altogether, not sent as null.
Json noteRow(int n, bool inProject)
{
    Json row{{"id", rowId(n).toStdString()},
             {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
             {"title", "Note " + std::to_string(n)},
             {"timestamp", refreshNoon.addSecs(-60 * n).toString(Qt::ISODate).toStdString()},
             {"raw_content", "Text of note " + std::to_string(n)},
             {"processing_status", "completed"},
             {"source_type", "text"},
             {"created_at", "2026-03-01T10:00:00+00:00"},
             {"updated_at", "2026-03-01T10:05:00+00:00"}};
    if (inProject)
        row["project_id"] = lowerText(refreshProject).toStdString();
    return row;
}

Json taskRow(int n)
{
    return {{"id", rowId(n).toStdString()},
            {"entry_id", "aaaaaaaa-0000-4000-8000-0000000000e1"},
            {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
            {"title", "Task " + std::to_string(n)},
            {"priority", "high"},
            {"order", n},
            {"is_completed", false},
            {"added_to_todo_list", true},
            {"created_at", "2026-03-01T10:00:00.123456+00:00"},
            {"scheduled_date", "2026-03-05"}};
}

// Dated like the notes, n minutes before noon, but written with milliseconds.
Json dictationRow(int n)
{
    return {{"id", rowId(n).toStdString()},
            {"cleaned_text", "Dictation " + std::to_string(n)},
            {"created_at", refreshNoon.addSecs(-60 * n).toString(Qt::ISODateWithMs).toStdString()}};
}

// Ids are in upper case here, unlike the other rows, and read_at is null.
Json notificationRow(int n)
{
    return {{"id", rowId(n).toUpper().toStdString()},
            {"recipient_id", "2B5A1C9E-0000-4000-8000-0000000000AB"},
            {"type", "share_ready"},
            {"title", "Link " + std::to_string(n) + " is ready"},
            {"read_at", nullptr},
            {"created_at", "2025-03-01T09:30:00.123Z"}};
}

// Adding 10 keeps the tail of collaborator_id at two digits, which completes the twelve of the
// last group: person 1 ends in 11. A number above 89 would make the id too long.
Json collaboratorRow(int n)
{
    return {{"connection_id", rowId(n).toStdString()},
            {"collaborator_id", "22222222-0000-4000-8000-0000000000" + std::to_string(10 + n)},
            {"email", "person" + std::to_string(n) + "@example.com"},
            {"full_name", "Person " + std::to_string(n)},
            {"username", nullptr},
            {"avatar_url", nullptr},
            {"connected_at", "2026-02-01T08:00:00Z"}};
}

// Counts from 1 to 3. The tests compare against a literal 3, so a change to this bound has to be
// made there as well.
Json rowsOf(const std::function<Json(int)> &row)
{
    Json rows = Json::array();
    for (int n = 1; n <= 3; ++n)
        rows.push_back(row(n));
    return rows;
}

// One page kind as the user sees it.
struct Page
{
    // Pages are held and deleted through a pointer to this base, which needs the destructor to be
    // virtual.
    virtual ~Page() = default;
    // One load (a refresh) run to its end.
    virtual void load() = 0;
    // These three read what the page holds at that moment and start no load, so they mean
    // something only after load() has returned.
    virtual int shown() const = 0;
    virtual QString failure() const = 0;
    virtual bool offersRetry() const = 0;
    // Builds the page anew, as showing it again does; false for a page that lives on.
    virtual bool rebuild() { return false; }
};

// How the backend fails the next load.
struct Cue
{
    // Goes into the trace, so a failed check tells which way of failing was in play.
    const char *name;
    // Gets the page kind's good body, so that a cue can spoil the very answer that worked a moment
    // before.
    std::function<ScriptedReply(const Json &goodBody)> reply;
};

// Holds the services, stores and kept lists that the pages are built from. Pages keep references
// and pointers into it, so they have to be gone before it is. Members are built in the order
// declared and destroyed in reverse, and several take earlier ones in their constructors, so
// reordering them can hand out a reference to something not yet built.
class FailedRefreshTest : public SignedInGatewayTest
{
protected:
    FailedRefreshTest()
    {
        clock.advanceTo(refreshNoon);
        signIn();
        store.userId = QUuid::fromString(QString::fromLatin1(upperId));
    }
    // A destructor's body runs before the members are destroyed, so the app-wide task views are
    // cleared while the ones in this fixture still exist.
    ~FailedRefreshTest() override { setAppTaskViews(nullptr); }

    // Ties a page to the one request it loads by: the method and path say where the double's
    // answer is put, and goodBody is the answer that gives three rows.
    struct Kind
    {
        const char *name;
        QByteArray method;
        QByteArray path;
        Json goodBody;
        // Takes the fixture as an argument, so the table itself holds no reference to it; the page
        // that comes out does.
        std::function<std::unique_ptr<Page>(FailedRefreshTest &)> make;
    };

    QList<Kind> kinds();

    // The pieces the pages are made of; the kept stores are this test's own.
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store{clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids}};
    CollaborationService collaboration{service};
    // The three kept stores sit outside the pages and are passed by pointer, so rows put there
    // outlast a page that is rebuilt. They also outlast a round of the test, which is why each
    // round clears them.
    ChatsViewModel::KeptLists keptNotes;
    MediaLibraryViewModel::KeptPages keptMedia;
    DictationHistoryViewModel::KeptRecords keptDictations;

    // The task chain builds upwards: this data store takes the service and collaboration, the task
    // store takes this, and the views take the task store.
    SupabaseTaskDataStore taskData{service, collaboration, &uuids};
    TaskStore tasks{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    ScriptedMacActionsBackend actions;
    InMemoryPreferences taskPreferences;
    // The user id is asked of the service at each call, so a change of account is seen. The shared
    // user lookup finds nobody.
    TaskViewServices views{tasks,
                           collaboration,
                           clock,
                           notifications,
                           [this] { return service.currentUserId(); },
                           [] { return std::optional<SharedUserInfo>(); },
                           QTimeZone::utc(),
                           &actions,
                           &taskPreferences};

    MediaLibraryService media{service};

    // Declared ahead of the history store, whose folder lies inside it, so the store is destroyed
    // first and the directory is removed after.
    QTemporaryDir temp;
    LocalDictationHistoryStore history{temp.path() + u"/Quorvel"_s, clock};
    DictationService dictations{service};
    RecentDictationsStore recent{{service, dictations, history}};
    InMemoryDesktopAppLookup apps;

    NotificationsService inbox{NotificationsService::Collaborators{service, {}}};
};

// Serves both the full notes list and one project's notes. With a project set, a column state is
// put over the model and the checks read the column, since that is the layer the rows and the
// message pass through last.
struct NotesPage : Page
{
    FailedRefreshTest *test = nullptr;
    std::optional<QUuid> project;
    std::function<std::unique_ptr<ChatsViewModel>()> makeModel;
    std::unique_ptr<ChatsViewModel> model;
    std::unique_ptr<ProjectEntriesColumnState> column;

    void build()
    {
        // The column holds a plain pointer to the model, so it has to go before the assignment
        // below destroys the old model. The declaration order does the same at the end: the
        // column, declared later, is destroyed first.
        column.reset();
        model = makeModel();
        if (project)
            column = std::make_unique<ProjectEntriesColumnState>(model.get());
    }
    void load() override { runTask(model->refresh()); }
    int shown() const override
    {
        // Counts the visible notes, not all those loaded, so a note the view filters out would
        // show up as a wrong count.
        return column ? int(column->visibleIds().size()) : int(model->visibleEntries().size());
    }
    QString failure() const override { return column ? column->failureText() : model->errorMessageText(); }
    bool offersRetry() const override { return column ? column->offersRetry() : model->loadFailed(); }
    bool rebuild() override
    {
        build();
        return true;
    }
};

// Loads and counts through the task store, while the message comes from the view state. It keeps
// the default rebuild(), so the rebuilt-page step is skipped for it.
struct ActionsPage : Page
{
    TaskStore *store = nullptr;
    std::unique_ptr<ActionsViewState> state;
    void load() override { runTask(store->load(true)); }
    int shown() const override { return int(store->tasks().size()); }
    QString failure() const override { return state->loadError(); }
    bool offersRetry() const override { return !state->loadError().isEmpty(); }
};

// Loads with the state's own current query. Retry is read from a different property than the
// message, so the test checks that the two agree.
struct MediaPage : Page
{
    std::function<std::unique_ptr<MacMediaLibraryViewState>()> makeState;
    std::unique_ptr<MacMediaLibraryViewState> state;
    void load() override { runTask(state->library().load(state->query())); }
    int shown() const override { return int(state->library().items().size()); }
    QString failure() const override { return state->errorMessage(); }
    bool offersRetry() const override { return state->showsErrorAboveGrid(); }
    bool rebuild() override
    {
        // The new state is made in full before the assignment destroys the old one, so for a
        // moment both exist and share the kept pages.
        state = makeState();
        return true;
    }
};

// Rebuilding makes a fresh model with no records of its own; what it shows before a good load has
// to come from the kept records passed to it.
struct DictationPage : Page
{
    std::function<std::unique_ptr<DictationHistoryViewModel>()> makeModel;
    std::unique_ptr<DictationHistoryViewModel> model;
    void load() override { runTask(model->load()); }
    int shown() const override { return int(model->records().size()); }
    QString failure() const override { return model->loadErrorText(); }
    // The error row always carries Retry.
    bool offersRetry() const override { return !model->loadErrorText().isEmpty(); }
    bool rebuild() override
    {
        model = makeModel();
        return true;
    }
};

// The refresh runs on the service and the result is read from the bell, so this also checks that
// rows and failures get from one to the other. The limit is the bell's own constant.
struct InboxPage : Page
{
    NotificationsService *inbox = nullptr;
    std::unique_ptr<NotificationsBellState> bell;
    void load() override { runTask(inbox->refresh(NotificationsBellState::inboxLimit)); }
    int shown() const override { return bell->rows()->rowCount(); }
    QString failure() const override { return bell->loadError(); }
    bool offersRetry() const override { return !bell->loadError().isEmpty(); }
};

// As with the inbox, the load runs on the service and the page state is only read, so the state
// has to follow the service without being told to.
struct PeoplePage : Page
{
    CollaborationService *collaboration = nullptr;
    std::unique_ptr<PeopleSettingsPageState> state;
    void load() override { runTask(collaboration->loadCollaborators()); }
    int shown() const override { return int(state->people().size()); }
    QString failure() const override { return state->loadError(); }
    bool offersRetry() const override { return !state->loadError().isEmpty(); }
};

// Lists seven pages with their request, good body and builder. A new page that loads a list is
// covered by adding a row here, provided its good body yields three items.
QList<FailedRefreshTest::Kind> FailedRefreshTest::kinds()
{
    // Returns a builder for the given project, or for the full list when there is none. The
    // project is captured by value at both levels because the inner functions are called long
    // after this one has returned.
    const auto notes = [](std::optional<QUuid> project) {
        return [project](FailedRefreshTest &test) -> std::unique_ptr<Page> {
            auto page = std::make_unique<NotesPage>();
            page->project = project;
            page->makeModel = [&test, project] {
                return std::make_unique<ChatsViewModel>(
                    ChatsViewModel::Collaborators{test.service, &test.collaboration, &test.manualEdits,
                                                  &test.notifications, &test.clock, &test.uuids, nullptr,
                                                  &test.keptNotes},
                    project);
            };
            // Has to come after project and makeModel are set, since build() reads both.
            page->build();
            return page;
        };
    };
    // This endpoint's rows come wrapped in an object with a has_more flag, where the other kinds
    // answer with a bare array.
    Json mediaBody{{"entries", rowsOf([](int n) { return noteRow(n, false); })}, {"has_more", false}};
    return {
        {"notes list", "GET", "/rest/v1/journal_entries", rowsOf([](int n) { return noteRow(n, false); }),
         notes(std::nullopt)},
        {"a project's notes", "GET", "/rest/v1/journal_entries", rowsOf([](int n) { return noteRow(n, true); }),
         notes(refreshProject)},
        {"Actions", "GET", "/rest/v1/journal_tasks", rowsOf(taskRow),
         [](FailedRefreshTest &test) -> std::unique_ptr<Page> {
             // The state is given the fixture's shared views, which were built over the same task
             // store that the page loads, so a failed load there can reach the state.
             auto page = std::make_unique<ActionsPage>();
             page->store = &test.tasks;
             page->state = std::make_unique<ActionsViewState>(test.views, nullptr);
             return page;
         }},
        {"media", "POST", "/rest/v1/rpc/media_library_page", mediaBody,
         [](FailedRefreshTest &test) -> std::unique_ptr<Page> {
             auto page = std::make_unique<MediaPage>();
             // Kept in the page as well as called once below, so that rebuild() can make a second
             // state from the same parts.
             page->makeState = [&test] {
                 // Pages are fetched through the real media service and so reach the backend
                 // double. The preview function contains no co_await or co_return, so it is a
                 // plain function that throws at the call itself, not through the task.
                 MacMediaLibraryViewState::Collaborators collaborators{
                     [&test]() -> std::optional<QString> {
                         // Gives the signed-in user's id in upper case, or nothing when no one is
                         // signed in.
                         const std::optional<QUuid> user = test.service.currentUserId();
                         return user ? std::optional<QString>(upperText(*user)) : std::nullopt;
                     },
                     [&test](MediaLibraryQuery query, qint64 offset) { return test.media.fetchPage(std::move(query), offset); },
                     [](QUuid, bool) -> QCoro::Task<MediaPreview> { throw std::runtime_error("no previews here"); },
                     &test.clock,
                     {},
                     &test.keptMedia};
                 return std::make_unique<MacMediaLibraryViewState>(std::move(collaborators));
             };
             page->state = page->makeState();
             return page;
         }},
        {"dictation history", "GET", "/rest/v1/dictations", rowsOf(dictationRow),
         [](FailedRefreshTest &test) -> std::unique_ptr<Page> {
             auto page = std::make_unique<DictationPage>();
             // Every model made here gets the same service, stores and kept records, so a rebuilt
             // one differs from the first only in having no state of its own.
             page->makeModel = [&test] {
                 return std::make_unique<DictationHistoryViewModel>(DictationHistoryViewModel::Collaborators{
                     test.service, test.dictations, test.history, test.recent, test.apps, test.clock,
                     &test.keptDictations});
             };
             page->model = page->makeModel();
             return page;
         }},
        {"people", "POST", "/rest/v1/rpc/get_collaborators", rowsOf(collaboratorRow),
         [](FailedRefreshTest &test) -> std::unique_ptr<Page> {
             auto page = std::make_unique<PeoplePage>();
             page->collaboration = &test.collaboration;
             page->state = std::make_unique<PeopleSettingsPageState>(test.collaboration, test.clock);
             return page;
         }},
        {"the inbox", "GET", "/rest/v1/notifications", rowsOf(notificationRow),
         [](FailedRefreshTest &test) -> std::unique_ptr<Page> {
             auto page = std::make_unique<InboxPage>();
             page->inbox = &test.inbox;
             // Only these four services are filled in; the remaining fields, if the struct has
             // others, keep their defaults.
             NotificationsBellState::Services services;
             services.inbox = &test.inbox;
             services.clock = &test.clock;
             services.center = &test.notifications;
             services.preferences = &test.standard;
             page->bell = std::make_unique<NotificationsBellState>(std::move(services));
             return page;
         }},
    };
}

// What a page may never show as its message.
void expectASentence(const QString &message)
{
    // Comes first because an empty text would pass the search below. The assertion leaves this
    // function only, so the calling test carries on with its next check.
    ASSERT_FALSE(message.isEmpty()) << "the failure is not shown at all";
    // The search is case-sensitive: "Error" catches a type name such as NetworkError, while the
    // word "error" inside a sentence passes unless it is part of "internal server error".
    for (const QString &raw : {u"XX000"_s, u"status"_s, u"500"_s, u"connectionLost"_s, u"Network failure"_s,
                               u"decoding"_s, u"JSON"_s, u"{"_s, u"}"_s, u"Error"_s, u"internal server error"_s})
        EXPECT_FALSE(message.contains(raw)) << "raw \"" << raw.toStdString() << "\" in: " << message.toStdString();
    EXPECT_TRUE(message.endsWith(u'.')) << message.toStdString();
}

// Seven page kinds times three failures gives 21 rounds, each going through a good load, a failed
// one, a rebuild where the page has one, and a retry. All rounds share one fixture, so services
// and stores carry over from round to round.
TEST_F(FailedRefreshTest, EachPageKeepsItsListAndSaysWhyWithRetry)
{
    // The three fail at different stages: an error status with a JSON body, a success status whose
    // JSON breaks off inside a string, and a good reply that is cut short on the way.
    const QList<Cue> cues{
        {"500", [](const Json &) { return ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}}); }},
        {"bad JSON", [](const Json &) { return ScriptedReply{.status = 200, .body = "[{\"id\": \"00000000-"}; }},
        {"dropped connection",
         [](const Json &good) {
             // Status and body are both good here, so the failure can come only from the cut, and
             // a page that looked at the status alone would miss it.
             ScriptedReply reply = ScriptedReply::json(200, good);
             reply.truncate = true;
             return reply;
         }},
    };
    for (const Kind &kind : kinds()) {
        for (const Cue &cue : cues) {
            SCOPED_TRACE(std::string(kind.name) + ", " + cue.name);
            // Without this, a page could start with rows kept in the previous round, and its first
            // load would prove nothing.
            keptNotes.clear();
            keptMedia.clear();
            keptDictations.clear();
            // Set again for the same method and path several times in a round; the steps rely on
            // the latest answer taking the place of the one before.
            backend.on(kind.method, kind.path, ScriptedReply::json(200, kind.goodBody));
            std::unique_ptr<Page> page = kind.make(*this);
            page->load();
            // Makes sure there is a list to lose before the failure comes. If this fails the whole
            // test ends, since the later counts would mean nothing.
            ASSERT_EQ(page->shown(), 3);
            EXPECT_TRUE(page->failure().isEmpty()) << page->failure().toStdString();

            backend.on(kind.method, kind.path, cue.reply(kind.goodBody));
            page->load();
            // The failed reply brings no usable list, so these three rows have to be the ones from
            // the load before.
            EXPECT_EQ(page->shown(), 3) << "the list stays on screen";
            expectASentence(page->failure());
            // Stops short of the apostrophe, so a straight or a curly one passes.
            EXPECT_TRUE(page->failure().startsWith(u"Couldn"_s)) << page->failure().toStdString();
            EXPECT_TRUE(page->offersRetry());

            // Notes, media and dictation pages are rebuilt; Actions, people and the inbox return
            // false and skip this. The failing answer is still in place, so the new page's three
            // rows can only come from what was kept.
            if (page->rebuild()) {
                page->load();
                EXPECT_EQ(page->shown(), 3) << "a page shown again starts from what it had, and keeps it";
                expectASentence(page->failure());
                EXPECT_TRUE(page->offersRetry());
            }

            backend.on(kind.method, kind.path, ScriptedReply::json(200, kind.goodBody));
            // Retry is played by the same load() as before, not by pressing the page's button.
            page->load();
            EXPECT_EQ(page->shown(), 3);
            EXPECT_TRUE(page->failure().isEmpty()) << "Retry that succeeds clears the sentence";
            // The offer has to go away along with the message, otherwise a page could keep a Retry
            // with nothing to retry.
            EXPECT_FALSE(page->offersRetry());
        }
    }
}

// Checks the kept notes across a change of account in two ways: with models built after the
// change, and with one that was already open and still holds the first account's rows.
TEST_F(FailedRefreshTest, AKeptListIsNeverShownToAnotherAccount)
{
    const BackendUser grace = BackendUser::fromJson(
        Json{{"id", "7c1d2e3f-0000-4000-8000-0000000000cd"}, {"email", "grace@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}});
    // Every model made here points at the same kept notes, and with no project given it is the
    // full list.
    const auto makeModel = [this] {
        return std::make_unique<ChatsViewModel>(ChatsViewModel::Collaborators{
            service, &collaboration, &manualEdits, &notifications, &clock, &uuids, nullptr, &keptNotes});
    };
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, rowsOf([](int n) { return noteRow(n, false); })));
    auto adas = makeModel();
    runTask(adas->refresh());
    // Shows that the first account's notes did arrive, so that the empty lists below are not empty
    // for want of a load.
    ASSERT_EQ(adas->entries().size(), 3);

    service.publishSignedOut();
    // The new model is read without any load, so whatever it showed would have come from the kept
    // notes.
    EXPECT_TRUE(makeModel()->entries().isEmpty()) << "signed out, nothing kept is shown";
    service.publishSignedIn(grace);
    EXPECT_TRUE(makeModel()->entries().isEmpty()) << "nor to the next account";

    // A list still showing the first account's notes drops them at the next account's load, also when it fails.
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(500, Json{{"message", "down"}}));
    // This model was made under the first account and has not loaded since. The reply is an error,
    // so the list cannot be emptied by new rows; the rows have to be dropped because the account
    // changed, where a failure under the same account keeps them.
    runTask(adas->refresh());
    EXPECT_TRUE(adas->entries().isEmpty());
    // The exact sentence for a 500 is fixed here; the body's own message, "down", does not appear
    // in it.
    EXPECT_EQ(adas->errorMessageText(), u"Couldn't load your notes. The server had a problem. Try again in a moment."_s);
    EXPECT_TRUE(adas->loadFailed());
}

} // namespace
} // namespace quorvel::test
