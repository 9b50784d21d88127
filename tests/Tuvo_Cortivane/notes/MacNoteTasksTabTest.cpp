// The tasks tab over a private task store: this note's tasks in store order, the highlighted row, the
// check box and the Actions button, and the empty states (offscreen renders under test-output/).
#include "MacNoteTasksTabState.h"
#include "NoteTabsFixture.h"
#include "EventWait.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The tab is a member beside the store wiring, so a test gets a new state object that already
// knows its store and note when the body starts. It is driven directly, without QML, except in the
// render test, which uses the state object the page creates.
class MacNoteTasksTab : public NoteTabsTest
{
protected:
    void SetUp() override
    {
        tab.setTaskStore(&taskStore);
        tab.setEntryId(fixtureNoteId);
    }

    // Keeps the tab's order, so comparing two such lists checks the order as well as the
    // membership.
    QList<QUuid> listedIds() const
    {
        QList<QUuid> ids;
        for (const JournalTask &task : tab.tasks())
            ids.append(task.id);
        return ids;
    }

    MacNoteTasksTabState tab;
};

TEST_F(MacNoteTasksTab, listsOnlyThisNotesTasksInStoreOrder)
{
    const QUuid otherNote = QUuid::createUuid();
    // Tasks 3 and 2 belong to the fixture note, 1 to another note and 4 to none, so two of the
    // four may pass the filter. The expected order is read back from the store, so the test does
    // not depend on how the store sorts.
    loadTasks({noteTask(3, fixtureNoteId), noteTask(1, otherNote), noteTask(4, std::nullopt), noteTask(2, fixtureNoteId, true)});
    QList<QUuid> storeOrder;
    for (const JournalTask &task : taskStore.tasks()) {
        if (task.entryId == fixtureNoteId)
            storeOrder.append(task.id);
    }
    EXPECT_EQ(listedIds(), storeOrder);
    // Without this count the comparison above would also pass if both lists were empty.
    EXPECT_EQ(listedIds().size(), 2);

    // A task without a note is never listed, whatever the tab's note.
    tab.setEntryId(QUuid());
    // Task 4 is still loaded, so a filter that turned a missing note into a null id would list it
    // here.
    EXPECT_TRUE(tab.tasks().isEmpty());
}

TEST_F(MacNoteTasksTab, emptyStatesFollowProcessing)
{
    // No task has been loaded yet, so the processing flag alone decides between the two empty
    // states.
    tab.setIsProcessing(true);
    EXPECT_EQ(tab.content(), u"finding"_s);
    tab.setIsProcessing(false);
    EXPECT_EQ(tab.content(), u"none"_s);
    tab.setIsProcessing(true);
    loadTasks({noteTask(1, fixtureNoteId)});
    EXPECT_EQ(tab.content(), u"list"_s) << "a first task shows while processing goes on";
}

TEST_F(MacNoteTasksTab, onlyTheFlashingRowIsHighlighted)
{
    loadTasks({noteTask(1, fixtureNoteId), noteTask(2, fixtureNoteId), noteTask(3, fixtureNoteId)});
    const QString second = tab.tasks().at(1).id.toString(QUuid::WithoutBraces);
    tab.setFlashingTaskIdText(second);
    const QVariantList rows = tab.rows();
    for (int index = 0; index < rows.size(); ++index)
        EXPECT_EQ(rows.at(index).toMap().value(u"flashing"_s).toBool(), index == 1) << index;
    // Task 99 was never loaded, so the flash on the second row has to go out and no other row may
    // take it over.
    tab.setFlashingTaskIdText(noteTaskId(99).toString());
    for (const QVariant &row : tab.rows())
        EXPECT_FALSE(row.toMap().value(u"flashing"_s).toBool()) << "an id of no listed task highlights nothing";
}

TEST_F(MacNoteTasksTab, rowActionsReachTheStore)
{
    loadTasks({noteTask(1, fixtureNoteId, true), noteTask(2, fixtureNoteId)});
    const QString done = noteTaskId(1).toString(QUuid::WithoutBraces);
    const QString open = noteTaskId(2).toString(QUuid::WithoutBraces);
    QStringList opened;
    QObject::connect(&tab, &MacNoteTasksTabState::openRequested, [&opened](const QString &id) { opened.append(id); });

    // The second argument is the state the row shows now, not the wanted one: passing true for a
    // completed task writes false. setOnActions below takes the wanted value instead, so true puts
    // the task on the list.
    tab.toggle(done, true);
    settle();
    EXPECT_FALSE(taskData.tasks.first().isCompleted) << "ticking a completed task completes it false";
    tab.toggle(open, false);
    settle();
    EXPECT_TRUE(taskData.tasks.at(1).isCompleted);
    tab.setOnActions(open, true);
    settle();
    EXPECT_TRUE(taskData.tasks.at(1).addedToTodoList);
    // The filter keeps the calls whose name contains the text, which leaves out reads and shows
    // that both toggles use the same store call.
    const QStringList writes = taskData.calls.filter(u"setTask"_s);
    EXPECT_EQ(writes, (QStringList{u"setTaskCompleted"_s, u"setTaskCompleted"_s, u"setTaskOnTodoList"_s}));

    const qsizetype callsBefore = taskData.calls.size();
    tab.open(open);
    EXPECT_EQ(opened, QStringList{open});
    EXPECT_EQ(taskData.calls.size(), callsBefore) << "opening changes nothing";
}

const QByteArray tasksBody = R"(
    MacNoteTasksTab {
        objectName: "tasksTab"
        x: 20; y: 20
        width: 480
        entryId: noteId
        isProcessing: noteProcessing
        flashingTaskId: noteFlash
    }
)";

TEST_F(MacNoteTasksTab, rendersTheListAndTheEmptyStates)
{
    loadTasks({noteTask(1, fixtureNoteId, true), noteTask(2, fixtureNoteId), noteTask(3, fixtureNoteId)});
    // The QML body binds to these three names, so they are set before the page is shown. Changing
    // them later in the test drives the same bindings again.
    QQmlContext *context = harness.engine().rootContext();
    context->setContextProperty(u"noteId"_s, fixtureNoteId.toString(QUuid::WithoutBraces));
    context->setContextProperty(u"noteProcessing"_s, false);
    context->setContextProperty(u"noteFlash"_s, noteTaskId(2).toString(QUuid::WithoutBraces));
    auto page = open(fixtureNote());
    ASSERT_NE(show(page, tasksBody, 520, 200), nullptr);
    auto *state = qobject_cast<MacNoteTasksTabState *>(stateOf(u"tasksTab"_s, "tabState"));
    ASSERT_NE(state, nullptr);
    // QML made this state object itself, so it is given the private store here; the fixture's own
    // tab plays no part. The list appears after this step, hence the wait.
    state->setTaskStore(&taskStore);
    ASSERT_TRUE(test::waitUntil([&] { return shown(u"tasksList"_s); }, 10000));
    // Rows follow the store's order; find each task's row.
    const auto rowOf = [state](int n) {
        const QVariantList rows = state->rows();
        for (int index = 0; index < rows.size(); ++index) {
            if (rows.at(index).toMap().value(u"id"_s).toString() == noteTaskId(n).toString(QUuid::WithoutBraces))
                return index;
        }
        return -1;
    };
    // Here n is the task number and rowOf(n) its place on screen. Task 2 is the flashing one, so
    // its overlay stands at 0.18 and the other two at 0.
    for (int n = 1; n <= 3; ++n)
        EXPECT_DOUBLE_EQ(findVisualItem(window, u"taskFlash%1"_s.arg(rowOf(n)))->opacity(), n == 2 ? 0.18 : 0.0) << n;
    render(u"note-tasks-tab"_s);

    // The check box of the completed task un-completes it.
    QQuickItem *check = findVisualItem(findVisualItem(window, u"taskRow%1"_s.arg(rowOf(1))), u"taskRowCheck"_s);
    ASSERT_NE(check, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, check->mapToScene(QPointF(check->width() / 2, check->height() / 2)).toPoint());
    settle();
    EXPECT_FALSE(taskData.tasks.first().isCompleted);

    // A fresh random id matches no stored task, which empties the list without touching the store;
    // the processing flag then picks the empty state.
    context->setContextProperty(u"noteId"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
    context->setContextProperty(u"noteProcessing"_s, true);
    EXPECT_TRUE(shown(u"tasksFinding"_s));
    render(u"note-tasks-tab-finding"_s);
    context->setContextProperty(u"noteProcessing"_s, false);
    EXPECT_TRUE(shown(u"tasksNone"_s));
    EXPECT_EQ(text(u"tasksNone"_s), u"No tasks in this note."_s);
    render(u"note-tasks-tab-none"_s);
}

} // namespace
} // namespace quorvel::test
