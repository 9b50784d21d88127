#include "ChatsViewState.h"

#include "AskDodorViewState.h"

#include "EntryDeleteConfirmation.h"
#include "shell/MainWindowRequests.h"
#include "shell/EntryOpenRequest.h"
#include "shell/PendingEntryOpen.h"

#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"
#include "ListServerDouble.h"

#include "editing/EntryManualEditService.h"
#include "semantic/EmbeddingService.h"
#include "semantic/EntrySearchService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "sharing/CollaborationService.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "EventWait.h"
#include "../components/ListKeysCheck.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtGui/QKeySequence>
#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray chatsStateEntriesPath = "/rest/v1/journal_entries";
const QDateTime chatsStateNewest(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
const QUuid chatsStateTask = QUuid::fromString(u"7A5C0000-0000-4000-8000-000000000001");

QUuid chatsStateNoteId(int n)
{
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
}

Json chatsStateRow(int n)
{
    return Json{{"id", lowerText(chatsStateNoteId(n)).toStdString()},
                {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
                {"title", "Note " + std::to_string(n)},
                {"timestamp", chatsStateNewest.addSecs(-60 * n).toString(Qt::ISODate).toStdString()},
                {"raw_content", "Text of item " + std::to_string(n) + " here"},
                {"processing_status", "completed"},
                {"source_type", n % 2 ? "voice" : "text"},
                {"created_at", "2026-03-01T10:00:00+00:00"},
                {"updated_at", "2026-03-01T10:05:00+00:00"}};
}

class ChatsViewStateTest : public SignedInGatewayTest
{
protected:
    ChatsViewStateTest()
    {
        signIn();
        for (int n = 0; n < 60; ++n)
            pool.append(chatsStateRow(n));
        // Pages by offset and limit, single notes by id, as the backend answers them.
        backend.on("GET", chatsStateEntriesPath, [this](const RecordedRequest &request) {
            const QUrlQuery query(QUrl::fromPercentEncoding(request.rawQuery));
            // The search's keyword pass: the notes whose title or text holds one of its words.
            if (const QString words = query.queryItemValue(u"or"_s); words.contains(u"ilike"_s)) {
                QStringList wanted;
                static const QRegularExpression ilike(u"ilike\\.\\*([^*]+)\\*"_s);
                for (auto match = ilike.globalMatch(words); match.hasNext();)
                    wanted.append(match.next().captured(1));
                Json rows = Json::array();
                for (const Json &row : pool) {
                    const QString text = QString::fromStdString(row["title"].get<std::string>() + " "
                                                                + row["raw_content"].get<std::string>());
                    if (std::any_of(wanted.cbegin(), wanted.cend(),
                                    [&](const QString &word) { return text.contains(word, Qt::CaseInsensitive); }))
                        rows.push_back(row);
                }
                return ScriptedReply::json(200, rows);
            }
            if (const QStringList wanted = request.idsNamed(); !wanted.isEmpty()) {
                Json rows = Json::array();
                for (const Json &row : pool) {
                    if (wanted.contains(QString::fromStdString(row["id"].get<std::string>()), Qt::CaseInsensitive))
                        rows.push_back(row);
                }
                if (request.header("Accept").contains("vnd.pgrst.object"))
                    return rows.empty() ? ScriptedReply::json(406, Json{{"code", "PGRST116"}, {"message", "0 rows"}})
                                        : ScriptedReply::json(200, rows[0]);
                return ScriptedReply::json(200, rows);
            }
            // A page read on after a note starts after it; its place counts from the list's top.
            const Json after = rowsAfterKey(Json(pool), request);
            const int offset = query.queryItemValue(u"offset"_s).toInt() + int(pool.size() - after.size());
            const int limit = query.queryItemValue(u"limit"_s).toInt();
            Json rows = Json::array();
            for (int at = offset; at < offset + limit && at < int(pool.size()); ++at)
                rows.push_back(pool.at(at));
            ScriptedReply reply = ScriptedReply::json(200, rows);
            reply.hold = holdPagesFrom >= 0 && offset >= holdPagesFrom;
            return reply;
        });
    }

    std::unique_ptr<ChatsViewState> makeState(QStringList arguments, QString initialEntryID = {})
    {
        auto model = std::make_unique<ChatsViewModel>(ChatsViewModel::Collaborators{
            service, &collaboration, &manualEdits, &notifications, &clock, &uuids,
            [this](QUuid id) -> QCoro::Task<> {
                if (failDelete)
                    throw std::runtime_error("The server is unreachable.");
                deletedIds.append(id);
                co_return;
            },
            nullptr, &noteSearch});
        auto state = std::make_unique<ChatsViewState>(std::move(model), notifications,
                                                      QStringList{u"tuvo-cortivane"_s} + arguments);
        state->setInitialEntryID(initialEntryID);
        return state;
    }

    void postOpen(const EntryOpenRequest &request)
    {
        notifications.post(MainWindowRequests::openEntry, nullptr,
                           MainWindowRequests::withPayload(QVariant::fromValue(request)));
    }

    static bool lists(const ChatsViewState &state, const QUuid &id)
    {
        for (const JournalEntry &entry : state.model()->entries()) {
            if (entry.id == id)
                return true;
        }
        return false;
    }

    QList<Json> pool;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store{clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, clock, uuids}};
    CollaborationService collaboration{service};
    // The palette's search over the same backend (its pass by meaning finds no proxy here and is skipped).
    EmbeddingService embeddings{service, clock, &uuids};
    EntrySearchService noteSearch{service, embeddings, &uuids};
    bool failDelete = false;
    QList<QUuid> deletedIds;
    // Pages from this offset on are kept back until the test releases them; -1 answers every page at once.
    int holdPagesFrom = -1;
};

TEST_F(ChatsViewStateTest, LaunchSwitchesPickTheSearchAndTheNoteToOpen)
{
    const QString older = upperText(chatsStateNoteId(55));
    const struct
    {
        const char *name;
        QStringList arguments;
        QString initialEntryID;
        QString search;
        int selected;
    } cases[] = {
        {"demo search last sets nothing", {u"--demo-search"_s}, {}, {}, 0},
        {"demo search value filters before the first pick", {u"--demo-search"_s, u"item 3 here"_s}, {}, u"item 3 here"_s, 3},
        {"open entry without a UUID", {u"--open-entry"_s, u"not-an-id"_s}, {}, {}, 0},
        {"open entry with no value", {u"--open-entry"_s}, {}, {}, 0},
        {"open entry older than the page", {u"--open-entry"_s, older}, {}, {}, 55},
        {"the host's note wins", {u"--open-entry"_s, older}, upperText(chatsStateNoteId(2)), {}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto state = makeState(c.arguments, c.initialEntryID);
        runTask(state->appearing());
        EXPECT_EQ(state->model()->searchText(), c.search);
        EXPECT_EQ(state->selectedEntryId(), chatsStateNoteId(c.selected));
        EXPECT_TRUE(state->showsSelectedEntry());
        // The older note is fetched only when it is the one asked for, and then placed by its time.
        const QList<JournalEntry> entries = state->model()->entries();
        const bool fetchedOlder = c.selected == 55;
        ASSERT_EQ(entries.size(), fetchedOlder ? 51 : 50);
        if (fetchedOlder)
            EXPECT_EQ(entries.last().id, chatsStateNoteId(55));
    }
}

TEST_F(ChatsViewStateTest, AnOpenRequestClearsSearchAndSourceAndIsHarmlessTwice)
{
    auto state = makeState({});
    runTask(state->appearing());
    state->model()->setSearchText(u"nothing matches this"_s);
    state->model()->setSelectedSource(EntrySourceType::voice);
    // Older pages may hold a match: the older-entries row stays until none are left.
    EXPECT_EQ(state->content(), u"list"_s);
    EXPECT_TRUE(state->showsOlderRow());
    runTask(state->model()->loadMore());
    ASSERT_FALSE(state->model()->hasMore());
    EXPECT_EQ(state->content(), u"empty"_s);
    EXPECT_EQ(state->emptyTitle(), u"No matches"_s);
    EXPECT_FALSE(state->emptyOffersNewEntry());
    EXPECT_FALSE(state->showsOlderRow());

    const EntryOpenRequest request{chatsStateNoteId(4), chatsStateTask};
    for (int time = 0; time < 2; ++time) {
        state->setSelectedEntryId(chatsStateNoteId(9));
        postOpen(request);
        ASSERT_TRUE(test::waitUntil([&] { return state->selectedEntryId() == chatsStateNoteId(4); }, 30000));
        EXPECT_EQ(state->highlightedTaskId(), chatsStateTask);
        EXPECT_TRUE(state->model()->searchText().isEmpty());
        EXPECT_EQ(state->model()->selectedSource(), std::nullopt);
        EXPECT_TRUE(state->visibleIds().contains(upperText(chatsStateNoteId(4))));
    }
    EXPECT_EQ(state->model()->entries().size(), 60);
}

TEST_F(ChatsViewStateTest, ANoteAskedForBeforeTheListExistsIsTheOneItOpens)
{
    // As the window has it: the requests are kept from its start, and Notes was never shown.
    PendingEntryOpen::of(notifications);
    const struct
    {
        const char *name;
        std::function<void()> ask;
    } callers[] = {
        {"Ask's source row",
         [this] {
             AskDodorViewState ask;
             ask.setNotificationCenter(&notifications);
             ask.openSource(upperText(chatsStateNoteId(7)));
         }},
        {"a note link (the timed request)",
         [this] {
             QCoro::Task<> posting = postOpenEntryRequest(notifications, clock, chatsStateNoteId(7));
             clock.advance(std::chrono::seconds(1));
             runTask(std::move(posting));
         }},
    };
    for (const auto &caller : callers) {
        SCOPED_TRACE(caller.name);
        caller.ask();
        auto state = makeState({});
        runTask(state->appearing());
        ASSERT_TRUE(test::waitUntil([&] { return state->selectedEntryId() == chatsStateNoteId(7); }, 30000))
            << "not the first row";
        // Taken once: a list made later opens on its first row again.
        auto later = makeState({});
        runTask(later->appearing());
        EXPECT_EQ(later->selectedEntryId(), chatsStateNoteId(0));
    }
}

TEST_F(ChatsViewStateTest, AFailedFirstLoadShowsItsErrorAndNoEmptyState)
{
    // Another list reads first, so the script below replaces the pool's.
    runTask(makeState({})->model()->refresh());
    backend.on("GET", chatsStateEntriesPath, ScriptedReply::json(503, Json{{"message", "unreachable"}}));
    auto state = makeState({});
    runTask(state->appearing());
    EXPECT_FALSE(state->model()->errorMessageText().isEmpty());
    EXPECT_EQ(state->content(), u"none"_s) << "not \"No notes yet\" under the error line";
    pool.clear();
    backend.on("GET", chatsStateEntriesPath, ScriptedReply::json(200, Json::array()));
    runTask(state->model()->refresh());
    EXPECT_EQ(state->content(), u"empty"_s);
    EXPECT_EQ(state->emptyTitle(), u"No notes yet"_s);
}

TEST_F(ChatsViewStateTest, DeleteAsksOnlyForALoadedSelectionAndReportsAFailure)
{
    auto state = makeState({});
    EntryDeleteConfirmation *confirmation = state->model()->deleteConfirmation();
    state->requestDeleteSelected();
    EXPECT_FALSE(confirmation->isOpen());

    runTask(state->appearing());
    ASSERT_EQ(state->selectedEntryId(), chatsStateNoteId(0));

    failDelete = true;
    state->requestDeleteSelected();
    ASSERT_TRUE(confirmation->isOpen());
    confirmation->confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !state->model()->errorMessageText().isEmpty(); }, 30000));
    EXPECT_TRUE(state->model()->errorMessageText().startsWith(u"Couldn't delete entry: "_s));
    EXPECT_TRUE(lists(*state, chatsStateNoteId(0)));
    EXPECT_EQ(state->selectedEntryId(), chatsStateNoteId(0));

    failDelete = false;
    state->requestDeleteSelected();
    confirmation->confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !lists(*state, chatsStateNoteId(0)); }, 30000));
    EXPECT_EQ(deletedIds, QList<QUuid>{chatsStateNoteId(0)});
    EXPECT_EQ(state->selectedEntryId(), std::nullopt);
    EXPECT_FALSE(state->showsSelectedEntry());
}

TEST_F(ChatsViewStateTest, ListPaneShowsSpinnerThenEmptyStateThenTheList)
{
    pool.clear();
    auto state = makeState({});
    EXPECT_EQ(state->content(), u"none"_s) << "nothing is said about the notes before a load";
    QCoro::Task<> appearing = state->appearing();
    EXPECT_EQ(state->content(), u"spinner"_s);
    runTask(std::move(appearing));
    EXPECT_EQ(state->content(), u"empty"_s);
    EXPECT_EQ(state->emptyTitle(), u"No notes yet"_s);
    EXPECT_TRUE(state->emptyOffersNewEntry());
    EXPECT_EQ(state->selectedEntryId(), std::nullopt);

    for (int n = 0; n < 60; ++n)
        pool.append(chatsStateRow(n));
    runTask(state->model()->refresh());
    EXPECT_EQ(state->content(), u"list"_s);
    EXPECT_TRUE(state->showsOlderRow());
    EXPECT_EQ(state->availableSources(), (QStringList{u"voice"_s, u"text"_s}));
}

// The list's rows read its ids by index; each read finds the ids made once for this list, not a list made
// afresh (which made a long list's first showing quadratic), and a change of the list makes them again.
TEST_F(ChatsViewStateTest, TheIdsAreMadeOncePerChangeOfTheListAndTheSelectionKnowsItsRow)
{
    auto state = makeState({});
    runTask(state->appearing());
    const QStringList first = state->visibleIds();
    ASSERT_EQ(first.size(), 50);
    EXPECT_TRUE(state->visibleIds().isSharedWith(first)) << "a second read makes no new list";
    EXPECT_EQ(state->selectedRow(), first.indexOf(state->selectedEntryIdText()));

    QSignalSpy rowChanged(state.get(), &ChatsViewState::selectedRowChanged);
    state->setSelectedEntryIdText(lowerText(chatsStateNoteId(7)));
    EXPECT_EQ(state->selectedRow(), 7);
    EXPECT_GE(rowChanged.size(), 1);

    state->setSourceSelection(u"voice"_s);
    const QStringList voice = state->visibleIds();
    EXPECT_FALSE(voice.isSharedWith(first));
    EXPECT_EQ(voice.size(), 25);
    EXPECT_EQ(state->selectedRow(), 3) << "the seventh note is the fourth voice note";
    state->setSourceSelection(u"text"_s);
    EXPECT_EQ(state->selectedRow(), -1);
}

// ---- the page drawn offscreen ------------------------------------------------------------------------

QQuickItem *chatsItemNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = chatsItemNamed(child, name))
            return found;
    }
    return nullptr;
}

bool chatsItemShown(QQuickItem *root, const QString &name)
{
    QQuickItem *item = chatsItemNamed(root, name);
    return item && item->isVisible() && item->width() > 0;
}

class ChatsViewRenderTest : public ChatsViewStateTest
{
protected:
    QQuickWindow *show(ChatsViewState &state)
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.engine().rootContext()->setContextProperty(u"hostChats"_s, &state);
        QFile file(folder.filePath(u"Host.qml"_s));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write("import TuvoCortivane\nimport TuvoCortivane.Notes\nimport QtQuick\nimport QtQuick.Controls\n"
                   "ApplicationWindow { visible: true; width: 1100; height: 700\n"
                   "  ChatsView { anchors.fill: parent; viewState: hostChats } }\n");
        file.close();
        QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    QQuickItem *root() const { return harness.window()->contentItem(); }

    // Shows the page over `state` until its first page of notes is listed; the list, or nullptr.
    QQuickItem *showList(ChatsViewState &state)
    {
        if (!show(state))
            return nullptr;
        if (!test::waitUntil([&] { return chatsItemShown(root(), u"chatsList"_s) && !state.model()->isLoading(); }, 30000))
            return nullptr;
        return chatsItemNamed(root(), u"chatsList"_s);
    }

    // Outlives the window, which binds to it.
    std::unique_ptr<ChatsViewState> shown;
    QTemporaryDir folder;
    QmlHarness harness;
};

TEST_F(ChatsViewRenderTest, DrawsEachStateOfTheListPane)
{
    pool.clear();
    shown = makeState({});
    ChatsViewState *state = shown.get();
    ASSERT_NE(show(*state), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return state->content() == u"empty"_s && !state->model()->isLoading(); }, 30000));
    EXPECT_TRUE(chatsItemShown(root(), u"chatsEmptyNewEntry"_s));
    EXPECT_FALSE(chatsItemShown(root(), u"chatsSharedToggle"_s));
    EXPECT_FALSE(harness.saveGrab(u"notes-empty"_s).isEmpty());

    for (int n = 0; n < 60; ++n)
        pool.append(chatsStateRow(n));
    pool[1]["user_id"] = "77777777-0000-4000-8000-000000000077";
    runTask(state->appearing());
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsList"_s); }, 30000));
    EXPECT_TRUE(chatsItemShown(root(), u"chatsSharedToggle"_s));
    EXPECT_FALSE(harness.saveGrab(u"notes-list"_s).isEmpty());

    state->model()->setSearchText(u"nothing like this"_s);
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsEmptyState"_s); }, 30000));
    EXPECT_TRUE(chatsItemShown(root(), u"chatsClearSearch"_s));
    EXPECT_FALSE(chatsItemShown(root(), u"chatsEmptyNewEntry"_s));
    EXPECT_FALSE(harness.saveGrab(u"notes-no-matches"_s).isEmpty());

    state->clearSearch();
    failDelete = true;
    state->requestDeleteSelected();
    state->model()->deleteConfirmation()->confirm();
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsErrorLine"_s); }, 30000));
    EXPECT_TRUE(lists(*state, chatsStateNoteId(0)));
    EXPECT_FALSE(harness.saveGrab(u"notes-delete-failed"_s).isEmpty());
}

TEST_F(ChatsViewRenderTest, AnUnreachableBackendShowsTheErrorLineAlone)
{
    // Another list reads first, so the script below replaces the pool's.
    runTask(makeState({})->model()->refresh());
    backend.on("GET", chatsStateEntriesPath, ScriptedReply::nginxUnavailable());
    shown = makeState({});
    ChatsViewState *state = shown.get();
    ASSERT_NE(show(*state), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsErrorLine"_s); }, 30000));
    EXPECT_FALSE(chatsItemShown(root(), u"chatsEmptyState"_s)) << "no \"No notes yet\" under the error line";
    EXPECT_FALSE(chatsItemShown(root(), u"chatsSpinner"_s));
    EXPECT_FALSE(harness.saveGrab(u"notes-unreachable"_s).isEmpty());
}

TEST_F(ChatsViewRenderTest, AFailedRefreshKeepsTheListUnderASentenceWithRetry)
{
    shown = makeState({});
    ChatsViewState *state = shown.get();
    ASSERT_NE(show(*state), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsList"_s) && !state->model()->isLoading(); }, 30000));

    const QStringList listed = state->visibleIds();
    backend.on("GET", chatsStateEntriesPath,
               ScriptedReply::json(500, Json{{"code", "XX000"}, {"message", "internal server error"}}));
    runTask(state->model()->refresh());
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsErrorLineRetry"_s); }, 30000));
    EXPECT_TRUE(chatsItemShown(root(), u"chatsList"_s)) << "the notes stay on screen";
    EXPECT_EQ(state->visibleIds(), listed);
    EXPECT_EQ(chatsItemNamed(root(), u"chatsErrorLineText"_s)->property("text").toString(),
              u"Couldn't refresh your notes. The server had a problem. Try again in a moment."_s);
    EXPECT_FALSE(harness.saveGrab(u"notes-refresh-failed"_s).isEmpty());

    backend.on("GET", chatsStateEntriesPath, ScriptedReply::json(200, Json::array({chatsStateRow(0)})));
    QMetaObject::invokeMethod(chatsItemNamed(root(), u"chatsErrorLineRetry"_s), "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return state->visibleIds().size() == 1 && !state->model()->isLoading(); }, 30000));
    ASSERT_TRUE(test::waitUntil([&] { return !chatsItemShown(root(), u"chatsErrorLine"_s); }, 30000));
}

TEST_F(ChatsViewRenderTest, DrawsTheFirstLoadAnOpenedNoteAndTheOlderEntriesRow)
{
    holdPagesFrom = 0;
    shown = makeState({u"--open-entry"_s, upperText(chatsStateNoteId(3))});
    ChatsViewState *state = shown.get();
    ASSERT_NE(show(*state), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() > 0; }, 30000));
    EXPECT_TRUE(chatsItemShown(root(), u"chatsSearchBar"_s));
    ASSERT_TRUE(test::waitUntil([&] { return harness.showsInk(chatsItemNamed(root(), u"chatsSpinner"_s)); }, 30000));
    EXPECT_FALSE(harness.saveGrab(u"notes-first-load"_s).isEmpty());

    // The launch's note is selected and its page shown beside the list.
    holdPagesFrom = 50;
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return state->selectedEntryId() == chatsStateNoteId(3); }, 30000));
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsList"_s); }, 30000));
    EXPECT_FALSE(chatsItemShown(root(), u"chatsSpinner"_s));
    EXPECT_TRUE(state->showsSelectedEntry());
    // The page's tab fades in.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            QQuickItem *tab = chatsItemNamed(root(), u"tabContent"_s);
            return tab && tab->opacity() >= 1.0;
        },
        30000));
    EXPECT_FALSE(harness.saveGrab(u"notes-open-entry"_s).isEmpty());
    // The next page waits until the user scrolls to the end.
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.heldReplyCount(), 0);

    // At the end of the first page the row asks for the next one and stays while it loads.
    QQuickItem *list = chatsItemNamed(root(), u"chatsList"_s);
    ASSERT_NE(list, nullptr);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() > 0; }, 30000));
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsOlderRow"_s); }, 30000));
    EXPECT_FALSE(harness.saveGrab(u"notes-older-entries"_s).isEmpty());
    holdPagesFrom = -1;
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return state->model()->entries().size() == 60; }, 30000));
}

// The rows of the list in view (a row given back to the list for later stays made, out of view).
QList<QQuickItem *> rowsInView(QQuickItem *list)
{
    QList<QQuickItem *> rows;
    const double top = list->property("contentY").toDouble();
    for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (child->property("rowState").isValid() && child->isVisible() && child->y() + child->height() > top
            && child->y() < top + list->height())
            rows.append(child);
    }
    return rows;
}

// Rows that leave the view are given to the notes coming in: scrolling the list through makes no new
// rows, each shows its own note, and a row given to another note has closed the menu it had open.
TEST_F(ChatsViewRenderTest, ScrolledOutRowsAreReusedForTheNotesComingInWithNothingLeftOpen)
{
    shown = makeState({});
    ChatsViewState *state = shown.get();
    ASSERT_NE(show(*state), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsList"_s) && !state->model()->isLoading(); }, 30000));
    QQuickItem *list = chatsItemNamed(root(), u"chatsList"_s);
    ASSERT_NE(list, nullptr);
    const QList<QQuickItem *> first = rowsInView(list);
    ASSERT_GE(first.size(), 5);
    QList<QPointer<QQuickItem>> made;
    for (QQuickItem *row : first)
        made.append(row);

    // The selected note's row stays made as the list's current one; another's is given away.
    QQuickItem *top = first.at(first.first() == list->property("currentItem").value<QQuickItem *>() ? 1 : 0);
    EXPECT_EQ(top->property("actionsMenu").value<QObject *>(), nullptr) << "no menu before it is asked for";
    QMetaObject::invokeMethod(top, "openActions", Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QPointF(0, 0)));
    QObject *menu = top->property("actionsMenu").value<QObject *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }, 5000));

    const auto showsItsOwnNote = [](QQuickItem *row) {
        auto *rowState = row->property("rowState").value<QObject *>();
        const int n = rowState->property("entryId").toString().left(8).toInt(nullptr, 16);
        return chatsItemNamed(row, u"entryRowTitle"_s)->property("text").toString() == u"Note %1"_s.arg(n);
    };
    for (double y = 0; y < list->property("contentHeight").toDouble() - list->height(); y += list->height() / 2) {
        list->setProperty("contentY", y);
        QMetaObject::invokeMethod(list, "forceLayout");
        for (QQuickItem *row : rowsInView(list)) {
            EXPECT_TRUE(showsItsOwnNote(row)) << row->property("rowState").value<QObject *>()->property("entryId").toString().toStdString();
            if (!std::any_of(made.cbegin(), made.cend(), [&](const QPointer<QQuickItem> &seen) { return seen == row; }))
                made.append(row);
        }
    }
    EXPECT_FALSE(menu->property("visible").toBool()) << "the row went with its menu open";
    EXPECT_TRUE(std::all_of(made.cbegin(), made.cend(), [](const QPointer<QQuickItem> &row) { return !row.isNull(); }))
        << "a row that left the view was destroyed, not kept for reuse";
    EXPECT_LT(made.size(), 3 * first.size()) << "rows are reused, not made for every note";
}

// The note numbers of the list's rows in view, top to bottom (rows kept aside for reuse are not the list's).
QList<int> notesDrawn(QQuickItem *list)
{
    QMetaObject::invokeMethod(list, "forceLayout");
    const double top = list->property("contentY").toDouble();
    const double bottom = top + list->height();
    QList<int> notes;
    for (int at = 0; at < list->property("count").toInt(); ++at) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, at));
        if (!row || row->y() + row->height() <= top || row->y() >= bottom)
            continue;
        const QString id = row->property("rowState").value<QObject *>()->property("entryId").toString();
        notes.append(id.left(8).toInt(nullptr, 16));
    }
    return notes;
}

// Clicking a chip or typing in the search draws the rows of the new choice at once, never the previous one's.
TEST_F(ChatsViewRenderTest, TheRowsDrawnFollowEachChipAndEachKeystrokeAtOnce)
{
    shown = makeState({});
    ChatsViewState *state = shown.get();
    QQuickItem *list = showList(*state);
    ASSERT_NE(list, nullptr);
    QQuickWindow *window = harness.window();
    ASSERT_EQ(notesDrawn(list).value(0, -1), 0);
    // The chips are placed by the row's layout at the next frame.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            QQuickItem *all = chatsItemNamed(root(), u"filterChip_all"_s);
            QQuickItem *voice = chatsItemNamed(root(), u"filterChip_voice"_s);
            QQuickItem *text = chatsItemNamed(root(), u"filterChip_text"_s);
            return all && voice && text && all->width() > 0 && voice->x() >= all->x() + all->width()
                   && text->x() >= voice->x() + voice->width();
        },
        30000));

    const auto click = [&](const QString &name) {
        QQuickItem *item = chatsItemNamed(root(), name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        if (item)
            QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    struct Choice
    {
        QString chip;
        std::function<bool(int)> matches;
    };
    const QList<Choice> choices{{u"filterChip_voice"_s, [](int n) { return n % 2 == 1; }},
                                {u"filterChip_text"_s, [](int n) { return n % 2 == 0; }},
                                {u"filterChip_all"_s, [](int) { return true; }},
                                {u"filterChip_voice"_s, [](int n) { return n % 2 == 1; }},
                                {u"filterChip_all"_s, [](int) { return true; }}};
    for (const Choice &choice : choices) {
        click(choice.chip);
        // The chip clicked is the one chosen: a chip made again under the click would pass it to another.
        const QString chosen = choice.chip.mid(QStringLiteral("filterChip_").size());
        EXPECT_EQ(state->sourceSelection(), chosen == u"all"_s ? QString() : chosen) << choice.chip.toStdString();
        const QList<int> drawn = notesDrawn(list);
        EXPECT_EQ(list->property("count").toInt(), state->visibleIds().size()) << choice.chip.toStdString();
        ASSERT_FALSE(drawn.isEmpty()) << choice.chip.toStdString();
        EXPECT_TRUE(std::all_of(drawn.cbegin(), drawn.cend(), choice.matches)) << choice.chip.toStdString();
        EXPECT_EQ(drawn.first(), choice.matches(0) ? 0 : 1) << choice.chip.toStdString();
    }

    click(u"chatsSearchField"_s);
    for (const char key : std::string("item 7 "))
        QTest::keyClick(window, key);
    EXPECT_EQ(notesDrawn(list), QList<int>{7});
    QTest::keyClick(window, Qt::Key_Backspace);
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_EQ(notesDrawn(list).mid(0, 2), (QList<int>{0, 1})) << "\"item \" matches every note";
    click(u"chatsClearSearch"_s);
    EXPECT_EQ(notesDrawn(list).value(0, -1), 0);
    EXPECT_EQ(list->property("count").toInt(), state->visibleIds().size());
}

// A search covers the notes not loaded yet: the backend is asked, and "No matches" is never said while
// pages remain unread.
TEST_F(ChatsViewRenderTest, ASearchFindsANoteNotAmongTheLoadedPages)
{
    pool[57]["title"] = "Quarterly budget";
    holdPagesFrom = 50;
    shown = makeState({});
    ChatsViewState *state = shown.get();
    QQuickWindow *window = show(*state);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsList"_s) && !state->model()->isLoading(); }, 30000));
    ASSERT_EQ(state->model()->entries().size(), 50);
    QQuickItem *list = chatsItemNamed(root(), u"chatsList"_s);

    QQuickItem *field = chatsItemNamed(root(), u"chatsSearchField"_s);
    QTest::mouseClick(window, Qt::LeftButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
    for (const char key : std::string("budget"))
        QTest::keyClick(window, key);
    EXPECT_FALSE(chatsItemShown(root(), u"chatsEmptyState"_s)) << "no \"No matches\" while pages are unread";
    EXPECT_TRUE(chatsItemShown(root(), u"chatsOlderRow"_s));
    clock.advance(ChatsViewModel::searchDelay);
    ASSERT_TRUE(test::waitUntil([&] { return state->visibleIds() == QStringList{upperText(chatsStateNoteId(57))}; }, 30000));
    EXPECT_EQ(state->model()->entries().size(), 50) << "found by the backend, not by the next page";
    EXPECT_EQ(notesDrawn(list), QList<int>{57});
    EXPECT_FALSE(chatsItemShown(root(), u"chatsEmptyState"_s));
    // The found note's row shows it and opens it.
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(chatsItemNamed(row, u"entryRowTitle"_s)->property("text").toString(), u"Quarterly budget"_s);
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    EXPECT_EQ(state->selectedEntryId(), chatsStateNoteId(57));
    EXPECT_TRUE(state->showsSelectedEntry());

    // Clearing the search leaves the loaded pages as they were.
    QMetaObject::invokeMethod(chatsItemNamed(root(), u"chatsClearSearch"_s), "clicked");
    EXPECT_EQ(state->visibleIds().size(), 50);
    holdPagesFrom = -1;
    backend.releaseHeldReplies();
}

// The list's end reached by any means loads the next page, and the next while the end stays in view: the
// last row brought to the bottom edge (as the keys do), the scroll bar dragged to the bottom under a filter
// that the older pages add nothing to.
TEST_F(ChatsViewRenderTest, ReachingTheEndOfTheListByAnyMeansLoadsTheRest)
{
    for (int n = 60; n < 210; ++n) {
        pool.append(chatsStateRow(n));
        pool.back()["source_type"] = "text";
    }
    // Rows of two heights, as notes with and without a long preview are: the list's length is an estimate.
    for (int n = 0; n < 210; n += 3)
        pool[n]["raw_content"] = "A longer text of item " + std::to_string(n) + std::string(200, 'x');
    shown = makeState({});
    ChatsViewState *state = shown.get();
    ASSERT_NE(show(*state), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return chatsItemShown(root(), u"chatsList"_s) && !state->model()->isLoading(); }, 30000));
    QQuickItem *list = chatsItemNamed(root(), u"chatsList"_s);
    QQuickItem *bar = chatsItemNamed(list, u"chatsScrollBar"_s);
    ASSERT_NE(bar, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(state->model()->entries().size(), 50) << "nothing more before the end is reached";

    // The scroll bar's handle dragged to the bottom with the mouse.
    QQuickWindow *window = harness.window();
    const QPointF handle = bar->mapToScene(QPointF(bar->width() / 2, bar->property("position").toDouble() * bar->height() + 5));
    const QPointF bottom = bar->mapToScene(QPointF(bar->width() / 2, bar->height() + 40));
    QTest::mousePress(window, Qt::LeftButton, {}, handle.toPoint());
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, (handle + (bottom - handle) * step / 10.0).toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, {}, bottom.toPoint());
    // At the end the list reads on (how far is the next test's).
    ASSERT_TRUE(test::waitUntil([&] { return state->model()->entries().size() >= 100; }, 30000));
    ASSERT_TRUE(test::waitUntil([&] { return !state->model()->isLoadingMore(); }, 30000));

    // Voice notes are all on the first page: every later page adds no row, and the end stays in view.
    state->setSourceSelection(u"voice"_s);
    QMetaObject::invokeMethod(list, "forceLayout");
    bar->setProperty("position", 1.0 - bar->property("size").toDouble());
    ASSERT_TRUE(test::waitUntil([&] { return !state->model()->hasMore(); }, 30000));
    EXPECT_EQ(state->model()->entries().size(), 210);
    EXPECT_EQ(state->visibleIds().size(), 30);
}

// The list keys move the selection, and so the open note, after a click on a row and after Tab from the
// search field; End reads on at the end of the loaded pages.
TEST_F(ChatsViewRenderTest, TheListKeysMoveTheSelectionAfterAClickOrTabAndReadOnAtTheEnd)
{
    shown = makeState({});
    ChatsViewState *state = shown.get();
    QQuickItem *list = showList(*state);
    ASSERT_NE(list, nullptr);
    QQuickWindow *window = harness.window();
    QCoreApplication::processEvents();
    ASSERT_EQ(state->model()->entries().size(), 50);
    // The next page waits until the test lets it in.
    holdPagesFrom = 50;

    const QList<QQuickItem *> shownRows = rowsInView(list);
    ASSERT_GE(shownRows.size(), 3);
    const QPointF second = shownRows.at(1)->mapToScene(QPointF(40, shownRows.at(1)->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, second.toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return state->selectedRow() == 1; }, 30000));

    const int page = std::max(1, int(list->height() / shownRows.at(1)->height()));
    struct Step
    {
        Qt::Key key;
        std::function<bool(int)> lands;
    };
    const std::vector<Step> steps = {
        {Qt::Key_Down, [](int row) { return row == 2; }},
        {Qt::Key_Up, [](int row) { return row == 1; }},
        {Qt::Key_PageDown, [page](int row) { return row == 1 + page; }},
        {Qt::Key_PageUp, [](int row) { return row == 1; }},
        {Qt::Key_End, [](int row) { return row == 49; }},
        {Qt::Key_Home, [](int row) { return row == 0; }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(window, step.key);
        EXPECT_TRUE(step.lands(state->selectedRow())) << "at row " << state->selectedRow();
        EXPECT_EQ(state->selectedEntryId(), QUuid::fromString(state->visibleIds().value(state->selectedRow())));
        // Laid out and drawn as a shown frame would: the row reached shows whole.
        QCoreApplication::processEvents();
        window->grabWindow();
        QCoreApplication::processEvents();
        EXPECT_EQ(test::viewHidingTheCurrentRow(window, list), QString());
    }
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(window, Qt::Key_PageDown);
    test::expectAScrollByHandStays(window, list);
    // End again, at the last loaded note: the next page is read, and once it comes in the view stays on the note
    // the keys reached and End goes on to the last note.
    QTest::keyClick(window, Qt::Key_End);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() > 0; }, 30000));
    holdPagesFrom = -1;
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return state->model()->entries().size() == 60; }, 30000));
    QCoreApplication::processEvents();
    window->grabWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(state->selectedRow(), 49);
    EXPECT_EQ(test::viewHidingTheCurrentRow(window, list), QString());
    QTest::keyClick(window, Qt::Key_End);
    EXPECT_EQ(state->selectedRow(), 59);

    // From the search field, Tab reaches the list and the keys work there too.
    QQuickItem *field = chatsItemNamed(root(), u"chatsSearchField"_s);
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus(Qt::MouseFocusReason);
    for (int press = 0; press < 12 && !list->hasActiveFocus(); ++press)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(list->hasActiveFocus()) << "Tab from the search field reaches the list";
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(state->selectedRow(), 58);
}

// The scroll bar's handle dragged to the bottom by the pointer, a note near the top selected: each page that
// arrives leaves the list at its end (never back at the selected note), and being at the end reads on until
// the end is the last note.
TEST_F(ChatsViewRenderTest, ADraggedEndStaysTheEndWhilePagesArriveAndReadsOnToTheLastNote)
{
    for (int n = 60; n < 210; ++n)
        pool.append(chatsStateRow(n));
    shown = makeState({});
    ChatsViewState *state = shown.get();
    QQuickItem *list = showList(*state);
    ASSERT_NE(list, nullptr);
    QQuickWindow *window = harness.window();
    QQuickItem *bar = chatsItemNamed(list, u"chatsScrollBar"_s);
    ASSERT_NE(bar, nullptr);
    QCoreApplication::processEvents();
    const QList<QQuickItem *> shownRows = rowsInView(list);
    ASSERT_GE(shownRows.size(), 3);
    QTest::mouseClick(window, Qt::LeftButton, {}, shownRows.at(2)->mapToScene(QPointF(40, 20)).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return state->selectedRow() == 2; }, 30000));

    const QPointF handle = bar->mapToScene(QPointF(bar->width() / 2, bar->property("position").toDouble() * bar->height() + 5));
    const QPointF bottom = bar->mapToScene(QPointF(bar->width() / 2, bar->height() + 40));
    QTest::mousePress(window, Qt::LeftButton, {}, handle.toPoint());
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, (handle + (bottom - handle) * step / 10.0).toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, {}, bottom.toPoint());
    const double released = list->property("contentY").toDouble();
    ASSERT_GT(released, list->height()) << "the drag took the list down";

    // While the pages come, the view never goes back up towards the selected note.
    double lowest = released;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            lowest = std::min(lowest, list->property("contentY").toDouble());
            return !state->model()->hasMore() && !state->model()->isLoadingMore();
        },
        30000))
        << "read " << state->model()->entries().size() << " of 210";
    EXPECT_GE(lowest, released - 1) << "the list stayed where the user put it";
    EXPECT_EQ(state->model()->entries().size(), 210);
    EXPECT_EQ(state->selectedRow(), 2) << "the selection stays";
    QMetaObject::invokeMethod(list, "forceLayout");
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->property("atYEnd").toBool()) << "the list stands at its end";
    const QList<QQuickItem *> atEnd = rowsInView(list);
    ASSERT_FALSE(atEnd.isEmpty());
    bool lastShown = false;
    for (QQuickItem *row : atEnd)
        lastShown = lastShown || row->property("entryId").toString() == state->visibleIds().constLast();
    EXPECT_TRUE(lastShown) << "the last note is in view";
}

} // namespace
} // namespace quorvel::test
