/*
 * Tests the project's tasks tab from its state object up to the rendered QML. Most tests use the
 * shared tab fixture, whose gated data store can hold, fail or release a write, so the state in
 * between can be checked. Rendering tests load tasks, show the tab and look items up by object
 * name; they cover the sections, a list of thousands of rows and clipping below a header. The last
 * fixture replaces the in-memory store with the real task store over a scripted backend and types
 * into the real field.
 */
#include "ProjectTaskTabsFixture.h"

#include "../settings/InlineWindow.h"
#include "EventWait.h"
#include "ProjectTasksViewState.h"
#include "gateway/SignedInGatewayFixture.h"
#include "shell/MainWindowRequests.h"
#include "shell/EntryOpenRequest.h"
#include "tasks/SupabaseDataStores.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace project_tasks_view {

JournalTask open(int n, bool onActions, bool completed = false)
{
    JournalTask made;
    made.id = viewTaskId(n);
    made.addedToTodoList = onActions;
    made.isCompleted = completed;
    return made;
}

TEST(ProjectTasksCountsTest, OnActionsAndSuggestedOnlyWhileSomeOpenTaskIsOffTheList)
{
    // Completed tasks are left out of both numbers. While some open task is off the list the text
    // has two parts, otherwise it gives one total: in the last row the sole task on the list is
    // completed, so the text starts with 0 on Actions.
    const struct
    {
        QList<JournalTask> tasks;
        const char16_t *text;
    } cases[] = {
        {{}, u"0 open"},
        {{open(1, true, true), open(2, false, true)}, u"0 open"},
        {{open(1, true), open(2, true), open(3, false)}, u"2 on Actions \u00B7 1 suggested"},
        {{open(1, true), open(2, true), open(3, true)}, u"3 open"},
        {{open(1, false), open(2, false), open(3, true, true)}, u"0 on Actions \u00B7 2 suggested"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProjectTasksViewState::countsText(c.tasks), QString::fromUtf16(c.text)) << c.tasks.size();
}

using ProjectTasksViewTest = ProjectTaskTabsTest;

TEST_F(ProjectTasksViewTest, AFailedAddKeepsTheTitleAndASuccessfulOneEmptiesTheField)
{
    loadProjectTasks({});
    // From here an insertTask call waits until the test releases it or makes it fail.
    gated.gate({u"insertTask"_s});

    // A draft of spaces starts no write, and it is not cleared either.
    tab.setDraftTask(u"   "_s);
    tab.submitDraft();
    EXPECT_EQ(gated.waiting(), 0);
    EXPECT_EQ(tab.draftTask(), u"   "_s);

    tab.setDraftTask(u"  Order cedar boards \n"_s);
    tab.submitDraft();
    ASSERT_EQ(gated.waiting(u"insertTask"_s), 1);
    EXPECT_EQ(tab.draftTask(), u"  Order cedar boards \n"_s) << "kept until the task exists";
    gated.fail(u"insertTask"_s, std::make_exception_ptr(std::runtime_error("offline")));
    // Once the failed write has finished, the draft is as typed and no trace of the task is left
    // in the model, so the same text can be submitted again without retyping.
    ASSERT_TRUE(waitUntil([&] { return gated.waiting() == 0; }, 5000));
    EXPECT_EQ(tab.draftTask(), u"  Order cedar boards \n"_s);
    EXPECT_EQ(model.projectTasks().size(), 0);

    tab.submitDraft();
    ASSERT_EQ(gated.waiting(u"insertTask"_s), 1);
    gated.release(u"insertTask"_s);
    ASSERT_TRUE(waitUntil([&] { return tab.draftTask().isEmpty(); }, 5000));
    ASSERT_EQ(model.projectTasks().size(), 1);
    // The title is trimmed when the task is made, while the draft kept its spaces and line break
    // up to that moment.
    EXPECT_EQ(model.projectTasks().first().title, u"Order cedar boards"_s);
    EXPECT_EQ(tab.sections().first().toMap().value(u"id"_s), u"today"_s);
    EXPECT_EQ(tab.countsText(), u"1 open"_s);

    // What the user typed while the add ran stays.
    tab.setDraftTask(u"Paint"_s);
    tab.submitDraft();
    // The draft changes between submit and success. Clearing the field on success without
    // comparing it to the submitted text would throw away "Paint the door".
    tab.setDraftTask(u"Paint the door"_s);
    gated.release(u"insertTask"_s);
    ASSERT_TRUE(waitUntil([&] { return model.projectTasks().size() == 2; }, 5000));
    EXPECT_EQ(tab.draftTask(), u"Paint the door"_s);
}

TEST_F(ProjectTasksViewTest, MenuActionsGoThroughTheStoreAndOnlyForThePagesTasks)
{
    JournalTask foreign = task(9, 0);
    // Three tasks are loaded and two belong to the page; the foreign one is in the store but must
    // stay out of the model.
    loadProjectTasks({task(1, 0), task(2, -2), foreign}, {foreign.id});
    ASSERT_EQ(model.projectTasks().size(), 2);

    EXPECT_TRUE(tab.onActionsIds().contains(viewTaskText(1)));
    tab.toggleOnActions(viewTaskText(1));
    ASSERT_TRUE(waitUntil([&] { return !tab.onActionsIds().contains(viewTaskText(1)); }, 5000));
    // Two tasks are open and one was just taken off the list, which gives one on each side.
    EXPECT_EQ(tab.countsText(), u"1 on Actions \u00B7 1 suggested"_s);

    tab.moveTo(viewTaskText(2), u"q3"_s);
    ASSERT_TRUE(waitUntil([&] { return store.taskWithId(viewTaskId(2))->eisenhowerQuadrant == EisenhowerQuadrant::q3; }, 5000));

    // Another project's task, a bad quadrant and text that is no id change nothing.
    taskData.calls.clear();
    tab.toggle(viewTaskText(9));
    tab.deleteTask(viewTaskText(9));
    tab.moveTo(viewTaskText(1), u"q5"_s);
    tab.toggleOnActions(u"not an id"_s);
    // Gives a write started by one of the four calls the chance to run, so the empty call list
    // means that nothing was started.
    QCoreApplication::processEvents();
    EXPECT_TRUE(taskData.calls.isEmpty()) << taskData.calls.join(u", "_s).toStdString();

    tab.deleteTask(viewTaskText(2));
    ASSERT_TRUE(waitUntil([&] { return model.projectTasks().size() == 1; }, 5000));
    // With Task 2 gone, Task 1, due today, is the last one left, and a section without tasks is
    // not listed.
    EXPECT_EQ(tab.sections().size(), 1);

    QList<EntryOpenRequest> opened;
    QObject observer;
    // Opening an entry is a posted request, not a direct call into the window, so the test listens
    // for it and unpacks its payload.
    notifications.addObserver(MainWindowRequests::openEntry, &observer, [&](const Notification &posted) {
        opened.append(MainWindowRequests::payload(posted).value<EntryOpenRequest>());
    });
    const QUuid note = QUuid::fromString(u"7C1E0000-0000-4000-8000-0000000000AA");
    tab.openDetail(viewTaskText(1));
    EXPECT_EQ(tab.detailTaskId(), viewTaskText(1));
    // The request carries both ids, the note to open and the task it was opened from.
    tab.openEntry(upperText(note), tab.detailTaskId());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().entryId, note);
    EXPECT_EQ(opened.first().taskId, viewTaskId(1));
}

TEST_F(ProjectTasksViewTest, RendersSectionsAndTheCompletedGroup)
{
    JournalTask done = task(5, -1);
    done.isCompleted = true;
    done.title = u"Clear the old shed"_s;
    JournalTask overdue = task(1, -3);
    overdue.title = u"Ask the council about the permit"_s;
    JournalTask today = task(2, 0);
    today.title = u"Order cedar boards"_s;
    today.addedToTodoList = false;
    JournalTask week = task(3, 4);
    week.title = u"Paint the door"_s;
    JournalTask week2 = task(4, 5);
    week2.title = u"Fit the hinges"_s;
    loadProjectTasks({overdue, today, week, week2, done});

    QQuickWindow *window = show(u"ProjectTasksView { anchors.fill: parent; tasksState: tabState }"_s, &tab);
    ASSERT_NE(window, nullptr);
    // Four tasks are open and one of them is off the list, which gives 3 and 1; the completed task
    // is in neither number.
    EXPECT_EQ(item(u"projectTasksCounts"_s)->property("text").toString(), u"3 on Actions \u00B7 1 suggested"_s);
    EXPECT_EQ(item(u"projectTasksAddField"_s)->property("placeholderText").toString(),
              u"Add a task to Garden shed\u2026"_s);
    EXPECT_TRUE(shows(u"projectTasksSection_overdue"_s));
    EXPECT_TRUE(shows(u"projectTasksSection_thisWeek"_s));
    // Four open tasks make three sections, because those due in 4 and 5 days share thisWeek.
    ASSERT_EQ(tab.sections().size(), 3);
    // The tab's state gives headings in capitals, while the model's own section titles are written
    // like "Today".
    EXPECT_EQ(tab.sections().first().toMap().value(u"title"_s), u"OVERDUE"_s);
    EXPECT_TRUE(shows(u"projectTasksCompleted"_s));
    EXPECT_FALSE(shows(u"projectTasksEmpty"_s));
    tab.setCompletedExpanded(true);
    tab.setDraftTask(u"Buy felt"_s);
    QCoreApplication::processEvents();
    // The add button is checked with a draft in the field, so the text is set before the events
    // are processed.
    EXPECT_TRUE(shows(u"projectTasksAdd"_s));
    EXPECT_FALSE(harness.saveGrab(u"project-tasks-sections"_s).isEmpty());

    tab.setShowCompleted(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shows(u"projectTasksCompleted"_s));
    // Hiding the completed group leaves the counts as they were, since they cover open tasks
    // alone.
    EXPECT_EQ(item(u"projectTasksCounts"_s)->property("text").toString(), u"3 on Actions \u00B7 1 suggested"_s);

    // Reloads the store while the window is open, so the tab has to change to its empty state by
    // itself.
    loadProjectTasks({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows(u"projectTasksEmpty"_s));
    EXPECT_EQ(item(u"projectTasksCounts"_s)->property("text").toString(), u"0 open"_s);
    EXPECT_FALSE(harness.saveGrab(u"project-tasks-empty"_s).isEmpty());
}

// A project of thousands of tasks: the tab builds the rows in and near its view, not the list, with the
// right counts, and the end of the list (the completed group, open) is reached by scrolling.
TEST_F(ProjectTasksViewTest, ALongListBuildsOnlyTheRowsNearTheView)
{
    constexpr int count = 3000;
    QList<JournalTask> tasks;
    for (int n = 1; n <= count; ++n) {
        // n % 5 - 1 spreads the due days from yesterday to three days ahead, so the list has
        // several headings. Each tenth task is off the list, 300 of 3000, which leaves the 2700 on
        // Actions expected below.
        JournalTask made = task(n, n % 5 - 1, n * 16.0);
        made.addedToTodoList = n % 10 != 0;
        tasks << made;
    }
    for (int n = count + 1; n <= count + 2; ++n) {
        JournalTask done = task(n, 0);
        done.isCompleted = true;
        // Task 3001 was completed one hour before noon and Task 3002 two hours before, which
        // settles their order: 3002 is the last row of the list.
        done.completedAt = noon().addSecs(-3600 * (n - count));
        tasks << done;
    }
    loadProjectTasks(tasks);
    // The group is opened so that its two rows are part of the list.
    tab.setCompletedExpanded(true);

    QQuickWindow *window = show(u"ProjectTasksView { anchors.fill: parent; tasksState: tabState }"_s, &tab);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    // Counts row items by their name prefix, walking the visual tree from the window's content
    // item. Hidden rows count too, since the point is how many were built.
    const auto built = [&] {
        int rows = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            rows += at->objectName().startsWith(u"projectTaskRow_"_s);
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return rows;
    };
    EXPECT_EQ(item(u"projectTasksCounts"_s)->property("text").toString(), u"2700 on Actions \u00B7 300 suggested"_s);
    // The lower bound catches a list that shows nothing, which would pass the upper bound easily.
    EXPECT_GT(built(), 3);
    EXPECT_LE(built(), 40) << "rows built for a window of 640 pixels";
    QQuickItem *list = item(u"projectTasksRows"_s);
    ASSERT_NE(list, nullptr);
    int sectionRows = 0;
    for (const QVariant &section : tab.sections())
        sectionRows += 1 + int(section.toMap().value(u"ids"_s).toStringList().size());
    // Each section adds its heading and one row per task; the completed group adds one heading and
    // two rows. The list knows all of them although few are built.
    EXPECT_EQ(list->property("count").toInt(), sectionRows + 1 + 2) << "every task, its headings and the completed group";

    // Called by name, because the item is held here as a plain QQuickItem, which has no such
    // method.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QCoreApplication::processEvents();
    // The group's heading can be found now that the view has reached it; far from the view, rows
    // are not built and a lookup gives null.
    QQuickItem *completed = item(u"projectTasksCompleted"_s);
    ASSERT_NE(completed, nullptr);
    EXPECT_TRUE(completed->isVisible());
    EXPECT_EQ(findVisual(completed, u"completedCount"_s)->property("text").toString(), u"2"_s);
    QQuickItem *last = item(u"projectTaskRow_"_s + viewTaskText(count + 2));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(findVisual(last, u"taskRowTitle"_s)->property("text").toString(), u"Task %1"_s.arg(count + 2));
    EXPECT_LE(built(), 40) << "rows scrolled past are let go";
    // Rows handed on to other tasks as the view moved show their new task.
    std::function<void(QQuickItem *)> check = [&](QQuickItem *at) {
        // A hidden item is skipped together with everything beneath it, so the check covers what
        // can be seen.
        if (!at->isVisible())
            return;
        if (at->objectName().startsWith(u"projectTaskRow_"_s)) {
            // 15 is the length of "projectTaskRow_"; the rest of the name is the task's id. The
            // number has to change along with the prefix, or the id no longer parses and the store
            // lookup fails.
            const QUuid id = QUuid::fromString(at->objectName().mid(15));
            EXPECT_EQ(findVisual(at, u"taskRowTitle"_s)->property("text").toString(), store.taskWithId(id)->title);
        }
        for (QQuickItem *child : at->childItems())
            check(child);
    };
    check(window->contentItem());
    EXPECT_FALSE(harness.saveGrab(u"project-tasks-long-list-end"_s).isEmpty());
}

// Under the project's header strip (drawn first, so a row drawn outside the tab would cover it), rows
// scrolled up stay inside the tab.
TEST_F(ProjectTasksViewTest, ScrolledRowsStayInsideTheTab)
{
    QList<JournalTask> tasks;
    for (int n = 1; n <= 40; ++n)
        tasks << task(n, 0, n * 16.0);
    loadProjectTasks(tasks);
    // The strip has one flat colour and fills the top 60 units, and the tab begins right below it,
    // so a foreign pixel in the strip must come from the tab.
    QQuickWindow *window = show(u"Rectangle { width: parent.width; height: 60; color: \"#123456\" }\n"
                                "ProjectTasksView { y: 60; width: parent.width; height: parent.height - 60; tasksState: tabState }"_s,
                                &tab);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    QQuickItem *list = item(u"projectTasksRows"_s);
    ASSERT_NE(list, nullptr);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 20), Q_ARG(int, 1)); // ListView.Center
    QCoreApplication::processEvents();
    // Without this check a list that did not move would leave the strip intact and the test would
    // prove nothing.
    ASSERT_GT(list->property("contentY").toDouble(), 200) << "the list scrolled";
    const QImage picture = harness.grab();
    EXPECT_FALSE(harness.saveGrab(u"project-tasks-under-strip-scrolled"_s).isEmpty());
    // The picture can have more pixels than the window has units: at a scale of 2 the strip is 120
    // pixel rows high.
    const double scale = double(picture.width()) / window->width();
    int other = 0;
    for (int y = 0; y < int(60 * scale); ++y)
        for (int x = 0; x < picture.width(); ++x)
            other += (picture.pixel(x, y) & 0xffffff) != 0x123456;
    // The mask used above removes the alpha byte, so just the red, green and blue parts are
    // compared with the strip's colour.
    EXPECT_EQ(other, 0) << "pixels of rows drawn into the strip";
}

// The tab over the real task store writing to the backend double, with Return pressed in the real field.
class ProjectTasksOverTheBackendTest : public SignedInGatewayTest
{
protected:
    ProjectTasksOverTheBackendTest()
    {
        clock.advanceTo(QDateTime(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc()));
        signIn();
    }

    Project gardenShed() const
    {
        Project made;
        made.id = tabsProject;
        made.name = u"Garden shed"_s;
        return made;
    }

    // The order matters, as each member is built from earlier ones: the data store from the
    // collaboration service and id source, the task store from the data store, the model from the
    // task store and the tab from the model.
    CollaborationService collaboration{service};
    SequentialUuidSource uuids;
    SupabaseTaskDataStore taskData{service, collaboration, &uuids};
    TaskStore store{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    InMemoryPreferences preferences;
    // Before the window, so they outlive it.
    ProjectTasksViewModel model{gardenShed(), nullptr, std::nullopt,
                                ProjectTasksViewModel::Collaborators{store, preferences, clock, QTimeZone::utc()}};
    ProjectTasksViewState tab{model, notifications};
    QmlHarness harness;
};

TEST_F(ProjectTasksOverTheBackendTest, TwoReturnsWhileTheWriteIsHeldFileOneTask)
{
    const QByteArray tasksPath = "/rest/v1/journal_tasks";
    // The reply to a POST is held back until the test releases it, which keeps the first write
    // unfinished while more keys are pressed.
    backend.on("POST", tasksPath, ScriptedReply::heldUntilReleased(ScriptedReply{201, {}}));
    harness.engine().rootContext()->setContextProperty(u"tabState"_s, &tab);
    QQuickWindow *window = loadInlineWindow(harness, R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Projects
import QtQuick
Window {
    width: 760; height: 520; visible: true
    color: Palette.window
    ProjectTasksView { anchors.fill: parent; tasksState: tabState }
})");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *field = harness.findItem(u"projectTasksAddField"_s);
    ASSERT_NE(field, nullptr);
    // Key events go to the item with active focus, so without this the typed text would not reach
    // the field.
    field->forceActiveFocus();
    // Iterating over a std::string leaves out the terminating zero that a loop over the bare
    // literal would send as a key.
    for (const char key : std::string("Order cedar boards"))
        QTest::keyClick(window, key);
    ASSERT_EQ(tab.draftTask(), u"Order cedar boards"_s);

    QTest::keyClick(window, Qt::Key_Return);
    // Waiting for the held reply makes sure the first write is under way, so the next Return and
    // Enter arrive in the middle of it.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->property("text").toString(), u"Order cedar boards"_s) << "the title stays until it is written";
    // The task is in the model before the backend has answered, and the two extra key presses have
    // added no second one.
    EXPECT_EQ(model.projectTasks().size(), 1);

    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return tab.draftTask().isEmpty(); }));
    EXPECT_EQ(field->property("text").toString(), QString());
    // The requests are counted after the write has finished, so a repeat that was merely queued
    // behind it would show up as well.
    EXPECT_EQ(backend.requestsTo("POST", tasksPath).size(), 1);
    ASSERT_EQ(model.projectTasks().size(), 1);
    EXPECT_EQ(model.projectTasks().first().title, u"Order cedar boards"_s);

    // The next title is a task of its own.
    for (const char key : std::string("Fit hinges"))
        QTest::keyClick(window, key);
    // Replaces the held reply with an immediate one, so the second write needs no release.
    backend.on("POST", tasksPath, ScriptedReply{201, {}});
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return tab.draftTask().isEmpty(); }));
    // The count runs over the whole test: one request for each of the two titles.
    EXPECT_EQ(backend.requestsTo("POST", tasksPath).size(), 2);
    EXPECT_EQ(model.projectTasks().size(), 2);
}

} // namespace project_tasks_view
} // namespace quorvel::test
