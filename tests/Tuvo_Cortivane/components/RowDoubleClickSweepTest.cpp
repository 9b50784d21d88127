// A double click on the first row's delete, remove, revoke, tick or dismiss of every list of rows a page shows
// changes one record: the row leaves (or changes) at the first click, and the second click, meant for the same
// row, never reaches the record that came to stand under the pointer. The lists are found in the loaded pages'
// item trees; each page runs over its real state objects and services on the stores' test doubles. Once the
// double-click interval has passed, a click there acts on the row standing there then.
#include "../actions/TaskViewsFixture.h"
#include "../notes/NoteTabsFixture.h"
#include "../projects/ProjectTaskTabsFixture.h"
#include "RowDoubleClicks.h"
#include "SignedInGatewayFixture.h"

#include "EventWait.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "TaskRunner.h"

#include "RowPressGuard.h"
#include "account/ProfileGateway.h"
#include "desktopapps/DesktopAppLookup.h"
#include "dictation/DictationHistoryView.h"
#include "dictation/DictationHistoryViewModel.h"
#include "dictation/DictationService.h"
#include "dictation/DictionaryViewModel.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "shortcuts/InMemoryShortcutRegistry.h"
#include "notes/page/MacMeetingModel.h"
#include "settings/team/TeamSettingsPageState.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "teams/InMemoryTeamDataStore.h"
#include "teams/TeamService.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtQml/QQmlContext>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Each list of `window` whose rows act at once: the first such row double clicked 150 ms apart changes one
// record; a click there once the interval has passed changes one more. `lists` is how many such lists there are.
void expectEachListActsOncePerDoubleClick(QQuickWindow &window, const Records &records, ManualClock &clock, int lists)
{
    // The platform's own double-click time: once it has passed, a further click has to count
    // again, so the manual clock is moved by it below.
    const std::chrono::milliseconds interval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    int acting = 0;
    // The lists are gathered once, before the first click, so a list that drops below two rows on
    // the way is still visited.
    for (const RowList &list : rowListsIn(window)) {
        // Null when no row offers an act by its words; such a list is passed over and left out of
        // the count.
        QQuickItem *action = list.firstRowAction(window);
        if (!action)
            continue;
        ++acting;
        // The name is taken before the click, since the click may delete the row and the control
        // with it, and the messages are built afterwards.
        const QString control = action->objectName().isEmpty() ? QString::fromLatin1(action->metaObject()->className())
                                                               : action->objectName();
        const QMap<QString, QString> before = records();
        doubleClick(window, *action, clock, 150ms);
        const QMap<QString, QString> after = records();
        // Exactly one: a second click that deleted the next row too would give 2, and one that
        // ticked the same row back to open would give 0.
        EXPECT_EQ(changedBetween(before, after), 1) << list.where.toStdString() << ", " << control.toStdString();

        // doubleClick moved the clock by only 150 ms, so a whole interval is added here, counted
        // from the second click.
        clock.advance(interval);
        // Looked up afresh, as the earlier control may be gone with its row. A list left without
        // an acting row skips this part.
        if (QQuickItem *next = list.firstRowAction(window)) {
            const QPoint at = next->mapToScene(QPointF(next->width() / 2, next->height() / 2)).toPoint();
            QTest::mouseMove(&window, at);
            settleWithFrame(window);
            QTest::mouseClick(&window, Qt::LeftButton, {}, at);
            settleWithFrame(window);
            // Compared with `after`, not `before`, so the double click's own change is not counted
            // again.
            EXPECT_EQ(changedBetween(after, records()), 1)
                << list.where.toStdString() << ": a click after the interval acts on the row there";
            // Runs the interval out once more, so that this click and the first one on the next
            // list are not taken as a pair.
            clock.advance(interval);
        }
    }
    // Without this count, a page that failed to show its lists would pass with nothing clicked.
    EXPECT_EQ(acting, lists) << "lists whose rows act at once";
}

// A task as comparable text: ticking "Uno" turns "Uno open" into "Uno done" under the same id,
// while a deleted task loses its key, so either act counts as one change.
QString taskState(const JournalTask &task)
{
    return task.title + (task.isCompleted ? u" done"_s : u" open"_s);
}

// A typed note's to-dos.
class ToDosDoubleClick : public ChatDetailPageTest
{
protected:
    // Declared ahead of the harness and so destroyed after it; both go before the members of the
    // base fixture, which the loaded QML may still refer to.
    QTemporaryDir folder;
    QmlHarness harness;
};

// Two changes are expected of the list, one from the double click and one from the later click.
// With four to-dos a second click that wrongly got through would still find a row to act on, and
// so would show up in the count.
TEST_F(ToDosDoubleClick, ADoubleClickOnTheFirstToDoChangesThatToDoOnly)
{
    // In place before the page loads and for the whole test, on the same manual clock that
    // doubleClick advances, so the guard and the clicks agree on how far apart two presses are.
    RowPressGuard guard(*qGuiApp, clock);
    JournalEntry entry = fixtureNote();
    for (const QString &title : {u"Uno"_s, u"Dos"_s, u"Tres"_s, u"Cuatro"_s}) {
        JournalTask task;
        // Each to-do needs an id of its own, because the compared records are keyed by it.
        task.id = QUuid::createUuid();
        task.entryId = fixtureNoteId;
        task.title = title;
        entry.generatedTasks.append(task);
    }
    // Held here while the page is in use, because a context property keeps a plain pointer and
    // does not own the object.
    const std::shared_ptr<ChatDetailViewModel> model = open(entry);
    // Set before loading, so that `notePage` resolves when the document's bindings are first
    // evaluated.
    harness.engine().rootContext()->setContextProperty(u"notePage"_s, model.get());
    QQuickWindow *window = loadNoteViewHost(harness, folder, R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes
ApplicationWindow {
    width: 640
    height: 480
    visible: true
    ManualTasksSection { width: parent.width; page: notePage }
}
)");
    ASSERT_NE(window, nullptr);
    settleWithFrame(*window);
    // Read from the store rather than from the page, so a to-do that changed only on screen does
    // not count as changed.
    expectEachListActsOncePerDoubleClick(*window, [this] {
        QMap<QString, QString> held;
        for (const JournalTask &task : store.entries.value(fixtureNoteId).generatedTasks)
            held.insert(upperText(task.id), taskState(task));
        return held;
    }, clock, 1);
}

// The Actions page.
class ActionsDoubleClick : public TaskViewsTest
{
protected:
    QTemporaryDir folder;
    QmlHarness harness;
};

// A tick can be undone by a second tick, so the failure to catch here is twofold: the same task
// back to open (0 changes) or the next task completed as well (2 changes).
TEST_F(ActionsDoubleClick, ADoubleClickOnTheFirstTasksTickCompletesThatTaskOnly)
{
    RowPressGuard guard(*qGuiApp, clock);
    loadTasks({task(1, 0, 0), task(2, 0, 1024), task(3, 0, 2048), task(4, 0, 3072)});
    QQuickWindow *window = loadNoteViewHost(harness, folder, R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Actions
ApplicationWindow {
    width: 900
    height: 700
    visible: true
    ActionsView { anchors.fill: parent }
}
)");
    ASSERT_NE(window, nullptr);
    settleWithFrame(*window);
    // Whether a completed task stays in the list as "done" or leaves it, changedBetween counts it
    // once.
    expectEachListActsOncePerDoubleClick(*window, [this] {
        QMap<QString, QString> held;
        for (const JournalTask &task : taskData.tasks)
            held.insert(upperText(task.id), taskState(task));
        return held;
    }, clock, 1);
}

// A project's task list and its matrix.
class ProjectTasksDoubleClick : public ProjectTaskTabsTest
{
protected:
    // Tasks by id, read from the test double's data; both tests of this fixture compare these
    // records.
    QMap<QString, QString> records() const
    {
        QMap<QString, QString> held;
        for (const JournalTask &task : taskData.tasks)
            held.insert(upperText(task.id), taskState(task));
        return held;
    }
};

// The task list alone: one list is expected to act, and four open tasks are enough for the double
// click and the click after it.
TEST_F(ProjectTasksDoubleClick, ADoubleClickOnTheFirstTasksTickCompletesThatTaskOnly)
{
    RowPressGuard guard(*qGuiApp, clock);
    loadProjectTasks({task(1, 0, 16), task(2, 0, 32), task(3, 0, 48), task(4, 0, 64)});
    QQuickWindow *window = show(u"ProjectTasksView { anchors.fill: parent; tasksState: tabState }"_s, &tab);
    ASSERT_NE(window, nullptr);
    settleWithFrame(*window);
    expectEachListActsOncePerDoubleClick(*window, [this] { return records(); }, clock, 1);
}

TEST_F(ProjectTasksDoubleClick, ADoubleClickOnTheFirstCardsTickInEachCellCompletesThatCardOnly)
{
    RowPressGuard guard(*qGuiApp, clock);
    QList<JournalTask> tasks;
    // Tasks 1 to 4 are high and 5 to 8 low, with nothing else set apart, which makes two groups of
    // four. The list of cells and the card list inside a cell can both reach the same cards, each
    // acting on two, so one cell may need all four.
    for (int n = 1; n <= 8; ++n) {
        JournalTask made = task(n, 0);
        made.priority = n <= 4 ? TaskPriority::high : TaskPriority::low;
        tasks << made;
    }
    loadProjectTasks(tasks);
    QQuickWindow *window = show(u"ProjectMatrixView { anchors.fill: parent; matrixState: tabState }"_s, &matrix, {900, 820});
    ASSERT_NE(window, nullptr);
    settleWithFrame(*window);
    // The cells, and the cards of each cell that holds two or more.
    expectEachListActsOncePerDoubleClick(*window, [this] { return records(); }, clock, 3);
}

// Settings → Team, as its owner with two members and two pending invitations.
class TeamDoubleClick : public ::testing::Test
{
protected:
    // Fills the store before any page is loaded: the signed-in user owns the team and stands in
    // the roster beside three members, and three invitations are pending. Each list loses two rows
    // in the test, so one member and one invitation remain.
    TeamDoubleClick()
    {
        memory.userId = me;
        memory.email = u"ada@example.com"_s;
        memory.name = u"Ada Lovelace"_s;
        const Team crew{uuids.next(), me, u"Crew"_s};
        memory.team = crew;
        const auto member = [&crew](QUuid user, TeamRole role, QString name) {
            return TeamRosterRow{crew.id, crew.name, crew.ownerId, user, role,
                                 QDateTime(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC), std::move(name), std::nullopt};
        };
        memory.roster = {member(me, TeamRole::owner, u"Ada Lovelace"_s), member(uuids.next(), TeamRole::member, u"Bo Chen"_s),
                         member(uuids.next(), TeamRole::member, u"Cy Diaz"_s), member(uuids.next(), TeamRole::member, u"Di Eze"_s)};
        // The invitations run for 30 days on the manual clock, which the test moves only by
        // fractions of a second and double-click intervals, so none expires on the way.
        for (const QString &email : {u"eve@example.com"_s, u"fay@example.com"_s, u"gus@example.com"_s})
            memory.invites.append(TeamInvite{uuids.next(), email, clock.now(), clock.now().addDays(30)});
    }

    // Members and invitations share one map, so a click meant for one list that changed the other
    // would be counted too. Their ids come from the same source and do not collide.
    QMap<QString, QString> records() const
    {
        QMap<QString, QString> held;
        for (const TeamRosterRow &row : memory.roster)
            held.insert(upperText(row.userId), u"member "_s + row.displayName);
        for (const TeamInvite &invite : memory.invites)
            held.insert(upperText(invite.id), u"invited "_s + invite.email);
        return held;
    }

    // The order of these members matters: each object is built from references to those above it,
    // and destruction runs the other way, so the harness with its loaded QML goes before the page
    // state, and that before the service and the store.
    const QUuid me{u"2B5A1C9E-0000-4000-8000-0000000000CD"_s};
    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryTeamDataStore memory{uuids};
    TeamService service{memory, uuids};
    TeamSettingsPageState page{service};
    QTemporaryDir folder;
    QmlHarness harness;
};

TEST_F(TeamDoubleClick, ADoubleClickOnAMembersRemoveOrAnInvitesRevokeTakesThatOneOnly)
{
    RowPressGuard guard(*qGuiApp, clock);
    harness.engine().rootContext()->setContextProperty(u"teamPage"_s, &page);
    QQuickWindow *window = loadNoteViewHost(harness, folder, R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Settings
ApplicationWindow {
    width: 700
    height: 900
    visible: true
    TeamSettingsPage { anchors.fill: parent; pageState: teamPage }
}
)");
    ASSERT_NE(window, nullptr);
    // The page's data arrives asynchronously. Looking for lists before the owner's view and all
    // three invitations are there could miss one of the two lists expected below.
    ASSERT_TRUE(waitUntil([&] { return page.stateKind() == u"owner"_s && page.invites().size() == 3; }, 5000));
    settleWithFrame(*window);
    expectEachListActsOncePerDoubleClick(*window, [this] { return records(); }, clock, 2);
}

// A meeting note's proposals.
class ProposalsDoubleClick : public NoteTabsTest
{
};

TEST_F(ProposalsDoubleClick, ADoubleClickOnTheFirstProposalsDismissDismissesThatOneOnly)
{
    RowPressGuard guard(*qGuiApp, clock);
    // Shared between the model's callbacks and the final comparison, so a decision made through
    // the page is visible to the test.
    auto proposals = std::make_shared<QList<ActionItemProposal>>();
    for (int n = 1; n <= 4; ++n) {
        ActionItemProposal proposal;
        // The number is padded with zeros to twelve digits, so n = 3 ends in 000000000003 and the
        // text stays a well-formed id; a malformed one would parse to a null id, the same for all
        // proposals.
        proposal.id = QUuid::fromString(u"6E000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
        proposal.status = ActionItemProposalStatus::pending;
        proposal.title = u"Proposal %1"_s.arg(n);
        proposals->append(proposal);
    }
    // Changes the status in place and keeps the proposal in the list; an id that matches nothing
    // changes nothing.
    const auto decide = [proposals](QUuid id, ActionItemProposalStatus status) {
        for (ActionItemProposal &proposal : *proposals)
            if (proposal.id == id)
                proposal.status = status;
    };
    MacMeetingModel::Collaborators answers;
    answers.fetchMetadata = [](QUuid) -> QCoro::Task<std::optional<MeetingMetadata>> { co_return std::nullopt; };
    // Hands out a copy, so a later decision does not reach into a list the model already holds.
    answers.fetchProposals = [proposals](QUuid) -> QCoro::Task<QList<ActionItemProposal>> {
        QList<ActionItemProposal> listed = *proposals;
        co_return listed;
    };
    answers.dismiss = [decide](ActionItemProposal proposal) -> QCoro::Task<> {
        decide(proposal.id, ActionItemProposalStatus::dismissed);
        co_return;
    };
    // Approving is recorded as well, although the sweep prefers dismiss, so a click that landed on
    // it would still show up as a change.
    answers.approve = [decide](ActionItemProposal proposal, QString, QDateTime) -> QCoro::Task<QUuid> {
        decide(proposal.id, ActionItemProposalStatus::approved);
        co_return QUuid::createUuid();
    };
    answers.reloadTasks = []() -> QCoro::Task<> { co_return; };
    answers.clock = &clock;
    MacMeetingModel meeting(answers);
    runTask(meeting.load(fixtureNoteId));
    // The page's QML names `noteMeeting`, so it is set before the page is shown.
    harness.engine().rootContext()->setContextProperty(u"noteMeeting"_s, &meeting);
    auto page = open(fixtureNote(EntrySourceType::meeting));
    ASSERT_NE(show(page, "MacMeetingActionsTab { x: 20; y: 20; width: 520; meeting: noteMeeting; canReview: true }", 560,
                   600),
              nullptr);
    settleWithFrame(*window);
    // The proposals to review; the sections are one.
    expectEachListActsOncePerDoubleClick(*window, [proposals] {
        // Proposals are never removed from this list, so a dismissal shows as a changed status
        // number under the same id.
        QMap<QString, QString> held;
        for (const ActionItemProposal &proposal : *proposals)
            held.insert(upperText(proposal.id), QString::number(int(proposal.status)));
        return held;
    }, clock, 1);
}

// The dictation page's dictionary, over the backend double: its words and its replacements.
class DictionaryDoubleClick : public SignedInGatewayTest
{
protected:
    // The members below are already built when this body runs, so signing in acts on a complete
    // set of services.
    DictionaryDoubleClick()
    {
        signIn();
        DictationHistoryView::resetBannerForTests();
    }

    QTemporaryDir temp;
    // Kept under the temporary directory, so the history goes away with the test.
    LocalDictationHistoryStore history{temp.path() + u"/Quorvel"_s, clock};
    DictationService dictations{service};
    RecentDictationsStore recent{{service, dictations, history}};
    InMemoryDesktopAppLookup apps;
    InMemoryShortcutRegistry shortcuts{standard};
    ProfileGateway profiles{service};
    DictationHistoryViewModel historyModel{{service, dictations, history, recent, apps, clock}};
    DictionaryViewModel dictionaryModel{{service, profiles, clock}};
    // Empty until the test has scripted the backend. It points at the two models above and so is
    // destroyed before them, and the harness that shows it is destroyed before it.
    std::unique_ptr<DictationHistoryView> view;
    QmlHarness harness;
};

TEST_F(DictionaryDoubleClick, ADoubleClickOnTheFirstWordsDeleteDeletesThatWordOnly)
{
    RowPressGuard guard(*qGuiApp, clock);
    using Json = nlohmann::ordered_json;
    // The replies are in place before the view is created, so that its first requests find an
    // answer.
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array()));
    backend.on("GET", "/rest/v1/profiles",
               ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Quorvel", "Priya", "Kubernetes", "Tavi"}},
                                                   {"vocabulary_replacements",
                                                    Json::array({{{"from", "tah vee"}, {"to", "Tavi"}},
                                                                 {{"from", "cor tee"}, {"to", "Corti"}},
                                                                 {{"from", "kay eight"}, {"to", "K8s"}}})}})));
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
    view = std::make_unique<DictationHistoryView>(DictationHistoryView::Collaborators{
        &historyModel, &dictionaryModel, shortcuts, notifications, clock, [] { return true; }, [] { return false; },
        [](const QString &) {}, {}, nullptr, [] {}, [] {}});
    QQuickWindow *window = loadNoteViewHost(harness, temp, R"(
import TuvoCortivane
import TuvoCortivane.Dictation
import QtQuick
Window {
    id: host
    width: 820
    height: 700
    visible: true
    property DictationHistoryViewState pageState: null
    DictationHistoryView { anchors.fill: parent; page: host.pageState }
}
)");
    ASSERT_NE(window, nullptr);
    // The document starts with a null pageState, so the view is handed over only once the window
    // exists.
    window->setProperty("pageState", QVariant::fromValue(view.get()));
    // Posted after the view is built and attached, since a notification sent earlier would have no
    // view to act on it.
    notifications.post(u"Quorvel.OpenDictionary"_s);
    ASSERT_TRUE(waitUntil([&] { return dictionaryModel.words().size() == 4; }, 5000));
    settleWithFrame(*window);
    // Read from the model, because the scripted profile is fixed text that a deletion does not
    // alter.
    expectEachListActsOncePerDoubleClick(*window, [this] {
        QMap<QString, QString> held;
        // Words have no id, so the word itself is the key. The prefixes keep a word apart from a
        // replacement that starts from the same text.
        for (const QString &word : dictionaryModel.words())
            held.insert(u"word "_s + word, word);
        for (const QVariant &replacement : dictionaryModel.property("replacementItems").toList()) {
            const QVariantMap map = replacement.toMap();
            held.insert(u"replacement "_s + map.value(u"from"_s).toString(), map.value(u"to"_s).toString());
        }
        // Two lists are expected, the words and the replacements. Four words and three
        // replacements leave two and one after the sweep.
        return held;
    }, clock, 2);
}

} // namespace
} // namespace quorvel::test
