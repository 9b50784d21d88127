// One note's assistant strip over a scripted actions backend and a task store on the in-memory data
// store, in virtual time.
#include "ScriptedMacActionsBackend.h"

#include "ManualClock.h"
#include "TaskRunner.h"

#include "MacEntryActionsModel.h"

#include "analytics/AnalyticsService.h"
#include "assistant/TuvoActionsError.h"
#include "assistant/TuvoActionsSignal.h"
#include "support/Json.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QUuid stripEntry = QUuid::fromString(u"1A000000-0000-4000-8000-0000000000A1"_s);
const QUuid stripUser = QUuid::fromString(u"1B000000-0000-4000-8000-0000000000B1"_s);
const QUuid stripTask = QUuid::fromString(u"1C000000-0000-4000-8000-0000000000C1"_s);

// The same n gives the same id, so later calls can rebuild a proposal just to get at its id. n is
// also the minute, so it has to stay within 0 to 59.
TuvoAction proposalWithId(int n, QString quote = QString())
{
    TuvoAction action;
    action.id = QUuid::fromString(QStringLiteral("1D000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    action.entryId = stripEntry;
    action.kind = TuvoActionKind::taskCreate;
    action.status = TuvoActionStatus::proposed;
    // The task id points to the task the fixture stores, which is what lets actionTask find it
    // from the action.
    action.payload = Json{{"title", "Call the bank"}, {"task_id", lowerText(stripTask).toStdString()}};
    // Tests for null and not for empty, so an empty quote is still stored on the action and its
    // lookup can be tested apart from a quote that was left out.
    if (!quote.isNull())
        action.triggerQuote = quote;
    action.createdAt = QDateTime(QDate(2026, 1, 5), QTime(8, n), Qt::UTC);
    return action;
}

class MacEntryActionsModelTest : public ::testing::Test
{
protected:
    MacEntryActionsModelTest()
    {
        taskData.userId = stripUser;
        JournalTask task;
        task.id = stripTask;
        task.title = u"Call the bank"_s;
        task.addedToTodoList = true;
        task.scheduledDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);
        taskData.tasks = {task};
        runTask(store.load(true));
        // The load above is recorded as a fetch too. Clearing the record lets the tests count just
        // the fetches the model causes.
        taskData.calls.clear();
    }

    ManualClock clock;
    NotificationCenter notifications;
    InMemoryTaskDataStore taskData{clock};
    SequentialUuidSource uuids;
    InMemoryAnalyticsService analytics;
    TaskStore store{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    ScriptedMacActionsBackend backend;
    // The model gets pointers to the members above. Being declared last, it is built after them
    // and destroyed before them.
    MacEntryActionsModel model{stripEntry, {&backend, &store, &notifications, &clock, u"UTC"_s}};
};

TEST_F(MacEntryActionsModelTest, LoadsTheNotesActionsAndAnswersThePopoversLookUps)
{
    runTask(model.reloadIfOwner());
    EXPECT_TRUE(backend.calls.isEmpty()) << "nothing loads for a note the user does not own";

    // One proposal has a quote and the other an empty one, so both can be looked up after a single
    // load.
    backend.actions = {proposalWithId(1, u"call the bank tomorrow"_s), proposalWithId(2, u""_s)};
    model.setIsOwner(true);
    runTask(model.reloadIfOwner());
    EXPECT_EQ(model.actions(), backend.actions);
    ASSERT_TRUE(model.controller().state().card);
    EXPECT_EQ(model.controller().state().card->items.size(), 2);
    EXPECT_EQ(model.waitingQuote(proposalWithId(1).id), u"call the bank tomorrow"_s);
    EXPECT_FALSE(model.waitingQuote(proposalWithId(2).id)) << "an empty quote";
    // No action with number 3 was loaded, so this covers an unknown id, as does the task lookup
    // below.
    EXPECT_FALSE(model.waitingQuote(proposalWithId(3).id));
    ASSERT_TRUE(model.actionTask(proposalWithId(1).id));
    EXPECT_EQ(model.actionTask(proposalWithId(1).id)->title, u"Call the bank"_s);
    EXPECT_FALSE(model.actionTask(proposalWithId(3).id));
    EXPECT_FALSE(model.controller().notificationsOff());

    // A failed read keeps what was loaded.
    backend.readFailure = std::make_exception_ptr(TuvoActionsError::server(500));
    runTask(model.controller().reload());
    EXPECT_EQ(model.actions().size(), 2);
}

TEST_F(MacEntryActionsModelTest, ABusyActionIsIgnoredAndAFailureShowsTheControllersSentence)
{
    backend.actions = {proposalWithId(1)};
    runTask(model.controller().reload());
    model.setErrorText(u"earlier"_s);
    // With the gate closed the skip cannot finish, which keeps the id busy for the approval that
    // follows.
    backend.gate = Gate();
    const QUuid id = proposalWithId(1).id;
    model.skip(id);
    EXPECT_FALSE(model.errorText()) << "cleared when the request starts";
    // A fresh text after the skip has started. Had the approval been accepted, it would have
    // cleared this one just as the skip cleared the earlier one.
    model.setErrorText(u"still shown"_s);
    model.approve(id);
    EXPECT_EQ(model.errorText(), u"still shown"_s) << "a tap on a busy action changes nothing";
    EXPECT_EQ(backend.calls.filter(u"approve"_s).size(), 0);

    // The failure has to be in place before the gate opens, since the held skip runs into it on
    // resuming.
    backend.failure = std::make_exception_ptr(TuvoActionsError::server(502));
    backend.gate->release();
    QCoreApplication::processEvents();
    // The sentence is the one for skipping, the only request that was sent.
    EXPECT_EQ(model.errorText(), u"Couldn’t skip that. Try again."_s);
    EXPECT_TRUE(model.controller().busyIds().isEmpty());
}

TEST_F(MacEntryActionsModelTest, AnActionAnsweredElsewhereReloadsTheTaskStoreOnce)
{
    backend.actions = {proposalWithId(1)};
    runTask(model.controller().reload());
    backend.failure = std::make_exception_ptr(TuvoActionsError::conflict());
    // The model still holds the proposal it loaded; the backend has none left, as if it had been
    // answered in another place.
    backend.actions = {};
    model.approve(proposalWithId(1).id);
    QCoreApplication::processEvents();
    // The fixture cleared its own load from the record, so this one fetch was caused by the
    // conflict.
    EXPECT_EQ(taskData.calls.filter(u"fetchTasks"_s).size(), 1);
    EXPECT_FALSE(model.errorText());

    // Refused as changed since: the controller's own line, no error here.
    TuvoAction done = proposalWithId(2);
    done.status = TuvoActionStatus::done;
    done.kind = TuvoActionKind::taskComplete;
    done.hasUndo = true;
    done.createdAt = clock.now().addSecs(-60);
    backend.actions = {done};
    // The conflict from the first half is removed, so the undo gets an answer instead of an
    // exception.
    backend.failure = nullptr;
    backend.undoAnswer = UndoOutcome::changed;
    runTask(model.controller().reload());
    model.undo(done.id);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.errorText());
    EXPECT_TRUE(model.controller().changedSinceIds().contains(done.id));
    // Still the one fetch from before: an undo refused as changed since does not reload the task
    // store.
    EXPECT_EQ(taskData.calls.filter(u"fetchTasks"_s).size(), 1);
}

TEST_F(MacEntryActionsModelTest, ThePopoverClosesWhenTheStripEmpties)
{
    backend.actions = {proposalWithId(1)};
    runTask(model.controller().reload());
    model.setIsPopoverOpen(true);
    // Emptied before the approval, so the next read finds nothing and the strip goes from one item
    // to none.
    backend.actions = {};
    model.requestApproveAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.calls.filter(u"approve "_s).size(), 1) << "the shown proposal, by its id";
    EXPECT_FALSE(model.isPopoverOpen());

    // Opened on an empty strip, it stays open until the strip becomes empty again.
    model.setIsPopoverOpen(true);
    runTask(model.controller().reload());
    EXPECT_TRUE(model.isPopoverOpen());
}

TEST_F(MacEntryActionsModelTest, TheNotesChangesReloadTheStripOnceAfterTheDelay)
{
    // The strip reacts to posted changes once observing has started; the tests above reload by
    // hand instead.
    model.controller().startObserving();
    notifications.post(tuvoActionsChanged, nullptr, {{u"entryId"_s, QVariant::fromValue(stripEntry)}});
    clock.advance(100ms);
    notifications.post(tuvoActionsChanged, nullptr, {{u"entryId"_s, QVariant::fromValue(stripEntry)}});
    // This is 299 ms after the second post but 399 ms after the first. No call yet means that the
    // second post started the 300 ms delay again.
    clock.advance(299ms);
    EXPECT_TRUE(backend.calls.isEmpty());
    clock.advance(1ms);
    // Compares the whole record, so it proves a single read for both posts and that it asked for
    // this note, with the id in lower case.
    EXPECT_EQ(backend.calls, QStringList{u"fetchActions 1a000000-0000-4000-8000-0000000000a1"_s});
}

} // namespace
} // namespace quorvel::test
