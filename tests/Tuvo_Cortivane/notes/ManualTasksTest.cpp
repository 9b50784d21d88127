// The to-do rows of a typed note in virtual time over the in-memory note store.
#include "ChatDetailPageFixture.h"
#include "ManualTaskRowState.h"
#include "ManualTasksSectionState.h"

#include "tasks/TaskStore.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// A fixed id lets the note, the row and the assertions name the same to-do.
const QUuid firstTodo = QUuid::fromString(u"D0000000-0000-4000-8000-000000000001"_s);

JournalEntry noteWithTodo()
{
    JournalEntry entry = fixtureNote();
    JournalTask task;
    task.id = firstTodo;
    task.entryId = fixtureNoteId;
    task.title = u"Buy nails"_s;
    entry.generatedTasks = {task};
    return entry;
}

// Drives the row's state object without QML, on the test's clock, so pauses pass only when a test
// advances it. The row is declared after the model and is therefore destroyed first; this matters
// because a row that goes away with unsaved words still writes them through the page.
class ManualTasksTest : public ChatDetailPageTest
{
protected:
    void SetUp() override
    {
        openWithRow();
        ASSERT_EQ(row->title(), u"Buy nails"_s);
    }
    // The to-do's id is set last, when the clock and page are in place, because the row reads its
    // title from the page. The last test calls this again to begin each case with a new model and
    // row.
    void openWithRow()
    {
        model = open(noteWithTodo());
        row = std::make_unique<ManualTaskRowState>();
        row->setClock(&clock);
        row->setTaskStore(nullptr);
        row->setPage(model.get());
        row->setTaskIdText(firstTodo.toString());
    }
    // Counts the updates the store has received so far; tests compare it with a value taken
    // beforehand, so writes made while opening do not matter.
    qsizetype updates() const { return store.entryUpdates.size(); }
    // The value() lookups give an empty title when the note or the to-do is missing, so a failed
    // save shows as a failed comparison.
    QString storedTitle() const { return store.entries.value(fixtureNoteId).generatedTasks.value(0).title; }
    void typeTitle(const QString &text)
    {
        // One change per keystroke, 100 ms apart.
        for (qsizetype i = 1; i <= text.size(); ++i) {
            // Sends growing prefixes: B, Bu, Buy and so on. The ten characters of "Buy screws"
            // take one second in all, longer than the pause itself, so a wait that did not restart
            // at each key would already have saved.
            row->setTitle(text.left(i));
            advance(100ms);
        }
    }

    std::shared_ptr<ChatDetailViewModel> model;
    std::unique_ptr<ManualTaskRowState> row;
};

TEST_F(ManualTasksTest, severalKeystrokesSendOneUpdateAfterThePause)
{
    const qsizetype before = updates();
    typeTitle(u"Buy screws"_s);
    EXPECT_EQ(updates(), before) << "nothing while typing goes on";
    // typeTitle has already let 100 ms pass after the last key, so the save is expected within 650
    // ms of it. The two seconds further down show that it is not repeated.
    advance(550ms);
    EXPECT_EQ(updates(), before + 1);
    EXPECT_EQ(storedTitle(), u"Buy screws"_s);
    EXPECT_EQ(model->entry().generatedTasks.first().title, u"Buy screws"_s);
    advance(2s);
    EXPECT_EQ(updates(), before + 1);
}

TEST_F(ManualTasksTest, blankOrUnchangedTitlesSendNothing)
{
    const qsizetype before = updates();
    // The titles are whitespace, a null string, and the stored title with space around it, which
    // counts as unchanged once trimmed. Each goes through both the timed save and saveNow, and
    // neither may send anything.
    for (const QString &title : {u" \n\t "_s, QString(), u"  Buy nails \n"_s}) {
        row->setTitle(title);
        advance(1s);
        row->saveNow();
        settle();
    }
    EXPECT_EQ(updates(), before);
    EXPECT_EQ(storedTitle(), u"Buy nails"_s);
    EXPECT_EQ(row->title(), u"  Buy nails \n"_s) << "the field keeps what was typed";
}

TEST_F(ManualTasksTest, leavingWithinThePauseStillSaves)
{
    const qsizetype before = updates();
    row->setTitle(u"Buy nails and glue"_s);
    advance(200ms);
    ASSERT_TRUE(row->hasPendingSave());
    row.reset(); // the row leaves the screen
    settle();
    EXPECT_EQ(updates(), before + 1);
    EXPECT_EQ(storedTitle(), u"Buy nails and glue"_s);
    advance(1s);
    // The remaining wait has run out by now; a timer that outlived the row would have sent a
    // second update.
    EXPECT_EQ(updates(), before + 1) << "the cancelled wait sends nothing more";
}

// A kept row is handed another to-do when a row above it goes: what was typed for the first is written to the
// first, and the row then shows and writes the second's words, never the first's under the second's id.
TEST_F(ManualTasksTest, aRowHandedAnotherToDoShowsAndWritesThatOne)
{
    const QUuid secondTodo = QUuid::fromString(u"D0000000-0000-4000-8000-000000000002"_s);
    JournalEntry entry = noteWithTodo();
    JournalTask second;
    second.id = secondTodo;
    second.entryId = fixtureNoteId;
    second.title = u"Buy glue"_s;
    entry.generatedTasks.append(second);
    // The model and row from SetUp know a note with one to-do, so both are replaced by a pair
    // opened on the note with two.
    model = open(entry);
    row = std::make_unique<ManualTaskRowState>();
    row->setClock(&clock);
    row->setTaskStore(nullptr);
    row->setPage(model.get());
    row->setTaskIdText(firstTodo.toString());
    ASSERT_EQ(row->title(), u"Buy nails"_s);
    const auto storedTitleOf = [&](const QUuid &id) {
        for (const JournalTask &task : store.entries.value(fixtureNoteId).generatedTasks)
            if (task.id == id)
                return task.title;
        return QString();
    };

    row->setTitle(u"Buy nails and screws"_s);
    // Shorter than the pause, so the first title is still unsaved when the row is handed the other
    // id. The change of id itself has to write it, under the old id.
    advance(100ms);
    row->setTaskIdText(secondTodo.toString());
    settle();
    EXPECT_EQ(row->title(), u"Buy glue"_s) << "the row shows the to-do it now stands for";
    EXPECT_EQ(storedTitleOf(firstTodo), u"Buy nails and screws"_s) << "what was typed went to the first to-do";
    EXPECT_EQ(storedTitleOf(secondTodo), u"Buy glue"_s);

    row->setTitle(u"Buy glue sticks"_s);
    advance(1s);
    settle();
    EXPECT_EQ(storedTitleOf(secondTodo), u"Buy glue sticks"_s);
    EXPECT_EQ(storedTitleOf(firstTodo), u"Buy nails and screws"_s) << "the first kept its words";
}

TEST_F(ManualTasksTest, addKeepsFieldsOnlyOnFailureAndTicksShowAtOnce)
{
    ManualTasksSectionState section;
    section.setPageObject(model.get());
    section.setNewTitle(u"   "_s);
    EXPECT_FALSE(section.canAdd());
    section.addTodo();
    settle();
    EXPECT_EQ(model->entry().generatedTasks.size(), 1);

    section.setNewTitle(u"Call Ann"_s);
    section.setNewDescription(u"about the roof"_s);
    // Makes the next store write throw, so the first add fails. The retry below succeeds without
    // setting the fields again, which proves they were kept.
    store.failNext = std::make_exception_ptr(std::runtime_error("offline"));
    section.addTodo();
    settle();
    EXPECT_EQ(section.newTitle(), u"Call Ann"_s);
    EXPECT_FALSE(model->autosave().manualEntryError().value_or(QString()).isEmpty());

    section.addTodo();
    settle();
    EXPECT_EQ(section.newTitle(), QString());
    EXPECT_EQ(section.newDescription(), QString());
    ASSERT_EQ(section.taskIds().size(), 2);
    EXPECT_EQ(model->entry().generatedTasks.last().title, u"Call Ann"_s);

    row->toggleCompleted();
    // Checked before settle, while the write may still be under way, so the tick must come from
    // the model's copy and not from the store.
    EXPECT_TRUE(row->isCompleted()) << "the page model changes its copy before it saves";
    settle();
    EXPECT_TRUE(store.entries.value(fixtureNoteId).generatedTasks.value(0).isCompleted);
}

TEST_F(ManualTasksTest, aSecondReturnWhileTheAddIsWrittenAddsNothing)
{
    ManualTasksSectionState section;
    section.setPageObject(model.get());
    section.setNewTitle(u"Call Ann"_s);
    // Holds the first add in the middle of its write, so the second addTodo arrives while it is
    // still going on. The count of two afterwards is the original to-do plus one new one.
    Gate held = holdNextStoreWrite(false);
    section.addTodo();
    settle();
    section.addTodo();
    settle();
    EXPECT_EQ(section.newTitle(), u"Call Ann"_s) << "kept until the to-do is written";
    held.release();
    // One settle may not be enough for the released write and the steps that wait on it, so
    // several rounds are run before the result is read.
    for (int turn = 0; turn < 4; ++turn)
        settle();
    EXPECT_EQ(section.newTitle(), QString());
    const QList<JournalTask> stored = store.entries.value(fixtureNoteId).generatedTasks;
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].title, u"Call Ann"_s);
    EXPECT_EQ(model->entry().generatedTasks.size(), 2);

    // The block on adding must end with the write, or the section would accept nothing more.
    section.setNewTitle(u"Order tiles"_s);
    section.addTodo();
    settle();
    EXPECT_EQ(store.entries.value(fixtureNoteId).generatedTasks.size(), 3) << "the next one goes through";
}

TEST_F(ManualTasksTest, anAddDuringACompletionKeepsBoth)
{
    // The completion is stopped before it reaches the store, and the add starts meanwhile. If
    // either write put back a list read before the other, the tick or the new to-do would be lost.
    Gate completion = holdNextStoreWrite(false);
    row->toggleCompleted();
    settle();
    ManualTasksSectionState section;
    section.setPageObject(model.get());
    section.setNewTitle(u"Call Ann"_s);
    section.addTodo();
    settle();
    completion.release();
    for (int turn = 0; turn < 4; ++turn)
        settle();
    const QList<JournalTask> stored = store.entries.value(fixtureNoteId).generatedTasks;
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0].isCompleted);
    EXPECT_EQ(stored[1].title, u"Call Ann"_s);
    EXPECT_EQ(section.newTitle(), QString());
}

// Another device changes one field of the to-do while its row is on screen; the user changes the other: the
// save writes only the user's field, and the other device's value stays in the note.
TEST_F(ManualTasksTest, aSaveWritesOnlyTheFieldTheUserChanged)
{
    struct Case
    {
        const char *name;
        std::function<void(JournalTask &)> elsewhere;
        std::function<void(ManualTaskRowState &)> edit;
        QString title;
        std::optional<QString> description;
    };
    const QList<Case> cases{
        {"the notes changed elsewhere, the title here",
         [](JournalTask &task) { task.description = u"from the phone"_s; },
         [](ManualTaskRowState &row) { row.setTitle(u"Buy screws"_s); }, u"Buy screws"_s, u"from the phone"_s},
        {"the title changed elsewhere, the notes here", [](JournalTask &task) { task.title = u"Buy nails (phone)"_s; },
         [](ManualTaskRowState &row) { row.setDescription(u"a big box"_s); }, u"Buy nails (phone)"_s, u"a big box"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the stored note back to its first form and opens it again, so the second case does
        // not start from what the first one wrote.
        store.entries[fixtureNoteId] = noteWithTodo();
        openWithRow();
        // Changes the store behind the open model, so the row still holds the old value of that
        // field. A save that sent the whole to-do would overwrite the new value with it.
        c.elsewhere(store.entries[fixtureNoteId].generatedTasks[0]);
        c.edit(*row);
        row->saveNow();
        settle();
        const JournalTask stored = store.entries.value(fixtureNoteId).generatedTasks.value(0);
        EXPECT_EQ(stored.title, c.title);
        EXPECT_EQ(stored.description, c.description);
    }
}

} // namespace
} // namespace quorvel::test
