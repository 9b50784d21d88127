// The Actions page's state: the header, the add field, drops and keyboard moves over a real task store.
#include "TaskViewsFixture.h"

#include "ActionsViewState.h"
#include "EntryOpenRequest.h"
#include "MainWindowRequests.h"
#include "TaskRowState.h"

#include "assistant/TuvoAction.h"
#include "support/QuorvelError.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Each test builds its page over the fixture's shared store and views, acts on the page or the
// store, and then reads the result back from the page, the store or the backend double.
class ActionsViewStateTest : public TaskViewsTest
{
protected:
    // Each call gives a fresh page over the same views, so a loop case starts without the draft
    // text, hover edge or expanded group of the case before, while the store keeps what it holds.
    std::unique_ptr<ActionsViewState> page() { return std::make_unique<ActionsViewState>(views, nullptr); }

    // Today: 1, 2, 3; tomorrow: 4, 5; overdue: 6 (two days ago), 7 (yesterday).
    void loadBoard()
    {
        // The third argument rises by 1024 within a day, and the expected order of a day's titles
        // follows it. Tasks 6 and 7 can both have 0 because they sit on different days.
        loadTasks({task(1, 0, 0), task(2, 0, 1024), task(3, 0, 2048), task(4, 1, 0), task(5, 1, 1024), task(6, -2, 0),
                   task(7, -1, 0)});
    }
};

TEST_F(ActionsViewStateTest, HeaderSummaryCountsPendingAndCompleted)
{
    struct Case
    {
        int pending;
        int completed;
        QString text;
    };
    // The static overload works from the two counts alone. Zero pending splits on the completed
    // count: 0 and 0 is an empty list, 0 and 2 is a finished one. 1234 is written without a
    // thousands separator.
    for (const Case &c : QList<Case>{{0, 0, u"Nothing here yet"_s},
                                     {0, 2, u"All caught up · 2 completed"_s},
                                     {3, 0, u"3 pending · 0 completed"_s},
                                     {1234, 5, u"1234 pending · 5 completed"_s}})
        EXPECT_EQ(ActionsViewState::headerSummary(c.pending, c.completed), c.text) << c.pending << "/" << c.completed;

    // The page exists before any load, so it is empty but has no summary yet. The load of an empty
    // list below reaches this same object, which can then say that nothing is there.
    auto state = page();
    EXPECT_TRUE(state->isEmpty());
    EXPECT_EQ(state->headerSummary(), QString()) << "nothing is known to be empty before a load";
    loadTasks({});
    EXPECT_EQ(state->headerSummary(), u"Nothing here yet");
    EXPECT_EQ(state->emptyTitle(), u"Nothing on the list");
    state->setFilterProjectId(u"3B000000-0000-4000-8000-0000000000B1"_s);
    EXPECT_EQ(state->emptyTitle(), u"Nothing in this project");
}

// What the add field holds after an add, by what happened meanwhile.
TEST_F(ActionsViewStateTest, TheEmptyStateShowsOnlyAfterALoadThatSucceeded)
{
    auto state = page();
    EXPECT_FALSE(state->showsEmptyState()) << "nothing is said before a load";
    // The gate holds the fetch open, so the load started on the next line is still waiting when
    // the failure is handed to it.
    gated.gate({u"fetchTasks"_s});
    QCoro::Task<> loading = store.load(true);
    gated.fail(u"fetchTasks"_s, std::make_exception_ptr(QuorvelError(u"The network connection was lost."_s)));
    runTask(std::move(loading));
    // The list is empty after a failed load just as after a load of no tasks, so isEmpty() alone
    // can't decide whether the empty state shows.
    EXPECT_TRUE(state->isEmpty());
    EXPECT_FALSE(state->showsEmptyState()) << "not \"Nothing on the list\" after a failed load";
    EXPECT_EQ(state->loadError(), u"Couldn't load your tasks. The network connection was lost."_s);

    // Without lifting the gate the second load would wait as the first one did. Its success must
    // also clear the error left by the failure.
    gated.ungate(u"fetchTasks"_s);
    runTask(store.load(true));
    EXPECT_TRUE(state->showsEmptyState());
    EXPECT_TRUE(state->loadError().isEmpty());
}

TEST_F(ActionsViewStateTest, AddFieldPutsTheTitleBackOnlyIntoAnEmptyField)
{
    // typedMeanwhile is what the user enters while the insert is still waiting; an empty value
    // means the field was left alone.
    struct Case
    {
        const char *name;
        bool fails;
        QString typedMeanwhile;
        QString fieldAfter;
        bool failedAfter;
    };
    const QList<Case> cases{
        {"added", false, {}, {}, false},
        {"failed, field empty", true, {}, u"Buy milk"_s, true},
        {"failed, user typed", true, u"Call Bo"_s, u"Call Bo"_s, true},
        {"added, user typed", false, u"Call Bo"_s, u"Call Bo"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto state = page();
        state->setDraftDue(int(ActionsViewModel::NewTaskDue::tomorrow));
        QSignalSpy focus(state.get(), &ActionsViewState::addFieldFocusRequested);
        // Holding the insert makes the time between submit and answer visible: the field must
        // already be empty and focused then, and the user can type into it.
        gated.gate({u"insertTask"_s});
        // The spaces and line break around the title are there for the failed case: what comes
        // back into the field is the trimmed "Buy milk", not the raw text.
        state->setDraftTask(u"  Buy milk \n"_s);
        state->submitDraft();
        EXPECT_EQ(state->draftTask(), QString()) << "the field empties at once";
        EXPECT_EQ(focus.size(), 1) << "and keeps the focus";
        // The answer below needs a waiting insert to act on, so the test stops here if the submit
        // sent none or more than one.
        ASSERT_EQ(gated.waiting(u"insertTask"_s), 1);
        if (!c.typedMeanwhile.isEmpty())
            state->setDraftTask(c.typedMeanwhile);
        if (c.fails)
            gated.fail(u"insertTask"_s, std::make_exception_ptr(std::runtime_error("offline")));
        else
            gated.release(u"insertTask"_s);
        // Nothing is run between the answer and these checks, so the page must have settled by the
        // time fail or release returns.
        EXPECT_EQ(state->draftTask(), c.fieldAfter);
        EXPECT_EQ(state->addFailed(), c.failedAfter);
        EXPECT_EQ(state->draftDue(), int(ActionsViewModel::NewTaskDue::tomorrow)) << "the due choice is kept";
        gated.ungate(u"insertTask"_s);
    }
    // The cases above have already made backend calls, so the blank submit is measured against a
    // snapshot and not against an empty list.
    const QStringList before = taskData.calls;
    auto state = page();
    state->setDraftTask(u" \n\t "_s);
    EXPECT_FALSE(state->canAdd());
    // The submit is called although canAdd() is false, which shows that submitDraft() turns blank
    // text away by itself and does not rely on a disabled button.
    state->submitDraft();
    EXPECT_EQ(taskData.calls, before) << "blank text adds nothing";
}

TEST_F(ActionsViewStateTest, AnAddedTaskLandsOnItsDayTrimmed)
{
    auto state = page();
    state->setDraftTask(u"  Water plants  "_s);
    state->setDraftDue(int(ActionsViewModel::NewTaskDue::tomorrow));
    // submitting() is the form of the add that can be awaited, so the insert has finished before
    // the backend's rows are read.
    runTask(state->submitting());
    ASSERT_EQ(taskData.tasks.size(), 1);
    EXPECT_EQ(taskData.tasks.first().title, u"Water plants");
    // Tomorrow being 19 December puts the fixture's today on the 18th. The date is read in UTC, so
    // the machine's own time zone can't shift it.
    EXPECT_EQ(taskData.tasks.first().scheduledDate.toUTC().date(), QDate(2026, 12, 19));
    EXPECT_TRUE(taskData.tasks.first().addedToTodoList);
    EXPECT_EQ(state->headerSummary(), u"1 pending · 0 completed");
}

// Drops land above (index i) or below (i + 1) the row; the store decides the rest.
TEST_F(ActionsViewStateTest, DropsFindTheInsertionIndexAndTheStoreOrdersAndDates)
{
    // text is what the drag carries, target the number of the row under the pointer, and the three
    // lists are the titles expected on each day afterwards.
    struct Case
    {
        const char *name;
        QString text;
        int target;
        bool above;
        QStringList overdue, today, tomorrow;
    };
    const QStringList overdueBefore{u"Task 6"_s, u"Task 7"_s};
    // The index is counted before the dragged row leaves its place. Task 1 below task 3 (index 2)
    // goes to index 3 and ends as 2, 3, 1; task 1 above task 5 (index 1 of tomorrow) gives 4, 1, 5
    // and a new date. For task 2 on its own row, index 1 and index 2 both leave the order as it
    // was.
    const QList<Case> cases{
        {"last above first", viewTaskText(3), 1, true, overdueBefore, {u"Task 3"_s, u"Task 1"_s, u"Task 2"_s},
         {u"Task 4"_s, u"Task 5"_s}},
        {"first below last", viewTaskText(1), 3, false, overdueBefore, {u"Task 2"_s, u"Task 3"_s, u"Task 1"_s},
         {u"Task 4"_s, u"Task 5"_s}},
        {"own row, upper half", viewTaskText(2), 2, true, overdueBefore, {u"Task 1"_s, u"Task 2"_s, u"Task 3"_s},
         {u"Task 4"_s, u"Task 5"_s}},
        {"own row, lower half", viewTaskText(2), 2, false, overdueBefore, {u"Task 1"_s, u"Task 2"_s, u"Task 3"_s},
         {u"Task 4"_s, u"Task 5"_s}},
        {"today onto tomorrow", viewTaskText(1), 5, true, overdueBefore, {u"Task 2"_s, u"Task 3"_s},
         {u"Task 4"_s, u"Task 1"_s, u"Task 5"_s}},
        {"today onto overdue is refused", viewTaskText(1), 6, true, overdueBefore,
         {u"Task 1"_s, u"Task 2"_s, u"Task 3"_s}, {u"Task 4"_s, u"Task 5"_s}},
        {"overdue onto overdue goes to the top of today", viewTaskText(7), 6, true, {u"Task 6"_s},
         {u"Task 7"_s, u"Task 1"_s, u"Task 2"_s, u"Task 3"_s}, {u"Task 4"_s, u"Task 5"_s}},
        {"foreign text", u"hello from another app"_s, 1, true, overdueBefore, {u"Task 1"_s, u"Task 2"_s, u"Task 3"_s},
         {u"Task 4"_s, u"Task 5"_s}},
        {"unknown task", u"00000000-0000-4000-8000-0000000000EE"_s, 1, true, overdueBefore,
         {u"Task 1"_s, u"Task 2"_s, u"Task 3"_s}, {u"Task 4"_s, u"Task 5"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The board is loaded again for each case because a drop that succeeded has changed the
        // order and dates in the store.
        loadBoard();
        auto state = page();
        runTask(state->handleDrop(c.text, c.above, viewTaskId(c.target)));
        // Overdue covers two separate days, so their titles are joined with the older day first,
        // the order in which the cases list them.
        QStringList overdue = titlesOn(day(-2)) + titlesOn(day(-1));
        EXPECT_EQ(overdue, c.overdue);
        EXPECT_EQ(titlesOn(day(0)), c.today);
        EXPECT_EQ(titlesOn(day(1)), c.tomorrow);
    }
}

TEST_F(ActionsViewStateTest, TheEdgeFollowsThePointerAndOnlyItsOwnRowClearsIt)
{
    loadBoard();
    auto state = page();
    const QString one = viewTaskText(1);
    const QString two = viewTaskText(2);
    // The split is strict: 21.9 is above and 22 itself is below. Once a height of 60 is set, the
    // split moves to the middle, so 29 is above and 31 below.
    EXPECT_TRUE(state->isAbove(one, 21.9)) << "an unmeasured row splits at 22";
    EXPECT_FALSE(state->isAbove(one, 22));
    state->setRowHeight(one, 60);
    EXPECT_TRUE(state->isAbove(one, 29));
    EXPECT_FALSE(state->isAbove(one, 31));

    state->hoverRow(one, 50);
    EXPECT_EQ(state->targetedEdgeId(), one);
    EXPECT_FALSE(state->targetedEdgeAbove());
    state->hoverRow(two, 5); // the next row's hover before the first row's exit
    // The edge already belongs to the second row, so the late exit of the first must leave it
    // alone. If any exit cleared it, the mark would vanish while the pointer moves from row to
    // row.
    state->exitRow(one);
    EXPECT_EQ(state->targetedEdgeId(), two);
    EXPECT_TRUE(state->targetedEdgeAbove());
    state->exitRow(two);
    EXPECT_EQ(state->targetedEdgeId(), QString());

    // The edge is set again first, since the exit above cleared it and the check after the drop
    // would otherwise pass without the drop doing anything.
    state->hoverRow(two, 5);
    // The text names no task, so nothing can move, yet the edge must still go.
    state->dropOnRow(u"not an id"_s, two, 5);
    EXPECT_EQ(state->targetedEdgeId(), QString()) << "an accepted drop clears the edge at once";
}

TEST_F(ActionsViewStateTest, AltArrowsMoveARowOnePlaceInsideItsGroup)
{
    struct Case
    {
        const char *name;
        int row;
        bool up;
        // The value moveByKey() is expected to return, which tells whether the key press moved the
        // row.
        bool moves;
        QStringList today;
    };
    // Task 6 has task 7 after it in the overdue group, so its refusal comes from being overdue and
    // not from being last, unlike the case of task 3.
    const QList<Case> cases{
        {"up", 2, true, true, {u"Task 2"_s, u"Task 1"_s, u"Task 3"_s}},
        {"down", 2, false, true, {u"Task 1"_s, u"Task 3"_s, u"Task 2"_s}},
        {"first cannot go up", 1, true, false, {u"Task 1"_s, u"Task 2"_s, u"Task 3"_s}},
        {"last cannot go down", 3, false, false, {u"Task 1"_s, u"Task 2"_s, u"Task 3"_s}},
        {"overdue stays", 6, false, false, {u"Task 1"_s, u"Task 2"_s, u"Task 3"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadBoard();
        auto state = page();
        EXPECT_EQ(state->moveByKey(viewTaskText(c.row), c.up), c.moves);
        // The order is read straight after the key press without running a task, so the store must
        // hold the new order when moveByKey() returns.
        EXPECT_EQ(titlesOn(day(0)), c.today);
        EXPECT_EQ(titlesOn(day(-2)) + titlesOn(day(-1)), (QStringList{u"Task 6"_s, u"Task 7"_s}));
    }

    // Two rows that must not be dragged: one is completed, the other is owned by one user and
    // assigned to the current one. Task 1 beside them shows that an ordinary row still can be.
    JournalTask done = task(8, 0, 4096);
    done.isCompleted = true;
    JournalTask handed = task(9, 0, 8192);
    handed.ownerUserId = viewsBoss;
    handed.assignedToUserId = viewsUser;
    loadTasks({task(1, 0, 0), done, handed});
    auto state = page();
    EXPECT_FALSE(state->canDrag(viewTaskText(8)));
    EXPECT_FALSE(state->canDrag(viewTaskText(9)));
    EXPECT_FALSE(state->moveByKey(viewTaskText(9), true)) << "a task handed over stays where it is";
    EXPECT_TRUE(state->canDrag(viewTaskText(1)));
}

TEST_F(ActionsViewStateTest, KeyboardFocusWalksGroupsThenTheOpenCompletedGroup)
{
    JournalTask done = task(8, 0, 4096);
    done.isCompleted = true;
    loadTasks({task(1, 0, 0), task(4, 1, 0), done});
    auto state = page();
    // Task 1 is the last row of today, so a step of 1 crosses into the next group and lands on its
    // first row, passing over the heading.
    EXPECT_EQ(state->neighbourRow(viewTaskText(1), 1), viewTaskText(4));
    EXPECT_EQ(state->neighbourRow(viewTaskText(4), 1), QString()) << "the closed group is skipped";
    state->setCompletedExpanded(true);
    EXPECT_EQ(state->neighbourRow(viewTaskText(4), 1), viewTaskText(8));
    // A step of -1 from the first row gives an empty id; the walk does not wrap round to the end.
    EXPECT_EQ(state->neighbourRow(viewTaskText(1), -1), QString());
}

TEST_F(ActionsViewStateTest, AnEditRedrawsOnlyItsOwnRowAndTheListStaysPut)
{
    loadBoard();
    auto state = page();
    TaskRowState first(views);
    first.setTaskIdText(viewTaskText(1));
    TaskRowState second(views);
    second.setTaskIdText(viewTaskText(2));
    // The spies come after the ids are set, so signals from binding a row to its task are not
    // counted as redraws.
    QSignalSpy firstChanged(&first, &TaskRowState::changed);
    QSignalSpy secondChanged(&second, &TaskRowState::changed);
    QSignalSpy listChanged(state.get(), &ActionsViewState::listChanged);

    runTask(store.updateDetails(*store.taskWithId(viewTaskId(1)), u"Renamed"_s, std::nullopt, std::nullopt,
                                TaskPriority::high, std::nullopt));

    // At least one signal is asked for, as one edit may announce itself more than once. The exact
    // zeros below are what keep the other row and the list still.
    EXPECT_GE(firstChanged.size(), 1);
    EXPECT_EQ(first.title(), u"Renamed");
    EXPECT_EQ(first.priorityLabel(), u"High");
    EXPECT_EQ(secondChanged.size(), 0);
    EXPECT_EQ(listChanged.size(), 0) << "a rename moves no row";

    // Completing a task does move a row between groups, so the list signal that stayed silent for
    // the rename must now come exactly once.
    runTask(store.setCompleted(*store.taskWithId(viewTaskId(2)), true));
    EXPECT_EQ(listChanged.size(), 1);
    // The completed ids are filled although the group has not been opened on this page. Of the
    // board's seven tasks, six remain pending.
    EXPECT_EQ(state->completedIds(), QStringList{viewTaskText(2)});
    EXPECT_EQ(state->headerSummary(), u"6 pending · 1 completed");
}

TEST_F(ActionsViewStateTest, OpeningANoteCarriesTheTaskAndOpeningAProjectItsId)
{
    auto state = page();
    std::optional<EntryOpenRequest> entry;
    QVariant project;
    notifications.addObserver(MainWindowRequests::openEntry, state.get(),
                              [&](const Notification &note) { entry = EntryOpenRequest::from(note); });
    notifications.addObserver(MainWindowRequests::openProject, state.get(),
                              [&](const Notification &note) { project = MainWindowRequests::payload(note); });
    const QString note = u"E0000000-0000-4000-8000-0000000000E1"_s;
    state->openEntry(note, viewTaskText(3));
    // The observer fills the optional; the test stops here if no request was posted, since the
    // lines below read through it.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->entryId, QUuid::fromString(note));
    EXPECT_EQ(entry->taskId, viewTaskId(3));
    // The id goes in with lower-case letters and is compared with an upper-case one. Both parse to
    // the same QUuid, so the case of the text doesn't matter.
    state->openProject(u"3b000000-0000-4000-8000-0000000000b1"_s);
    EXPECT_EQ(project.value<QUuid>(), QUuid::fromString(u"3B000000-0000-4000-8000-0000000000B1"_s));
}

// The list view's rows as "kind bucket id count" lines.
QStringList rowsOf(const ActionsListModel &rows)
{
    QStringList lines;
    for (const ActionsListRow &row : rows.rows()) {
        // The first two characters and the last one are enough to tell the test's tasks apart:
        // task 1 reads "5C1". Headings carry no task id and get nothing here.
        const QString id = row.taskId.isEmpty() ? QString() : u" "_s + row.taskId.left(2) + row.taskId.right(1);
        // A heading ends with its count, as in "group today 2"; a task row leaves the count out
        // and adds "undo" when it offers one.
        lines << ActionsListModel::toString(row.kind) + u' ' + row.bucket + id +
                     (row.kind == ActionsListRow::Kind::task ? QString() : u" "_s + QString::number(row.count)) +
                     (row.canUndo ? u" undo"_s : QString());
    }
    return lines;
}

// Each change of the list reaches the list view as the rows that went and came, never a rebuild of the
// whole list, and each row's questions (its group, its undo) are answered in its roles.
TEST_F(ActionsViewStateTest, TheRowsFollowTheListRowByRow)
{
    loadTasks({task(1, 0, 0), task(2, 0, 1024), task(4, 1, 0)});
    auto state = page();
    // This refers to the model the page hands out, so the page has to stay alive for as long as
    // the rows and their spies are used.
    ActionsListModel &rows = *state->rows();
    EXPECT_EQ(rowsOf(rows), (QStringList{u"group today 2"_s, u"task today 5C1"_s, u"task today 5C2"_s,
                                         u"group tomorrow 1"_s, u"task tomorrow 5C4"_s}));
    // Headings count as rows: today's heading is 0, tasks 1 and 2 are 1 and 2, tomorrow's heading
    // is 3, so task 4 is row 4. The lower-case id must find it too.
    EXPECT_EQ(rows.rowOfTask(viewTaskText(4).toLower()), 4);
    EXPECT_TRUE(rows.rows().at(1).firstInCard && !rows.rows().at(1).lastInCard && rows.rows().at(2).lastInCard);

    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&rows, &QAbstractItemModel::rowsMoved);
    // Gives the size of each removal and then of each insertion since the last call, as last -
    // first + 1, and clears both spies so that every step is judged alone. Removals are listed
    // first whatever order they came in.
    const auto moves = [&] {
        QList<int> counts;
        for (QSignalSpy *spy : {&removed, &inserted})
            for (const QList<QVariant> &call : std::as_const(*spy))
                counts << call.at(2).toInt() - call.at(1).toInt() + 1;
        removed.clear();
        inserted.clear();
        return counts;
    };

    // Done: its row goes, the completed group's heading comes, today's count and card ends change.
    runTask(store.setCompleted(*store.taskWithId(viewTaskId(2)), true));
    EXPECT_EQ(rowsOf(rows), (QStringList{u"group today 1"_s, u"task today 5C1"_s, u"group tomorrow 1"_s,
                                         u"task tomorrow 5C4"_s, u"completed completed 1"_s}));
    // One row removed (task 2 in today) and one inserted (the completed heading); the new count on
    // today's heading arrives as changed data.
    EXPECT_EQ(moves(), (QList<int>{1, 1}));
    EXPECT_GE(changed.size(), 1);
    EXPECT_TRUE(rows.rows().at(1).lastInCard);

    // The open completed group lists its row; the assistant's completion moves it to its own group with
    // its undo.
    state->setCompletedExpanded(true);
    EXPECT_EQ(rowsOf(rows).constLast(), u"task completed 5C2"_s);
    EXPECT_EQ(moves(), QList<int>{1});
    // The completion is tied to task 2 by the task_id in its result; its own id is a different
    // one.
    TuvoAction completion;
    completion.id = QUuid::fromString(u"3D000000-0000-4000-8000-000000000002"_s);
    completion.kind = TuvoActionKind::taskComplete;
    completion.status = TuvoActionStatus::done;
    completion.hasUndo = true;
    completion.createdAt = noon().addSecs(-60);
    completion.result = Json{{"task_id", lowerText(viewTaskId(2)).toStdString()}};
    actions.completed = {completion};
    runTask(state->model()->loadTuvoCompletions(noon()));
    // The first four rows are untouched. The completed heading is gone because its single task
    // moved to the done group, whose heading has a count of 0.
    EXPECT_EQ(rowsOf(rows).mid(4), (QStringList{u"done done 0"_s, u"task done 5C2 undo"_s}));

    // A reorder inside a group moves the row, so its delegate (and the keyboard focus in it) stays.
    runTask(store.setCompleted(*store.taskWithId(viewTaskId(2)), false));
    // Throws away the removals and insertions of the steps since the last count, so the check
    // after the reorder sees the reorder alone.
    moves();
    ASSERT_TRUE(state->moveByKey(viewTaskText(2), true));
    EXPECT_EQ(rowsOf(rows).mid(0, 3), (QStringList{u"group today 2"_s, u"task today 5C2"_s, u"task today 5C1"_s}));
    EXPECT_EQ(moves(), QList<int>{});
    // The moved and reset spies are never cleared, so these totals cover the whole test: one move,
    // made by the reorder, and no reset at any step.
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(resets.size(), 0);
}

} // namespace
} // namespace quorvel::test
