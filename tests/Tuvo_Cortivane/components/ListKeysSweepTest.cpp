// Every list of selectable rows in the table below, opened on its page with more rows than it shows: the list
// keys move its selection (Home, Down, Up, Page Down, End, Home), and every list the app's walk finds on the page
// keeps the walk's key checks. A list of selectable rows the app gains gets its row here.
#include "ListKeysCheck.h"

#include "../media/MediaLibraryFakes.h"
#include "../notes/NoteViewHost.h"
#include "../projects/ProjectTaskTabsFixture.h"

#include "../dodor/DodorMapModelFixture.h"

#include "EventWait.h"
#include "ListWalk.h"

#include "MacMediaImageState.h"
#include "MacMediaLibraryViewState.h"
#include "MediaCardListModel.h"
#include "NotificationListModel.h"
#include "NotificationsBellState.h"
#include "account/ProfileGateway.h"
#include "desktopapps/DesktopAppLookup.h"
#include "dictation/DictationHistoryView.h"
#include "dictation/DictationHistoryViewModel.h"
#include "dictation/DictationService.h"
#include "dictation/DictionaryViewModel.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "inbox/NotificationsService.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "support/DateCoding.h"

#include <QtQml/QQmlContext>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The same id goes, in upper case, into each inbox row's recipient_id in openInbox(), so those
// rows belong to the account signed in here.
const char *const sweepUser = "2b5a1c9e-0000-4000-8000-0000000000ab";

// One fixture lives through the whole table: all pages share its engine, scripted backend and
// clock, and the members at the end. Each opener fills its source with more rows than fit, shows
// the page, and returns the window with the zero-based index of the last selectable row. What an
// opener sets stays set for the openers after it.
class ListKeysSweepTest : public ProjectTaskTabsTest
{
protected:
    // The pages that read the signed-in account (the dictations, the inbox) find one; the task pages read
    // their own store's user.
    ListKeysSweepTest()
    {
        const Json user{{"id", sweepUser}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}};
        // The reply has to be scripted before the sign-in below asks for it. The expiry is counted
        // from the test clock, so expires_at and expires_in both say an hour from the same now.
        backend.on("POST", "/auth/v1/token",
                   ScriptedReply::json(200, Json{{"access_token", "access-secret-1"},
                                                 {"token_type", "bearer"},
                                                 {"expires_in", 3600},
                                                 {"expires_at", clock.now().toSecsSinceEpoch() + 3600},
                                                 {"refresh_token", "refresh-secret-1"},
                                                 {"user", user}}));
        runTask(client.auth().signInWithPassword(u"ada@example.com"_s, u"pw-secret"_s));
        service.publishSignedIn(BackendUser::fromJson(user));
        // The banner's state belongs to the class and not to a view, so it is reset here rather
        // than by making a new page.
        DictationHistoryView::resetBannerForTests();
    }
    ~ListKeysSweepTest() override
    {
        // The collaborators openMedia() puts in place are held by the class and point into this
        // fixture (`this`, `media`, `clock`). They are taken out here, while those members still
        // exist, or a later test would call into a destroyed fixture. Clearing them is done even
        // if the media page was never opened.
        MacMediaImageState::replaceAppCollaborators(std::nullopt);
        MacMediaLibraryViewState::replaceAppCollaborators(std::nullopt);
    }

    // A window of `size` showing `body` over `state` (the host's `pageState`), in a file of its own.
    QQuickWindow *host(const QString &name, const QString &imports, const QString &body, QObject *state,
                       QSize size = {900, 700})
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        // Set before the load, because the body's bindings read `pageState` as soon as the page is
        // made. It sits in the engine's root context, so each call replaces the state of the page
        // hosted before.
        harness.engine().rootContext()->setContextProperty(u"pageState"_s, state);
        QFile file(folder.filePath(name + u".qml"_s));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        // Each arg() fills the lowest marker still left, so the order of the calls is imports,
        // width, height, body. The body goes last so that a percent sign with a number in it is
        // not filled by a later value; `imports` has no such cover.
        file.write(uR"(
import TuvoCortivane
import TuvoCortivane.Appearance
%1
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: %2
    height: %3
    visible: true
    color: Palette.window
    %4
}
)"_s.arg(imports).arg(size.width()).arg(size.height()).arg(body).toUtf8());
        // Closing writes out what is still buffered; the engine reads the file by its path on the
        // next line.
        file.close();
        QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
        // A window that loads but is never exposed counts as a failure, like one that does not
        // load: both give null, which the test asserts against.
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // An opened page: its window, the list the keys walk, and that list's last selectable row.
    struct Opened
    {
        QQuickWindow *window = nullptr;
        QQuickItem *list = nullptr;
        // Stays -1 until a selectable row is known; openProjectTasks() uses the negative value as
        // its sign to go on looking.
        int lastRow = -1;
    };

    // Searches depth first through the visual children, so it also reaches items that a view or
    // popup has reparented below `root`. A list of that name with no rows is passed over and the
    // search goes on, since a page may hold several lists of one name or one not yet filled. An
    // item without a `count` reads as 0.
    static QQuickItem *listWithRows(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name && root->property("count").toInt() > 0)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = listWithRows(child, name))
                return found;
        }
        return nullptr;
    }

    // Forty open tasks in four due groups, each group under its heading.
    void loadFortyTasks()
    {
        QList<JournalTask> tasks;
        // n % 4 runs over 0 to 3, which puts ten tasks in each group: 4, 8, up to 40 give 0, and
        // 1, 5, up to 37 give 1.
        for (int n = 1; n <= 40; ++n)
            tasks << task(n, n % 4, n * 16.0);
        loadProjectTasks(tasks);
    }

    Opened openProjectTasks()
    {
        loadFortyTasks();
        Opened opened;
        opened.window = show(u"ProjectTasksView { anchors.fill: parent; tasksState: tabState }"_s, &tab);
        ActionsListModel *rows = tab.rows();
        // Headings take up rows of the model too, so the last task is not simply row 39. The scan
        // runs from the end and stops at the first row that is a task; a model without one leaves
        // lastRow at -1.
        for (int row = rows->rowCount() - 1; row >= 0 && opened.lastRow < 0; --row) {
            if (rows->isTaskRow(row))
                opened.lastRow = row;
        }
        return opened;
    }

    // All forty tasks share one day and one priority so that they land in a single list, whose
    // last row is 39. Spread over several `matrixCards`, they would leave the list that
    // listWithRows() finds first with fewer rows than that.
    Opened openProjectMatrix()
    {
        QList<JournalTask> tasks;
        for (int n = 1; n <= 40; ++n) {
            JournalTask made = task(n, 0);
            made.priority = TaskPriority::high;
            tasks << made;
        }
        loadProjectTasks(tasks);
        Opened opened;
        opened.window = show(u"ProjectMatrixView { anchors.fill: parent; matrixState: tabState }"_s, &matrix, {900, 820});
        opened.lastRow = 39;
        return opened;
    }

    Opened openMedia()
    {
        // Both sets of collaborators must be in place before the view is loaded, as the view makes
        // its own state and the test has no later chance to hand it fakes.
        MacMediaImageState::replaceAppCollaborators(MacMediaImageState::Collaborators{
            [this](QString) -> QCoro::Task<QUrl> { co_return backend.url().resolved(QUrl(u"/img/missing.png"_s)); },
            [] { return std::optional<QUuid>(QUuid::fromString(u"11111111-2222-3333-4444-555555555555"_s)); },
            backend.url()});
        MacMediaLibraryViewState::replaceAppCollaborators(MacMediaLibraryViewState::Collaborators{
            [] { return std::optional<QString>(u"USER-A"_s); }, media.fetchPage(), media.fetchPreview(), &clock,
            [] { return QList<QPair<QUuid, QString>>{}; }});
        Opened opened;
        opened.window = loadNoteViewHost(harness, folder, R"(
import TuvoCortivane
import TuvoCortivane.Media
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 1000
    height: 1000
    visible: true
    MacMediaLibraryView { anchors.fill: parent; accountId: "USER-A" }
}
)");
        // The first fetch waits on the test clock, so time is moved on by hand. Only once the
        // request has arrived is there a page to answer; last() on an empty list would be invalid.
        clock.advance(std::chrono::milliseconds(250));
        if (!waitUntil([&] { return !media.pages.isEmpty(); }))
            return opened;
        media.pages.last()->answer(mediaPage(0, 60, false));
        // Waits for all 60 cells, not just for some: listWithRows() is content with one, and the
        // keys must be able to reach row 59.
        waitUntil([&] {
            QQuickItem *grid = listWithRows(opened.window->contentItem(), u"mediaGrid"_s);
            return grid && grid->property("count").toInt() == 60;
        });
        opened.lastRow = 59;
        return opened;
    }

    Opened openDictationHistory()
    {
        Json rows = Json::array();
        // The number is padded to the twelve digits that end a UUID, so 7 gives 000000000007. Each
        // dictation is a minute older than the one before: the first is 60 seconds old, the
        // fortieth 2400.
        for (int n = 1; n <= 40; ++n)
            rows.push_back({{"id", u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')).toStdString()},
                            {"cleaned_text", "Dictation number " + std::to_string(n)},
                            {"raw_text", "dictation number " + std::to_string(n)},
                            {"language", "en"},
                            {"app_name", "Slack"},
                            {"created_at", DateCoding::formatInternetDateTime(clock.now().addSecs(-60 * n)).toStdString()}});
        backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, rows));
        // Kept in a member because `pageState` holds only a bare pointer to it, which the window's
        // bindings go on reading after this method returns.
        dictationPage = std::make_unique<DictationHistoryView>(DictationHistoryView::Collaborators{
            &dictationHistory, &dictionary, shortcuts, notifications, clock, [] { return true; }, [] { return false; },
            [](const QString &) {}, {}, nullptr, [] {}, [] {}});
        Opened opened;
        opened.window = host(u"Dictations"_s, u"import TuvoCortivane.Dictation"_s,
                             u"DictationHistoryView { anchors.fill: parent; page: pageState }"_s, dictationPage.get());
        waitUntil([&] { return !dictationHistory.isLoading() && dictationHistory.rows().size() == 40; });
        opened.lastRow = 39;
        return opened;
    }

    Opened openInbox()
    {
        Json rows = Json::array();
        for (int n = 1; n <= 40; ++n)
            rows.push_back({{"id", u"AAAAAAAA-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')).toStdString()},
                            {"recipient_id", QByteArray(sweepUser).toUpper().toStdString()},
                            {"type", "connection_accepted"},
                            {"title", "Grace accepted invitation " + std::to_string(n)},
                            {"read_at", nullptr},
                            {"created_at", "2025-03-01T09:30:00.123Z"}});
        backend.on("GET", "/rest/v1/notifications", ScriptedReply::json(200, rows));
        inbox = std::make_unique<NotificationsService>(NotificationsService::Collaborators{service, {}});
        // The lookups answer that nothing is there, and the reloads and openers do nothing, so the
        // list is the only part of the page with anything to show.
        NotificationsBellState::Services services;
        services.inbox = inbox.get();
        services.clock = &clock;
        services.center = &notifications;
        services.preferences = &standard;
        services.focusGateway = &service;
        services.entryExists = [](QUuid) -> QCoro::Task<bool> { co_return false; };
        services.taskInStore = [](QUuid) { return false; };
        services.reloadTasks = []() -> QCoro::Task<> { co_return; };
        services.fetchTaskEntryId = [](QUuid) -> QCoro::Task<std::optional<QUuid>> { co_return std::nullopt; };
        services.projectListed = [](QUuid) { return false; };
        services.reloadProjects = []() -> QCoro::Task<> { co_return; };
        services.openEntry = [](QUuid, std::optional<QUuid>) -> QCoro::Task<> { co_return; };
        services.openSettings = [] {};
        bell = std::make_unique<NotificationsBellState>(std::move(services));
        Opened opened;
        opened.window = host(u"Inbox"_s, u"import TuvoCortivane.Dashboard"_s,
                             u"NotificationsBell { x: parent.width - 80; y: 10; bellState: pageState }"_s, bell.get(),
                             {640, 700});
        // The list is in the bell's popup, so it is presented once its window is up, and the rows
        // are waited for after that.
        bell->setPresented(true);
        waitUntil([&] { return bell->rows()->rowCount() == 40; });
        opened.lastRow = 39;
        return opened;
    }

    Opened openMapHits()
    {
        map.loadAll();
        QList<JournalEntry> hits;
        for (int n = 1; n <= 40; ++n) {
            JournalEntry hit;
            hit.id = QUuid(dodorId('6', n));
            hit.projectId = QUuid(map.ids.p2);
            hit.title = u"Roof note %1"_s.arg(n);
            hit.rawContent = *hit.title;
            hit.sourceType = EntrySourceType::share;
            hits.append(hit);
        }
        // The answer is laid down before the query is set, so the search finds it whenever it
        // runs.
        map.search.answer = hits;
        Opened opened;
        opened.window = host(u"MapHits"_s, u"import TuvoCortivane.Dodor"_s,
                             u"DodorMapSearchResults { x: 20; y: 20; width: 310; model: pageState }"_s, map.model.get());
        map.model->setSearchQuery(u"roof"_s);
        map.model->searchQueryChanged();
        // The search is held back by a debounce on the map's own clock, not on the fixture's
        // `clock`. Moving it by the model's own constant keeps this right if the delay changes.
        map.clock.advance(DodorMapViewModel::searchDebounce);
        opened.lastRow = 39;
        return opened;
    }

    // The table: each list, how its page is opened with rows, and the list's name.
    struct Row
    {
        const char *name;
        // A pointer to a member function fits here because std::function calls it on its first
        // argument: open(*this) runs the opener on the fixture.
        std::function<Opened(ListKeysSweepTest &)> open;
        QString list;
    };
    const std::vector<Row> rows{
        {"project tasks", &ListKeysSweepTest::openProjectTasks, u"projectTasksRows"_s},
        {"project matrix", &ListKeysSweepTest::openProjectMatrix, u"matrixCards"_s},
        {"media", &ListKeysSweepTest::openMedia, u"mediaGrid"_s},
        {"dictation history", &ListKeysSweepTest::openDictationHistory, u"dictationList"_s},
        {"notifications inbox", &ListKeysSweepTest::openInbox, u"notificationsList"_s},
        {"map search hits", &ListKeysSweepTest::openMapHits, u"searchResultsList"_s},
    };

    // Members are built in this order and destroyed in reverse, and many take references to
    // earlier ones: `recentDictations` needs `dictations` and the history file, `dictationHistory`
    // needs `recentDictations` and `apps`. The bell holds a bare pointer to `inbox`, so it must
    // stay below it.
    FakeMediaFetcher media;
    LocalDictationHistoryStore dictationHistoryFile{folder.path() + u"/Quorvel"_s, clock};
    DictationService dictations{service};
    RecentDictationsStore recentDictations{{service, dictations, dictationHistoryFile}};
    InMemoryDesktopAppLookup apps;
    InMemoryShortcutRegistry shortcuts{standard};
    ProfileGateway profiles{service};
    DictationHistoryViewModel dictationHistory{{service, dictations, dictationHistoryFile, recentDictations, apps, clock}};
    DictionaryViewModel dictionary{{service, profiles, clock}};
    std::unique_ptr<DictationHistoryView> dictationPage;
    std::unique_ptr<NotificationsService> inbox;
    std::unique_ptr<NotificationsBellState> bell;
    DodorMapModelFixture map;
};

TEST_F(ListKeysSweepTest, TheListKeysMoveTheSelectionInEveryList)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Opened opened = row.open(*this);
        // A failed ASSERT ends the whole test, so the rows after this one are not tried; the
        // EXPECTs further down let the sweep go on.
        ASSERT_NE(opened.window, nullptr);
        QQuickItem *list = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (list = listWithRows(opened.window->contentItem(), row.list)) != nullptr; }));
        expectListKeysMoveTheSelection(opened.window, list, opened.lastRow);
        // The current row's ring, to look at.
        harness.saveGrab(u"list-keys-"_s + QString::fromUtf8(row.name).replace(u' ', u'-'));
        // And the keys of every list of the page as the app's walk finds and walks them: the current row drawn as
        // the keys move it, and in a grid Left and Right by a cell and Down to the cell below.
        QList<walk::FoundList> found = walk::listsIn(opened.window);
        // Without this, a walk that found no lists would pass the loop below with nothing checked.
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const walk::FoundList &at) { return at.place.contains(row.list); }))
            << row.list.toStdString() << " is not among the lists the walk finds";
        for (walk::FoundList &at : found)
            EXPECT_EQ(walk::walkListKeys(opened.window, at), QStringList()) << at.place.toStdString();
        // The next page's host is written to the same file, over another state.
        opened.window->deleteLater();
        // deleteLater() only posts the deletion. Sending it now destroys the old window before the
        // next host() puts another state under its bindings.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The engine keeps compiled components by URL, so a file rewritten at the same path would
        // otherwise load as the earlier page.
        harness.engine().clearComponentCache();
    }
}

} // namespace
} // namespace quorvel::test
