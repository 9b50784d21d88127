// The detail sheet's save (only what changed) and its life with the store.
#include "TaskViewsFixture.h"

#include "TaskDetailSheetState.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The task itself carries office and its context carries garden, so an expectation on the project
// shows which of the two was read.
const QUuid garden = QUuid::fromString(u"3B000000-0000-4000-8000-0000000000B1"_s);
const QUuid office = QUuid::fromString(u"3B000000-0000-4000-8000-0000000000B2"_s);

// Leaves the quadrant and the to-do list flag at their defaults. The quadrant a draft starts with
// therefore comes from the low priority, and the sheet still offers to add the task to the
// actions.
JournalTask stored()
{
    JournalTask made;
    made.id = viewTaskId(1);
    made.title = u"Prune roses"_s;
    made.description = u"Front bed"_s;
    made.priority = TaskPriority::low;
    // A due day is held as midnight UTC of that date, and the expectations below compare against
    // exactly that instant.
    made.scheduledDate = QDateTime(QDate(2026, 12, 18), QTime(0, 0), QTimeZone::utc());
    made.projectId = office; // the context's project wins
    return made;
}

// The first slot is the project and the second the source entry, which is empty here.
const TaskContext inGarden{garden, std::nullopt, std::nullopt};

// Each case edits a fresh draft of the same task and then inspects the diff against that task, so
// no case depends on the one before it.
TEST(TaskDetailWrite, WritesOnlyWhatTheUserChanged)
{
    struct Case
    {
        const char *name;
        std::function<void(TaskDetailDraft &)> edit;
        std::function<void(const TaskDetailWrite &)> expect;
    };
    const QList<Case> cases{
        {"untouched", [](TaskDetailDraft &) {}, [](const TaskDetailWrite &w) { EXPECT_TRUE(w.isEmpty()); }},
        {"title padded", [](TaskDetailDraft &d) { d.title = u"  Prune roses now \n"_s; },
         [](const TaskDetailWrite &w) {
             // The spaces and the newline at the ends are dropped; the spaces between the words
             // stay.
             EXPECT_EQ(w.title, u"Prune roses now"_s);
             // An empty optional means the field is left alone, so one changed field must leave
             // the other five empty.
             EXPECT_FALSE(w.description || w.priority || w.scheduledDate || w.projectId || w.quadrant);
         }},
        {"blank title keeps the task's", [](TaskDetailDraft &d) { d.title = u"   "_s; },
         [](const TaskDetailWrite &w) { EXPECT_TRUE(w.isEmpty()); }},
        {"notes emptied clear them", [](TaskDetailDraft &d) { d.description = u" \n "_s; },
         [](const TaskDetailWrite &w) {
             // The optional is nested: the outer one says the field is written, the inner one
             // holds the new value, and an empty inner one clears it. Asserting the outer one
             // first keeps the next line from dereferencing nothing.
             ASSERT_TRUE(w.description);
             EXPECT_FALSE(w.description->has_value());
         }},
        {"another day", [](TaskDetailDraft &d) { d.day = QDate(2026, 12, 24); },
         [](const TaskDetailWrite &w) {
             EXPECT_EQ(w.scheduledDate, QDateTime(QDate(2026, 12, 24), QTime(0, 0), QTimeZone::utc()));
             EXPECT_FALSE(w.title || w.priority);
         }},
        {"no project clears it", [](TaskDetailDraft &d) { d.projectId.reset(); },
         [](const TaskDetailWrite &w) {
             // The draft began with garden from the context, so resetting it counts as a change.
             ASSERT_TRUE(w.projectId);
             EXPECT_FALSE(w.projectId->has_value());
         }},
        {"only the matrix", [](TaskDetailDraft &d) { d.quadrant = EisenhowerQuadrant::q1; },
         [](const TaskDetailWrite &w) {
             // changesDetails() leaves the quadrant out, since the matrix is written by a call of
             // its own.
             EXPECT_FALSE(w.changesDetails());
             EXPECT_EQ(w.quadrant, EisenhowerQuadrant::q1);
         }},
        {"only the priority", [](TaskDetailDraft &d) { d.priority = TaskPriority::high; },
         [](const TaskDetailWrite &w) {
             EXPECT_EQ(w.priority, TaskPriority::high);
             EXPECT_FALSE(w.quadrant) << "the matrix keeps its own choice";
         }},
    };
    const JournalTask task = stored();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TaskDetailDraft draft = TaskDetailDraft::of(task, inGarden);
        EXPECT_EQ(draft.quadrant, EisenhowerQuadrant::q3) << "low priority reads as DELEGATE";
        EXPECT_EQ(draft.projectId, garden);
        c.edit(draft);
        // The same context goes into the draft and the diff. The draft says garden and the task
        // says office, so comparing with the task's own project would report a change even in the
        // untouched case.
        c.expect(TaskDetailWrite::diff(task, inGarden, draft));
    }
    EXPECT_EQ(TaskDetailDraft::of(task, std::nullopt).projectId, std::nullopt) << "no context: no project";
}

class TaskDetailSheetTest : public TaskViewsTest
{
};

TEST_F(TaskDetailSheetTest, ShowsTheStoredDayAndWritesThePickedOneAsItsUtcDay)
{
    // West of UTC the user's clock already reads the 17th; the task is still due on the 18th.
    views.zone = QTimeZone("America/Los_Angeles");
    // Los Angeles is eight hours behind UTC in December, so 02:00 on the 18th is 18:00 on the 17th
    // there.
    clock.advanceTo(QDateTime(QDate(2026, 12, 18), QTime(2, 0), QTimeZone::utc()));
    loadTasks({stored()}, {{viewTaskId(1), inGarden}});
    TaskDetailSheetState sheet(views);
    sheet.setTaskIdText(viewTaskText(1));
    EXPECT_EQ(sheet.day(), QDate(2026, 12, 18));
    sheet.pickDay(2026, 11, 20); // the month grid counts months from 0
    sheet.done();
    // Midnight in Los Angeles would be 08:00 UTC, so this also shows that the picked day is not
    // converted from the user's zone.
    EXPECT_EQ(taskData.tasks.first().scheduledDate, QDateTime(QDate(2026, 12, 20), QTime(0, 0), QTimeZone::utc()));
}

TEST_F(TaskDetailSheetTest, DoneWritesOnlyChangedFieldsAndTheMatrixApart)
{
    loadTasks({stored()}, {{viewTaskId(1), inGarden}});
    TaskDetailSheetState sheet(views);
    QSignalSpy closed(&sheet, &TaskDetailSheetState::closeRequested);
    sheet.setTaskIdText(viewTaskText(1));
    ASSERT_TRUE(sheet.hasLoaded());
    sheet.done();
    // loadTasks() emptied the call list, so anything in it now would come from this sheet.
    EXPECT_EQ(gated.calls, QStringList()) << "untouched: no write";
    EXPECT_EQ(closed.size(), 1);

    TaskDetailSheetState again(views);
    again.setTaskIdText(viewTaskText(1));
    again.setQuadrantIndex(0);
    again.done();
    // The list has been collecting since the load, so a single entry proves that no detail write
    // went along with the quadrant.
    EXPECT_EQ(gated.calls, QStringList{u"setTaskQuadrant"_s});
    EXPECT_EQ(taskData.tasks.first().eisenhowerQuadrant, EisenhowerQuadrant::q1);
}

TEST_F(TaskDetailSheetTest, ATaskArrivingLateFillsTheEditorsAndNothingIsWrittenBefore)
{
    TaskDetailSheetState sheet(views);
    sheet.setTaskIdText(viewTaskText(1));
    EXPECT_FALSE(sheet.exists());
    EXPECT_EQ(sheet.heading(), u"Action");
    // There is no task to compare with yet, so save() must return without reaching the data store.
    sheet.save();
    EXPECT_EQ(gated.calls, QStringList());

    // The sheet already exists here. The store's load alone makes it pick up the task, with no
    // second setTaskIdText().
    loadTasks({stored()}, {{viewTaskId(1), inGarden}});
    EXPECT_TRUE(sheet.hasLoaded());
    EXPECT_EQ(sheet.title(), u"Prune roses");
    EXPECT_EQ(sheet.priorityIndex(), int(TaskPriority::low));
    sheet.done();
    EXPECT_EQ(gated.calls, QStringList()) << "the late task is not overwritten with placeholders";
}

// A sheet kept open while it is handed another task: what was edited goes to the task it showed, the editors then
// show the new task, and Done and Delete act on the new one only.
TEST_F(TaskDetailSheetTest, ASheetHandedAnotherTaskWritesTheFirstAndShowsTheSecond)
{
    JournalTask second = stored();
    second.id = viewTaskId(2);
    second.title = u"Water the fern"_s;
    second.description = u"Hall"_s;
    loadTasks({stored(), second}, {{viewTaskId(1), inGarden}, {viewTaskId(2), inGarden}});
    // Reads the data store and not the sheet, so it sees only what was really written. An unknown
    // id gives an empty title, which fails the comparisons below.
    const auto titleOf = [this](const QUuid &id) {
        for (const JournalTask &task : taskData.tasks)
            if (task.id == id)
                return task.title;
        return QString();
    };
    TaskDetailSheetState sheet(views);
    sheet.setTaskIdText(viewTaskText(1));
    sheet.setTitle(u"Prune roses today"_s);
    sheet.setShowDeleteConfirm(true);

    // Changing the id is what writes the pending title; neither save() nor done() has been called.
    sheet.setTaskIdText(viewTaskText(2));
    EXPECT_EQ(titleOf(viewTaskId(1)), u"Prune roses today"_s) << "the first task's edit is written to it";
    EXPECT_EQ(sheet.title(), u"Water the fern"_s);
    EXPECT_EQ(sheet.description(), u"Hall"_s);
    EXPECT_FALSE(sheet.showDeleteConfirm()) << "a delete asked for the first task does not stand for the second";

    sheet.setDescription(u"Hall, by the door"_s);
    sheet.done();
    EXPECT_EQ(titleOf(viewTaskId(2)), u"Water the fern"_s);
    EXPECT_EQ(titleOf(viewTaskId(1)), u"Prune roses today"_s);
    for (const JournalTask &task : taskData.tasks)
        EXPECT_EQ(task.description, task.id == viewTaskId(2) ? u"Hall, by the door"_s : u"Front bed"_s);
}

TEST_F(TaskDetailSheetTest, FollowsTheStoreForEverythingButTheEditors)
{
    JournalTask handed = stored();
    // Owned by one user and assigned to the signed-in one, which is what brings up the handed-over
    // notice.
    handed.ownerUserId = viewsBoss;
    handed.assignedToUserId = viewsUser;
    loadTasks({handed}, {{viewTaskId(1), TaskContext{garden, QUuid::fromString(u"E0000000-0000-4000-8000-0000000000E1"_s),
                                                     std::nullopt}}});
    TaskDetailSheetState sheet(views);
    sheet.setTaskIdText(viewTaskText(1));
    EXPECT_TRUE(sheet.showsHandedOverNotice());
    EXPECT_TRUE(sheet.showsAddToActions());
    EXPECT_EQ(sheet.sourceTitle(), u"Open source entry");

    // This edit stays in the sheet while completing and adding to the actions go straight to the
    // store. It is written only once openSource() saves.
    sheet.setTitle(u"Edited"_s);
    sheet.toggleCompleted();
    EXPECT_EQ(sheet.heading(), u"Completed");
    EXPECT_EQ(taskData.tasks.first().title, u"Prune roses") << "completion writes no edited field";
    sheet.addToActions();
    EXPECT_FALSE(sheet.showsAddToActions());

    QSignalSpy opened(&sheet, &TaskDetailSheetState::openEntryRequested);
    sheet.openSource();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().at(0).toString(), u"E0000000-0000-4000-8000-0000000000E1");
    EXPECT_EQ(opened.first().at(1).toString(), viewTaskText(1));
    EXPECT_EQ(taskData.tasks.first().title, u"Edited") << "the source button saves first";

    // The sheet follows the store, so it drops the deleted task without a reload.
    sheet.confirmDelete();
    EXPECT_FALSE(sheet.exists());
    EXPECT_TRUE(taskData.tasks.isEmpty());
}

} // namespace
} // namespace quorvel::test
