// The note page's requests: retry, questions, projects, sharing state, linked notes, to-dos and folder.
#include "ChatDetailPageFixture.h"

#include "LogCapture.h"

#include "backend/BackendError.h"
#include "editing/EntryEditError.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Adds nothing to the inherited page fixture; the tests use its store, its scripted backend, its
// clock, the signed-in user and the count of announcements. GoogleTest builds a new fixture object
// for each test, so counters, armed failures and held gates never carry over from one test to the
// next.
class ChatDetailRequestsTest : public ChatDetailPageTest
{
};

JournalEntry failedTypedNote()
{
    // An untitled typed note whose processing failed goes back to processing.
    JournalEntry entry = fixtureNote(EntrySourceType::text, ProcessingStatus::failed);
    entry.title.reset();
    // The leftover step gives the retry test something to check: a retry has to clear it together
    // with the failed status.
    entry.processingStep = ProcessingStep::transcribing;
    return entry;
}

// The held store write keeps the first retry suspended halfway, so the second one meets a retry in
// progress. The counted fetchEntry calls show that the second one stops before it reaches the
// store.
TEST_F(ChatDetailRequestsTest, retryRunsOnceAtATimeAndPutsTheNoteBackToPending)
{
    auto model = open(failedTypedNote());
    // The gate has to be in place before the retry is called. A QCoro task runs at once up to its
    // first suspension, which is why isRetrying() can be checked without turning the event loop.
    Gate write = holdNextStoreWrite(false);
    QCoro::Task<> first = model->retryProcessing();
    ASSERT_TRUE(model->sheets().isRetrying());
    runTask(model->retryProcessing()); // returns at once
    EXPECT_EQ(store.calls.filter(u"fetchEntry"_s).size(), 1) << "the second retry asks for nothing";

    write.release();
    runTask(std::move(first));
    EXPECT_FALSE(model->sheets().isRetrying());
    EXPECT_EQ(model->entry().processingStatus, ProcessingStatus::pending);
    // Going back to pending also drops the old step; the update time moves to the clock's present,
    // and the lists hear of it once.
    EXPECT_FALSE(model->entry().processingStep);
    EXPECT_EQ(model->entry().updatedAt, clock.now());
    EXPECT_EQ(announcements, 1);
    EXPECT_FALSE(model->sheets().topBanner());
}

TEST_F(ChatDetailRequestsTest, aRetryThatCannotBeDoneTellsTheListsAndOtherFailuresShowTheBanner)
{
    // A completed note cannot be retried: no banner, the lists re-read the note.
    auto settled = open(fixtureNote());
    // The old banner is planted so that the check below proves a retry takes it away, not merely
    // that it sets none.
    settled->setTopBanner(u"old"_s);
    runTask(settled->retryProcessing());
    EXPECT_FALSE(settled->sheets().topBanner());
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(settled->entry().processingStatus, ProcessingStatus::completed);
    EXPECT_FALSE(settled->sheets().isRetrying());

    auto failed = open(failedTypedNote());
    // This failure hits the next store call, whichever that is, so the retry ends before the
    // note's status has changed.
    store.failNext = std::make_exception_ptr(std::runtime_error("offline"));
    runTask(failed->retryProcessing());
    EXPECT_EQ(failed->sheets().topBanner(), u"Couldn't retry this note. Check your connection and try again."_s);
    EXPECT_EQ(failed->entry().processingStatus, ProcessingStatus::failed) << "the note is left as it was";
    // Still the one announcement from the settled note above: a retry that fails on the connection
    // announces nothing.
    EXPECT_EQ(announcements, 1);
    EXPECT_FALSE(failed->sheets().isRetrying());
}

// The question is added to the history before the backend answers. Success then replaces the whole
// history with the one sent back, while failure takes the question out again.
TEST_F(ChatDetailRequestsTest, aQuestionShowsAtOnceAndAFailedOneLeavesTheHistoryAsItWas)
{
    JournalEntry entry = fixtureNote();
    ChatMessage earlier{QUuid::createUuid(), u"assistant"_s, u"Hello"_s, clock.now(), std::nullopt};
    entry.chatHistory = {earlier};
    auto model = open(entry);

    // Only white space is left here, so the question is refused with false before any request is
    // made.
    EXPECT_FALSE(runTask(model->composerState().askQuestion(u"  \n "_s)));
    EXPECT_TRUE(script->calls.isEmpty());

    Gate answer = script->hold(u"chat"_s);
    // The answer holds the whole conversation, not just the new message. The history goes from 1
    // message to 2 while the question waits, and to these 3 once the answer is in; adding the
    // answer to the local list instead would repeat messages.
    chatAnswer = {earlier, ChatMessage{QUuid::createUuid(), u"user"_s, u"Why?"_s, clock.now(), std::nullopt},
                  ChatMessage{QUuid::createUuid(), u"assistant"_s, u"Because."_s, clock.now(), std::nullopt}};
    QCoro::Task<bool> asking = model->composerState().askQuestion(u"  Why? "_s);
    // The call has already run up to the gate, so the question shows next to the earlier message,
    // trimmed from "  Why? " to "Why?".
    ASSERT_EQ(model->entry().chatHistory.size(), 2);
    EXPECT_EQ(model->entry().chatHistory.last().content, u"Why?"_s);
    EXPECT_EQ(model->entry().chatHistory.last().role, u"user"_s);
    EXPECT_FALSE(runTask(model->composerState().askQuestion(u"Another"_s))) << "one question at a time";
    answer.release();
    EXPECT_TRUE(runTask(std::move(asking)));
    EXPECT_EQ(model->entry().chatHistory, chatAnswer);
    EXPECT_EQ(announcements, 1);

    // Keeps the three messages as they stand, so the comparison below also notices a changed order
    // or a leftover question.
    const QList<ChatMessage> before = model->entry().chatHistory;
    script->fail(u"chat"_s, std::make_exception_ptr(EntryEditError::network(u"The network connection was lost."_s)));
    EXPECT_FALSE(runTask(model->composerState().askQuestion(u"And then?"_s)));
    EXPECT_EQ(model->entry().chatHistory, before);
    // The fixed opening is followed by the error's own text, and the asking flag must drop on
    // failure too, or no further question could be asked.
    EXPECT_EQ(model->composerState().composerError(), u"Couldn't send your question: The network connection was lost."_s);
    EXPECT_FALSE(model->composerState().isAsking());
}

// Only a successful load counts as loaded. After a failure the next call asks again; after a
// success it asks for nothing.
TEST_F(ChatDetailRequestsTest, projectsLoadOnceAndAgainAfterAFailure)
{
    Project garden;
    garden.id = QUuid::fromString(u"5E000000-0000-4000-8000-000000000001"_s);
    garden.name = u"Garden"_s;
    JournalEntry entry = fixtureNote();
    // The note knows its project only by id. currentProject() finds it in the loaded list, so it
    // stays empty until a load has succeeded.
    entry.projectId = garden.id;
    auto model = open(entry);
    EXPECT_FALSE(model->projects().currentProject()) << "not loaded yet";

    script->fail(u"fetchProjects"_s, std::make_exception_ptr(std::runtime_error("offline")));
    runTask(model->projects().loadProjects());
    EXPECT_EQ(model->projects().projectError(), u"Couldn't load projects: offline"_s);
    EXPECT_FALSE(model->projects().isLoadingProjects());

    projects = {garden};
    runTask(model->projects().loadProjects());
    runTask(model->projects().loadProjects());
    // Three loads make two requests: the first fails, the second succeeds, and the third finds the
    // list already there.
    EXPECT_EQ(script->callsOf(u"fetchProjects"_s).size(), 2);
    EXPECT_FALSE(model->projects().projectError());
    ASSERT_TRUE(model->projects().currentProject());
    EXPECT_EQ(model->projects().currentProject()->name, u"Garden"_s);

    // The list stays loaded, so this shows that the current project follows the note's id and is
    // not remembered separately.
    entry.projectId.reset();
    model->setEntry(entry);
    EXPECT_FALSE(model->projects().currentProject());
}

// Covers the reads of an owner, what a failed read leaves in place, and what happens when the
// signed-in user is not the owner.
TEST_F(ChatDetailRequestsTest, sharingStateIsReadSideBySideForTheOwnerOnly)
{
    const PublicShareService::ShareLinkInfo link{QUrl(u"https://example.org/s/1"_s), std::nullopt};
    EntryCollaborator bob;
    bob.id = fixtureReader;
    auto model = open(fixtureNote());

    shareLink = link;
    collaboratorList = {bob};
    Gate linkRead = script->hold(u"currentShare"_s);
    QCoro::Task<> loading = model->sharing().loadSharingState();
    // The link read is still held here. If the two reads were awaited one after the other, the
    // collaborators' read would not be in the list yet.
    EXPECT_EQ(script->calls, (QStringList{u"currentShare"_s, u"entryCollaborators"_s})) << "both reads started";
    linkRead.release();
    runTask(std::move(loading));
    EXPECT_EQ(model->sharing().publicShareLink(), link);
    EXPECT_EQ(model->sharing().entryCollaborators(), QList<EntryCollaborator>{bob});

    // A failed link read keeps the shown link; "no link" takes it away.
    script->fail(u"currentShare"_s);
    // The failure is used up by this one call: the next load reads the link normally, finds none,
    // and so removes the shown one.
    runTask(model->sharing().loadSharingState());
    EXPECT_EQ(model->sharing().publicShareLink(), link);
    shareLink.reset();
    runTask(model->sharing().loadSharingState());
    EXPECT_FALSE(model->sharing().publicShareLink());

    // Someone else's note: cleared without a request.
    model->sharing().setPublicShareLink(link);
    script->calls.clear();
    // Changed while the page is open, so ownership has to be checked at each load and not once
    // when the model is made.
    signedIn = fixtureReader;
    runTask(model->sharing().loadSharingState());
    EXPECT_TRUE(script->calls.isEmpty());
    EXPECT_FALSE(model->sharing().publicShareLink());
    // The list still held bob from the loads above, so an empty list here means it was cleared.
    EXPECT_TRUE(model->sharing().entryCollaborators().isEmpty());
}

// The order is: the older load starts, the newer one starts and finishes, then the older answers
// arrive. Whatever arrives last must not win just for being last.
TEST_F(ChatDetailRequestsTest, theNewestSharingReadWinsWhenAnswersArriveInReverseOrder)
{
    const PublicShareService::ShareLinkInfo link{QUrl(u"https://example.org/s/2"_s), std::nullopt};
    EntryCollaborator bob;
    bob.id = fixtureReader;
    auto model = open(fixtureNote());

    // The first read sees the note before it was shared; its answers are still on their way.
    Gate oldLink = script->hold(u"currentShare"_s);
    // Link and collaborators arrive separately, so both need a gate for the whole older load to
    // come in late.
    Gate oldPeople = script->hold(u"entryCollaborators"_s);
    QCoro::Task<> older = model->sharing().loadSharingState();
    // Shared meanwhile: the second read answers at once.
    shareLink = link;
    collaboratorList = {bob};
    // This load finishes while both gates are closed, so a hold covers only the one call it was
    // set for.
    runTask(model->sharing().loadSharingState());
    EXPECT_EQ(model->sharing().publicShareLink(), link);
    EXPECT_EQ(model->sharing().entryCollaborators(), QList<EntryCollaborator>{bob});

    oldLink.release();
    oldPeople.release();
    // The older load has to run to its end before the checks, or they would pass simply because
    // its answers had not been handled yet.
    runTask(std::move(older));
    EXPECT_EQ(model->sharing().publicShareLink(), link) << "the older answer is dropped";
    EXPECT_EQ(model->sharing().entryCollaborators(), QList<EntryCollaborator>{bob});
}

// A copy of the fixture note under another id and title. The id must be a well-formed UUID text,
// since QUuid::fromString gives a null id for anything else and several such notes would then
// share one key.
JournalEntry otherNote(const char *id, const char *title)
{
    JournalEntry entry = fixtureNote();
    entry.id = QUuid::fromString(QLatin1String(id));
    entry.title = QString::fromLatin1(title);
    return entry;
}

TEST_F(ChatDetailRequestsTest, linksLoadFromBothEndsAndAFailingLookupSkipsOnlyItsNote)
{
    const JournalEntry a = otherNote("B0000000-0000-4000-8000-00000000000A", "A");
    const JournalEntry b = otherNote("B0000000-0000-4000-8000-00000000000B", "B");
    const JournalEntry c = otherNote("B0000000-0000-4000-8000-00000000000C", "C");
    const QDateTime at = clock.now();
    // Two links start at this note and the one from b ends at it. The note to look up is the end
    // that is not this page's note, so a, b and c are all needed.
    store.references = {EntryReference{QUuid::createUuid(), fixtureOwner, fixtureNoteId, a.id, at},
                        EntryReference{QUuid::createUuid(), fixtureOwner, b.id, fixtureNoteId, at},
                        EntryReference{QUuid::createUuid(), fixtureOwner, fixtureNoteId, c.id, at}};
    known = {{a.id, a}, {b.id, b}, {c.id, c}};
    auto model = open(fixtureNote());

    LogCapture log;
    // Fails one of the three lookups. The remaining ones must still be asked and their notes kept,
    // without an error line on the page.
    script->fail(u"fetchEntryIfPresent"_s);
    runTask(model->links().loadEntryReferences());
    EXPECT_EQ(model->links().entryReferences().size(), 3);
    EXPECT_EQ(script->callsOf(u"fetchEntryIfPresent"_s).size(), 3);
    EXPECT_EQ(model->links().referencedEntries().size(), 2) << "the other two still arrive";
    EXPECT_FALSE(model->links().entryReferenceError());
    // The expected text stops before the last digit of the id, the only place where a, b and c
    // differ, so it matches whichever lookup failed.
    EXPECT_TRUE(log.contains(u"[ChatDetailVM] linked entry lookup failed for B0000000-0000-4000-8000-00000000000"_s));

    // A reload looks up only the note it does not know yet.
    script->calls.clear();
    runTask(model->links().loadEntryReferences());
    // Three links less the two notes already found leaves one lookup. The notes found earlier are
    // kept, so the reload ends with all three.
    EXPECT_EQ(script->callsOf(u"fetchEntryIfPresent"_s).size(), 1);
    EXPECT_EQ(model->links().referencedEntries().size(), 3);

    // A failed load keeps the links shown.
    store.failNextCallOf.insert(u"fetchEntryReferences"_s, std::make_exception_ptr(std::runtime_error("offline")));
    // Here the list of links itself cannot be read. That sets the error line, unlike a failed
    // lookup of a single note, which is only logged.
    runTask(model->links().loadEntryReferences());
    EXPECT_EQ(model->links().entryReferences().size(), 3);
    EXPECT_EQ(model->links().entryReferenceError(), u"Couldn't load linked entries. Check your connection and reopen the note."_s);
}

TEST_F(ChatDetailRequestsTest, linkRefusalsReadAsTheirSentences)
{
    // Each refusal made here has status 409, so the status alone cannot tell a duplicate from a
    // missing permission; code and message have to.
    const auto refusal = [](const char *code, const char *message) {
        return std::make_exception_ptr(
            BackendError(BackendErrorKind::http, BackendError::Reply{.status = 409, .code = QString::fromLatin1(code),
                                                                     .message = QString::fromLatin1(message)}));
    };
    // Duplicates and missing permissions each come in two forms that must lead to the same
    // sentence. The last two cases keep a connection that timed out apart from a server that
    // answered with an error.
    const struct
    {
        std::exception_ptr error;
        QString sentence;
    } cases[] = {
        {refusal("23505", "duplicate key value"), u"These notes are already linked."_s},
        {refusal("", "violates unique constraint \"entry_references_unique_pair\""), u"These notes are already linked."_s},
        {refusal("42501", "permission denied"), u"Only your own notes can be linked."_s},
        {refusal("", "new row violates Row-Level Security policy"), u"Only your own notes can be linked."_s},
        {std::make_exception_ptr(BackendError(BackendErrorKind::timeout, u"timed out"_s)), u"Couldn't link the note. Check your connection."_s},
        {std::make_exception_ptr(BackendError::fromHttpReply(500, R"({"code":"XX000","message":"internal server error"})")),
         u"Couldn't link the note. The server had a problem. Try again in a moment."_s},
    };
    // linkErrorMessage() is called without a model here; the part after the loop checks that an
    // error arriving through the edit service gets the same sentence.
    for (const auto &c : cases)
        EXPECT_EQ(ChatDetailLinks::linkErrorMessage(c.error), c.sentence) << c.sentence.toStdString();

    // Through the edit service: the duplicate the store refuses.
    const JournalEntry a = otherNote("B0000000-0000-4000-8000-00000000000A", "A");
    auto model = open(fixtureNote());
    // Keyed by the name of the call, so other store calls made on the way to adding the link are
    // left to succeed.
    store.failNextCallOf.insert(u"addEntryReference"_s, refusal("23505", "duplicate key value"));
    EXPECT_FALSE(runTask(model->links().linkEntry(a)));
    EXPECT_EQ(model->links().entryReferenceError(), u"These notes are already linked."_s);
}

TEST_F(ChatDetailRequestsTest, linkingAddsTheTargetOnceAndOnlyTheOwnerMayLink)
{
    const JournalEntry a = otherNote("B0000000-0000-4000-8000-00000000000A", "A");
    auto model = open(fixtureNote());
    ASSERT_TRUE(runTask(model->links().linkEntry(a)));
    // This has to stop the test on failure, because first() must not be called on an empty list.
    ASSERT_EQ(model->links().entryReferences().size(), 1);
    EXPECT_EQ(model->links().entryReferences().first().targetEntryId, a.id);
    EXPECT_EQ(model->links().referencedEntries().value(a.id).title, a.title) << "the target is not looked up";
    EXPECT_TRUE(script->callsOf(u"fetchEntryIfPresent"_s).isEmpty());
    EXPECT_EQ(announcements, 1);

    signedIn = fixtureReader;
    store.calls.clear();
    // The note is already linked, yet the sentence is the one about ownership, so the owner check
    // decides before any question of duplicates.
    EXPECT_FALSE(runTask(model->links().linkEntry(a)));
    EXPECT_EQ(model->links().entryReferenceError(), u"Only the note's owner can add links to it."_s);
    EXPECT_TRUE(store.calls.isEmpty()) << "nothing is sent";
}

// The row leaves the list at once and has to return to its old position when the request fails.
// The middle row is used because only its position tells a true restore from adding it at the end.
TEST_F(ChatDetailRequestsTest, aFailedUnlinkPutsTheRowBackInPlace)
{
    auto model = open(fixtureNote());
    const QDateTime at = clock.now();
    const QList<EntryReference> three{
        EntryReference{QUuid::createUuid(), fixtureOwner, fixtureNoteId, QUuid::createUuid(), at},
        EntryReference{QUuid::createUuid(), fixtureOwner, fixtureNoteId, QUuid::createUuid(), at},
        EntryReference{QUuid::createUuid(), fixtureOwner, fixtureNoteId, QUuid::createUuid(), at}};
    model->links().setEntryReferences(three);

    // Said by its cause: a refusal of a server that answered is no matter of the connection.
    const struct
    {
        std::exception_ptr error;
        QString sentence;
    } causes[] = {
        {std::make_exception_ptr(BackendError(BackendErrorKind::connectionLost, u"offline"_s)),
         u"Couldn't remove the link. Check your connection."_s},
        {std::make_exception_ptr(BackendError::fromHttpReply(500, R"({"code":"XX000","message":"internal server error"})")),
         u"Couldn't remove the link. The server had a problem. Try again in a moment."_s},
    };
    // Both rounds use the same model. The second one can only start from three rows because the
    // first put its row back.
    for (const auto &cause : causes) {
        store.failNextCallOf.insert(u"deleteEntryReference"_s, cause.error);
        EXPECT_FALSE(runTask(model->links().unlinkReference(three[1].id)));
        // The whole list is compared: putting the row back at the end would give rows 0, 2, 1 and
        // fail here.
        EXPECT_EQ(model->links().entryReferences(), three);
        EXPECT_EQ(model->links().entryReferenceError(), cause.sentence);
    }

    // With no failure armed the row stays away, and the success also clears the error left by the
    // last round.
    EXPECT_TRUE(runTask(model->links().unlinkReference(three[1].id)));
    EXPECT_EQ(model->links().entryReferences(), (QList<EntryReference>{three[0], three[2]}));
    EXPECT_FALSE(model->links().entryReferenceError());
}

// Builds a to-do that belongs to the fixture note. Fixed ids make two separately built lists
// compare as equal.
JournalTask todo(const char *id, const char *title, int order)
{
    JournalTask task;
    task.id = QUuid::fromString(QLatin1String(id));
    task.entryId = fixtureNoteId;
    task.title = QString::fromLatin1(title);
    task.order = order;
    return task;
}

JournalEntry noteWithTodos()
{
    JournalEntry entry = fixtureNote();
    // The orders run from 0 to 2, so a to-do added by a test is expected to get 3.
    entry.generatedTasks = {todo("D0000000-0000-4000-8000-000000000001", "Buy nails", 0),
                            todo("D0000000-0000-4000-8000-000000000002", "Fix roof", 1),
                            todo("D0000000-0000-4000-8000-000000000003", "Paint", 2)};
    // The first block is the note's own text. Of the other three, the blank one is dropped and the
    // rest are trimmed, which leaves two follow-up texts.
    entry.allRawContent = {u"First words"_s, u"  Added later \n"_s, u"   "_s, u"And more"_s};
    return entry;
}

TEST_F(ChatDetailRequestsTest, todosAreRefusedWhereTheTextCannotBeEdited)
{
    JournalEntry voice = noteWithTodos();
    voice.sourceType = EntrySourceType::voice;
    auto model = open(voice);
    // An existing id is used so that the refusals below come from the kind of note and not from an
    // unknown to-do.
    const QUuid id = model->entry().generatedTasks.first().id;
    EXPECT_FALSE(runTask(model->tasks().addTask(u"New"_s, std::nullopt)));
    EXPECT_FALSE(runTask(model->tasks().saveTask(id, u"New"_s, std::nullopt)));
    EXPECT_FALSE(runTask(model->tasks().setTaskCompleted(id, true)));
    EXPECT_FALSE(runTask(model->tasks().deleteTask(id)));
    EXPECT_TRUE(store.calls.isEmpty());
    // Compared with a freshly built note, which shows that none of the four attempts was even
    // briefly left in the list.
    EXPECT_EQ(model->entry().generatedTasks, noteWithTodos().generatedTasks);
}

TEST_F(ChatDetailRequestsTest, addingAndFailuresOfTicksAndDeletesRestoreOnlyWhatTheyChanged)
{
    auto model = open(noteWithTodos());
    EXPECT_EQ(model->followUpTexts(), (QStringList{u"Added later"_s, u"And more"_s}));

    // The title is trimmed, and a description of spaces only becomes no description at all.
    ASSERT_TRUE(runTask(model->tasks().addTask(u"  Call Ann  "_s, u"  "_s)));
    const JournalTask added = model->entry().generatedTasks.last();
    EXPECT_EQ(added.title, u"Call Ann"_s);
    EXPECT_FALSE(added.description);
    EXPECT_EQ(added.order, 3);

    // A failed tick: shown at once, then only the done flag and time go back.
    const QUuid first = model->entry().generatedTasks.first().id;
    Gate write = holdNextStoreWrite(true);
    QCoro::Task<bool> ticking = model->tasks().setTaskCompleted(first, true);
    settle();
    EXPECT_TRUE(model->entry().generatedTasks.first().isCompleted);
    EXPECT_EQ(model->entry().generatedTasks.first().completedAt, clock.now());
    // Another change arrives while the tick's write is still held. Restoring the whole to-do from
    // a copy made before the tick would bring back "Buy nails"; only the tick's own two fields may
    // be undone.
    model->tasks().updateGeneratedTask(first, [](JournalTask &task) { task.title = u"Buy screws"_s; });
    write.release();
    EXPECT_FALSE(runTask(std::move(ticking)));
    EXPECT_FALSE(model->entry().generatedTasks.first().isCompleted);
    EXPECT_FALSE(model->entry().generatedTasks.first().completedAt);
    EXPECT_EQ(model->entry().generatedTasks.first().title, u"Buy screws"_s) << "other changes stay";
    EXPECT_TRUE(model->autosave().manualEntryError().value_or(QString()).startsWith(u"Couldn't save task: "_s));

    // A failed delete of the second brings all back in their order.
    const QList<JournalTask> before = model->entry().generatedTasks;
    store.failNext = std::make_exception_ptr(std::runtime_error("offline"));
    EXPECT_FALSE(runTask(model->tasks().deleteTask(before[1].id)));
    EXPECT_EQ(model->entry().generatedTasks, before);
    EXPECT_TRUE(model->autosave().manualEntryError().value_or(QString()).startsWith(u"Couldn't delete task: "_s));

    EXPECT_FALSE(runTask(model->tasks().setTaskCompleted(QUuid::createUuid(), true))) << "an unknown to-do";
}

// The writes of one to-do wait for each other, while the display follows the latest click. A late
// failure may therefore undo a tick only if no newer one has been made.
TEST_F(ChatDetailRequestsTest, quickTicksOfOneTodoEndWithWhatTheServerHolds)
{
    auto model = open(noteWithTodos());
    const QUuid id = model->entry().generatedTasks.first().id;

    // Tick (its write fails), untick, tick again: the writes go in order; the failure of the first
    // arrives after the later ticks were shown and must not undo them.
    Gate firstWrite = holdNextStoreWrite(true);
    QCoro::Task<bool> tick = model->tasks().setTaskCompleted(id, true);
    settle();
    // Neither call is awaited yet, so both are made while the first write is held. The display
    // goes from done to not done and back to done.
    QCoro::Task<bool> untick = model->tasks().setTaskCompleted(id, false);
    QCoro::Task<bool> tickAgain = model->tasks().setTaskCompleted(id, true);
    settle();
    EXPECT_TRUE(model->entry().generatedTasks.first().isCompleted);

    firstWrite.release();
    // Each call reports the outcome of its own write: the first returns false although the to-do
    // ends up ticked. Undoing it at this point would show "not done" while the last write stores
    // "done".
    EXPECT_FALSE(runTask(std::move(tick)));
    EXPECT_TRUE(runTask(std::move(untick)));
    EXPECT_TRUE(runTask(std::move(tickAgain)));
    EXPECT_TRUE(model->entry().generatedTasks.first().isCompleted);
    ASSERT_TRUE(store.entries.value(fixtureNoteId).generatedTasks.first().isCompleted) << "the server holds the last tick";
}

// The note starts in a folder, and assigning a project must clear that folder along with setting
// the project id.
TEST_F(ChatDetailRequestsTest, aProjectChangeClearsTheFolderAndAFailedFolderMoveGoesBack)
{
    const QUuid folder = QUuid::fromString(u"F0000000-0000-4000-8000-0000000000F1"_s);
    const QUuid otherFolder = QUuid::fromString(u"F0000000-0000-4000-8000-0000000000F2"_s);
    JournalEntry entry = fixtureNote();
    entry.themeId = folder;
    auto model = open(entry);

    Project shed;
    shed.id = QUuid::fromString(u"5E000000-0000-4000-8000-000000000002"_s);
    // The project is handed in whole, so assigning it works although this test never loads the
    // list of projects.
    runTask(model->projects().assignProject(shed));
    EXPECT_EQ(model->entry().projectId, shed.id);
    EXPECT_FALSE(model->entry().themeId);
    EXPECT_FALSE(model->projects().isUpdatingProject());
    EXPECT_EQ(announcements, 1);

    script->fail(u"assignProject"_s);
    // An empty value asks for the note to be taken out of its project. When that fails, the
    // project assigned above stays.
    runTask(model->projects().assignProject(std::nullopt));
    EXPECT_EQ(model->entry().projectId, shed.id) << "a failure changes nothing";
    EXPECT_EQ(model->projects().projectError(), u"Couldn't update project: offline"_s);

    runTask(model->projects().moveToFolder(otherFolder));
    EXPECT_EQ(model->entry().themeId, otherFolder);
    // The ids appear in lower case although the constants are written in upper case, because QUuid
    // writes its text form that way.
    EXPECT_EQ(script->callsOf(u"moveEntryToTheme"_s).last(),
              u"moveEntryToTheme aaaaaaaa-0000-4000-8000-0000000000a1 f0000000-0000-4000-8000-0000000000f2"_s);

    script->fail(u"moveEntryToTheme"_s);
    runTask(model->projects().moveToFolder(std::nullopt));
    // The value kept is the folder from the last successful move, not the one the note had when it
    // was opened.
    EXPECT_EQ(model->entry().themeId, otherFolder);
    EXPECT_EQ(model->projects().projectError(), u"Couldn't move to folder: offline"_s);
}

} // namespace
} // namespace quorvel::test
