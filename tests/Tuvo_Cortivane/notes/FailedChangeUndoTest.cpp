// The note page's optimistic changes whose write fails after another change went through meanwhile: each
// failure undoes only its own change, so the page ends as the backend holds the note.
#include "ChatDetailPageFixture.h"

#include "EventWait.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Plays the same race once per table row: a first change is started and held at a gate, a second
// change is made, then the gate opens and the first change fails. The loop prepares the row's
// note, opens a page on it, runs the race, lets pending work settle and compares two short
// strings, one read from the page and one from the backend's side. Links and to-dos are held
// through the store, folder moves and extras through the script.
class FailedChangeUndoTest : public ChatDetailPageTest
{
protected:
    // The next call of `requirement` on the store waits at `gate`, then fails.
    void holdThenFail(const QString &requirement, const Gate &gate)
    {
        // The flag is shared with the lambda left in the store, so it lives on after this function
        // returns.
        auto fails = std::make_shared<bool>(true);
        store.holdNextCallOf.insert(requirement, [gate, fails] { return heldStoreWrite(gate, fails); });
    }
};

JournalTask todo(int n, const char *title)
{
    JournalTask task;
    // The digit completes the last group of twelve, so n must stay between 0 and 9.
    task.id = QUuid::fromString(u"D0000000-0000-4000-8000-00000000000"_s + QString::number(n));
    task.entryId = fixtureNoteId;
    task.title = QString::fromLatin1(title);
    task.order = n;
    return task;
}

// Keeps the order of the list, so a task put back in the wrong place shows up as a difference.
// Three tasks with the second one ticked, joined by commas, read "Alpha task,Bravo task ✓,Charlie
// task".
QStringList todoFaces(const QList<JournalTask> &tasks)
{
    QStringList faces;
    for (const JournalTask &task : tasks)
        faces.append(task.title + (task.isCompleted ? u" ✓"_s : QString()));
    return faces;
}

struct UndoCase
{
    const char *name;
    std::function<void(JournalEntry &)> note;
    // Starts the change whose answer is held, makes another change that the backend takes, then
    // releases the held answer as a failure.
    std::function<void(ChatDetailViewModel &)> run;
    // What the page shows and what the backend holds, which must agree.
    std::function<QString(const ChatDetailViewModel &)> shown;
    std::function<QString()> held;
};

TEST_F(FailedChangeUndoTest, AFailedChangeUndoesOnlyItselfWhereNothingChangedItSince)
{
    const QDateTime at(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    const QList<EntryReference> links{
        EntryReference{QUuid::fromString(u"A0000000-0000-4000-8000-00000000000a"_s), fixtureOwner, fixtureNoteId, QUuid::createUuid(), at},
        EntryReference{QUuid::fromString(u"B0000000-0000-4000-8000-00000000000b"_s), fixtureOwner, fixtureNoteId, QUuid::createUuid(), at},
        EntryReference{QUuid::fromString(u"C0000000-0000-4000-8000-00000000000c"_s), fixtureOwner, fixtureNoteId, QUuid::createUuid(), at}};
    // QUuid writes its hex digits in lowercase, so the three links read "a,b,c", and "a,c" once B
    // is gone.
    const auto linkIds = [](const QList<EntryReference> &references) {
        QStringList ids;
        for (const EntryReference &reference : references)
            ids.append(reference.id.toString(QUuid::WithoutBraces).left(1));
        return ids.join(u',');
    };
    const QUuid folderA = QUuid::fromString(u"F0000000-0000-4000-8000-00000000000a"_s);
    const QUuid folderB = QUuid::fromString(u"F0000000-0000-4000-8000-00000000000b"_s);
    // The folder the backend holds the note in: the last move it took.
    auto folderHeld = std::make_shared<std::optional<QUuid>>();

    const QList<UndoCase> cases{
        {"links: remove A (held), remove B, A fails",
         [](JournalEntry &) {},
         [&](ChatDetailViewModel &page) {
             // The store and the page start from the same three links; otherwise the final
             // comparison would differ before any change was made.
             store.references = links;
             page.links().setEntryReferences(links);
             Gate gate;
             holdThenFail(u"deleteEntryReference"_s, gate);
             // A QCoro task starts running when it is called, so the removal of A is already under
             // way and waiting at the gate when B is removed.
             QCoro::Task<bool> first = page.links().unlinkReference(links[0].id);
             EXPECT_TRUE(runTask(page.links().unlinkReference(links[1].id)));
             gate.release();
             EXPECT_FALSE(runTask(std::move(first)));
         },
         [&](const ChatDetailViewModel &page) { return linkIds(page.links().entryReferences()); },
         [&]() { return linkIds(store.references); }},
        {"to-dos: delete the first (held), tick the second, the delete fails",
         [](JournalEntry &note) { note.generatedTasks = {todo(0, "Alpha task"), todo(1, "Bravo task"), todo(2, "Charlie task")}; },
         [&](ChatDetailViewModel &page) {
             // Taken before the delete, so both ids stay at hand even if the page drops the first
             // task from its entry while the delete is held.
             const QList<JournalTask> tasks = page.entry().generatedTasks;
             Gate gate;
             holdThenFail(u"deleteTask"_s, gate);
             QCoro::Task<bool> first = page.tasks().deleteTask(tasks[0].id);
             // The tick is started while the delete is held but awaited only after the release, so
             // it need not finish before the delete has failed.
             QCoro::Task<bool> tick = page.tasks().setTaskCompleted(tasks[1].id, true);
             gate.release();
             EXPECT_FALSE(runTask(std::move(first)));
             EXPECT_TRUE(runTask(std::move(tick)));
         },
         [](const ChatDetailViewModel &page) { return todoFaces(page.entry().generatedTasks).join(u','); },
         [&]() { return todoFaces(store.entries.value(fixtureNoteId).generatedTasks).join(u','); }},
        {"folder: move to A (held), move to B, A fails",
         [](JournalEntry &) {},
         [&](ChatDetailViewModel &page) {
             Gate gate = script->hold(u"moveEntryToTheme"_s);
             QCoro::Task<> first = page.projects().moveToFolder(folderA);
             runTask(page.projects().moveToFolder(folderB));
             *folderHeld = folderB;
             // The failure is armed after the second move has finished and before the gate opens,
             // so that it meets the first move and not the second.
             script->fail(u"moveEntryToTheme"_s);
             gate.release();
             runTask(std::move(first));
         },
         [](const ChatDetailViewModel &page) {
             return page.entry().themeId ? page.entry().themeId->toString() : u"none"_s;
         },
         [folderHeld]() { return *folderHeld ? (*folderHeld)->toString() : u"none"_s; }},
        {"extras: remove the LinkedIn post (held), make a new one, the removal fails",
         [](JournalEntry &note) { note.linkedInPost = u"Old post"_s; },
         [&](ChatDetailViewModel &page) {
             Gate gate = script->hold(u"removeArtifact"_s);
             page.extras().removeExtra(ArtifactKind::linkedIn);
             settle();
             page.extras().generateExtra(ArtifactKind::linkedIn);
             // The new post has to be finished before the old removal fails. An undo that simply
             // put the earlier value back would then show "Old post" where "Made" is expected.
             EXPECT_TRUE(waitUntil([&] { return !page.extras().isMakingExtra(ArtifactKind::linkedIn); }, 5000));
             script->fail(u"removeArtifact"_s);
             gate.release();
             settle();
         },
         [](const ChatDetailViewModel &page) { return page.entry().linkedInPost.value_or(u"none"_s); },
         []() { return u"Made"_s; }},
    };
    for (const UndoCase &c : cases) {
        SCOPED_TRACE(c.name);
        JournalEntry note = fixtureNote();
        c.note(note);
        note = JournalEntry::make(note);
        // The page is new for each row, but the store and the script are the fixture's and serve
        // all rows, so a row has to use up the hold and the failure it arms.
        auto page = open(note);
        c.run(*page);
        settle();
        EXPECT_EQ(c.shown(*page).toStdString(), c.held().toStdString()) << "the page shows what the backend holds";
    }
}

} // namespace
} // namespace quorvel::test
