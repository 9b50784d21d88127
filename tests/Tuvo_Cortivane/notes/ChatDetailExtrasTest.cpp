// The note page's generated extras: drafts and their autosave, making and removing, translation, and
// the hand-off to Claude Code with its review.
#include "ChatDetailPageFixture.h"

#include "../assistant/ScriptedMacActionsBackend.h"

#include "MacEntryActionsModel.h"

#include "analytics/AnalyticsService.h"
#include "assistant/EntryActionError.h"
#include "assistant/HandoffBriefLimit.h"
#include "assistant/TuvoActionsError.h"
#include "editing/AccountDraftStore.h"
#include "editing/OwedEdits.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The URL that opens Claude Code carries just this line; the prompt copied as a fallback has the
// brief above it. The id in it is not the action id that handoffAction sets.
const QString handoffLine = u"Use the Tuvo hand-off aaaaaaaa-0000-4000-8000-0000000000a1"_s;

// A free coroutine rather than a coroutine lambda: its parameters are kept in the coroutine's own
// frame, so the task doesn't depend on the hook that made it. The list behind calls must outlive
// the task; here it is a fixture member.
QCoro::Task<std::optional<QString>> briefFromElsewhere(QStringList *calls, std::optional<QString> brief)
{
    calls->append(u"fetchHandoffBrief"_s);
    co_return brief;
}

// Each call gives the same id, note and creation time, so handing the page two of these in a row
// reads as one hand-off changing status, not as two hand-offs. The default result is an empty
// object, thus without reviewed_by_user.
TuvoAction handoffAction(TuvoActionStatus status, Json result = Json::object())
{
    TuvoAction action;
    action.id = QUuid::fromString(u"AC000000-0000-4000-8000-0000000000A1"_s);
    action.entryId = fixtureNoteId;
    action.kind = TuvoActionKind::handoffAI;
    action.status = status;
    action.result = std::move(result);
    action.createdAt = QDateTime(QDate(2026, 1, 5), QTime(8, 30), Qt::UTC);
    return action;
}

// Adds to the note page fixture an action strip over a scripted backend, and records what the
// hand-off opens, copies and fetches. Tests that need the strip open the page with openWithStrip;
// the others call open and leave it out.
class ChatDetailExtrasTest : public ChatDetailPageTest
{
protected:
    // A settled voice note the owner can hand off, with a brief and a LinkedIn post.
    static JournalEntry extrasNote()
    {
        JournalEntry entry = fixtureNote(EntrySourceType::voice);
        entry.linkedInPost = u"Old post"_s;
        entry.handoffBrief = u"Old brief"_s;
        return entry;
    }

    // The hooks capture the fixture, so pages opened twice in one test share the strip and the
    // recorded lists, and counts go on from one page to the next.
    std::shared_ptr<ChatDetailViewModel> openWithStrip(const JournalEntry &entry)
    {
        auto model = open(entry, &strip);
        model->handoff().openExternalURL = [this](const QUrl &url) {
            // Recorded before the answer is known, so opened counts attempts: one that fails
            // because claudeCodeInstalled is false is in the list too.
            opened.append(url);
            return claudeCodeInstalled;
        };
        model->handoff().copyPlainText = [this](const QString &text) { copied.append(text); };
        model->handoff().fetchHandoffBrief = [this](QUuid) { return briefFromElsewhere(&fetches, lateBrief); };
        return model;
    }

    // The strip reads the note's actions again; the page hears of them on the event loop.
    void actionsBecome(QList<TuvoAction> actions)
    {
        // The backend must hold the new list before the reload reads it, and settle must follow,
        // or the expectations would run before the page has heard of the change.
        actionsBackend.actions = std::move(actions);
        runTask(strip.controller().reload());
        settle();
    }

    InMemoryTaskDataStore taskData{clock};
    InMemoryAnalyticsService analytics;
    TaskStore tasks{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    ScriptedMacActionsBackend actionsBackend;
    // Declared after the backend and the task store it points to: members are built in this order
    // and destroyed in reverse, so the strip never outlives what it uses.
    MacEntryActionsModel strip{fixtureNoteId, {&actionsBackend, &tasks, &notifications, &clock, u"UTC"_s}};

    bool claudeCodeInstalled = true;
    QList<QUrl> opened;
    QStringList copied;
    QStringList fetches;
    // What the fetch hook answers. It is read when the fetch runs, so a test can set it after the
    // page has opened; unset, the fetch finds no brief.
    std::optional<QString> lateBrief;
};

// Three server copies, three outcomes: one of the page's own earlier writes is ignored, one that
// meets an unsaved draft leaves the draft, and a text new to the page is taken.
TEST_F(ChatDetailExtrasTest, aServerCopyKeepsBriefsThePageWroteAndTakesNewsFromElsewhere)
{
    auto model = open(extrasNote());
    for (const QString &brief : {u"First"_s, u"Second"_s}) {
        model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, brief);
        // The pause belongs inside the loop: each brief is then autosaved on its own, so the page
        // has written both First and Second. With one pause at the end, only Second would go out
        // and the echo below would be a text the page never wrote.
        advance(800ms);
    }
    ASSERT_EQ(model->entry().handoffBrief, u"Second"_s);

    // The echo of the page's own first write is older than what it holds.
    JournalEntry echo = model->entry();
    echo.handoffBrief = u"First"_s;
    model->serverCopies().adoptServerEntry(echo);
    EXPECT_EQ(model->entry().handoffBrief, u"Second"_s);
    EXPECT_EQ(model->extraDrafts().artifactText(ArtifactKind::handoff), u"Second"_s);

    // An unsaved edit stays too.
    model->extraDrafts().updateArtifactDraft(ArtifactKind::email, u"Typing"_s);
    // The clock has not moved since the email edit, so its autosave is still waiting when the copy
    // with the other text arrives.
    JournalEntry elsewhere = model->entry();
    elsewhere.emailDraft = u"Written on the phone"_s;
    model->serverCopies().adoptServerEntry(elsewhere);
    EXPECT_EQ(model->extraDrafts().artifactText(ArtifactKind::email), u"Typing"_s);

    // A brief this page never wrote replaces an unedited one; the draft goes.
    elsewhere = model->entry();
    elsewhere.handoffBrief = u"From the other Mac"_s;
    model->serverCopies().adoptServerEntry(elsewhere);
    EXPECT_EQ(model->entry().handoffBrief, u"From the other Mac"_s);
    EXPECT_EQ(model->extraDrafts().artifactText(ArtifactKind::handoff), u"From the other Mac"_s);
    // The page's text and the entry's now agree, so no autosave would send the adopted brief back
    // to the server.
    EXPECT_TRUE(model->extraDrafts().isArtifactSaved(ArtifactKind::handoff)) << "nothing to write back";
}

TEST_F(ChatDetailExtrasTest, keystrokesAreWrittenOnce800msAfterTheLast)
{
    auto model = open(extrasNote());
    for (const QString &text : {u"N"_s, u"Ne"_s, u"New post "_s}) {
        model->extraDrafts().updateArtifactDraft(ArtifactKind::linkedIn, text);
        // Every keystroke starts the 800 ms again. They fall at 0, 300 and 600 ms, and the loop
        // ends at 900 ms: past 800 ms from the first, but just 300 ms from the last, so nothing
        // has been written.
        advance(300ms);
    }
    EXPECT_TRUE(script->callsOf(u"saveArtifact"_s).isEmpty());
    // 300 + 499 = 799 ms after the last keystroke, one short of the delay; the next millisecond
    // makes it 800 and the write goes out.
    advance(499ms);
    EXPECT_TRUE(script->callsOf(u"saveArtifact"_s).isEmpty());
    advance(1ms);
    EXPECT_EQ(script->callsOf(u"saveArtifact"_s), QStringList{u"saveArtifact linkedIn New post"_s}) << "trimmed";
    EXPECT_EQ(model->entry().linkedInPost, u"New post"_s);
    EXPECT_EQ(model->extraDrafts().artifactText(ArtifactKind::linkedIn), u"New post "_s) << "the draft stays as typed";
    // Saved is judged on the trimmed text: the draft still ends in a space that the entry lacks,
    // yet it counts as saved.
    EXPECT_TRUE(model->extraDrafts().isArtifactSaved(ArtifactKind::linkedIn));

    // An emptied post writes nothing; the saved text stays.
    model->extraDrafts().updateArtifactDraft(ArtifactKind::linkedIn, u"  "_s);
    advance(800ms);
    EXPECT_EQ(script->callsOf(u"saveArtifact"_s).size(), 1);
    // For a blank draft the value to save falls back to the stored text, so clearing the field
    // can't wipe the post on the server.
    EXPECT_EQ(model->extraDrafts().artifactAutosaveValue(ArtifactKind::linkedIn), u"New post"_s);

    // Listen, someone else's note, and an extra being made take no edits.
    model->extraDrafts().updateArtifactDraft(ArtifactKind::listen, u"x"_s);
    extras.startMaking(ArtifactKind::email, fixtureNoteId);
    model->extraDrafts().updateArtifactDraft(ArtifactKind::email, u"x"_s);
    // The account changes last, so the email edit above is refused because the email is being made
    // and not because the reader doesn't own the note.
    signedIn = fixtureReader;
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"x"_s);
    // The one draft left is the blank LinkedIn one; the three refused edits left no entry in the
    // map.
    EXPECT_EQ(model->extraDrafts().artifactDrafts().size(), 1);
}

// A save and a regeneration of the same post overlap, and the save ends last. The regenerated text
// must win in the entry, and the older draft must go, or its autosave could overwrite the new
// text.
TEST_F(ChatDetailExtrasTest, aWriteThatSucceedsAfterARegenerationIsDropped)
{
    auto model = open(extrasNote());
    model->extraDrafts().updateArtifactDraft(ArtifactKind::linkedIn, u"Mine"_s);
    // Held before the clock moves, because the advance itself starts the write. The gate then
    // keeps it in flight while the regeneration runs from start to end.
    Gate save = script->hold(u"saveArtifact"_s);
    advance(800ms);
    ASSERT_TRUE(save.isWaiting());

    // What the scripted generation will hand back; it must be set before generateExtra asks for
    // it.
    made.insert_or_assign(ArtifactKind::linkedIn, EntryArtifactWrite::linkedIn(u"Generated"_s));
    model->extras().generateExtra(ArtifactKind::linkedIn);
    settle();
    EXPECT_EQ(script->callsOf(u"generate"_s), QStringList{u"generate linkedIn again"_s});
    EXPECT_EQ(model->entry().linkedInPost, u"Generated"_s);

    save.release();
    settle();
    EXPECT_EQ(model->entry().linkedInPost, u"Generated"_s) << "the late write does not replace the new text";
    EXPECT_FALSE(model->extraDrafts().artifactDrafts().count(ArtifactKind::linkedIn));
    EXPECT_EQ(script->callsOf(u"saveArtifact"_s).size(), 1) << "nothing is written back";
    EXPECT_TRUE(model->extraDrafts().isArtifactSaved(ArtifactKind::linkedIn));
}

TEST_F(ChatDetailExtrasTest, saveFailuresShowOnThePageOrWaitForItsNextOpening)
{
    EXPECT_EQ(ChatDetailExtraDrafts::saveFailureBanner(ArtifactKind::email),
              u"Couldn't save the email draft. Check your connection. Your text is still here."_s);
    EXPECT_EQ(ChatDetailExtraDrafts::lastChangeFailureText(ArtifactKind::handoff, u"Too long."_s),
              u"Couldn\u2019t save your last change to the hand-off brief. Too long."_s);
    EXPECT_EQ(ChatDetailExtraDrafts::lastChangeOfflineText(ArtifactKind::handoff),
              u"Couldn't save your last change to the hand-off brief. Check your connection."_s);

    auto model = open(extrasNote());
    model->extras().pageDidAppear();
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"A very long brief"_s);
    // An invalid-input error brings its own message, which the banner shows in place of the
    // general text about the connection. The failure is used up by one call, so the shorter brief
    // below saves without any reset.
    script->fail(u"saveArtifact"_s, std::make_exception_ptr(EntryActionError::invalidInput(HandoffBriefLimit::message)));
    advance(800ms);
    EXPECT_EQ(model->sheets().topBanner(), u"A brief can be up to 20,000 characters."_s);
    EXPECT_EQ(model->extraDrafts().artifactText(ArtifactKind::handoff), u"A very long brief"_s) << "the draft stays";
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"A short brief"_s);
    advance(800ms);
    EXPECT_FALSE(model->sheets().topBanner()) << "a successful write clears it";

    // The page closed before the write failed: the next page of the note shows it.
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"Last words"_s);
    // Stands for closing the page. The model itself is still held here, so its pending write can
    // run and fail with no page registered to show it.
    extras.unregisterPage(model.get());
    script->fail(u"saveArtifact"_s);
    // Writes at once rather than after the 800 ms. The failure then has to be kept outside this
    // model, since the next page, a new model, shows it when it appears.
    runTask(model->extraDrafts().flushArtifactAutosave(ArtifactKind::handoff));
    EXPECT_FALSE(model->sheets().topBanner());
    auto next = open(extrasNote());
    next->extras().pageDidAppear();
    EXPECT_EQ(next->sheets().topBanner(), u"Couldn't save your last change to the hand-off brief. Check your connection."_s);
}

TEST_F(ChatDetailExtrasTest, offersLeaveOutWhatExistsOrIsBeingMade)
{
    JournalEntry entry = extrasNote();
    entry.handoffBrief.reset();
    auto model = open(entry);
    extras.startMaking(ArtifactKind::email, fixtureNoteId);
    // LinkedIn is left out because the note has one, email because it is being made. That leaves
    // the audio summary and the brief that was just removed.
    EXPECT_EQ(model->extras().availableExtras(), (QList<ArtifactKind>{ArtifactKind::listen, ArtifactKind::handoff}));

    entry.sourceType = EntrySourceType::meeting;
    model->setEntry(entry);
    EXPECT_EQ(model->extras().availableExtras(), QList<ArtifactKind>{ArtifactKind::listen}) << "meetings get no brief";

    // Regenerating a non-empty extra asks first; a blank one starts at once.
    model->setEntry(extrasNote());
    model->extras().requestRegenerate(ArtifactKind::linkedIn);
    EXPECT_EQ(model->extras().extraToConfirm(), ChatDetailExtraConfirmation::regenerate(ArtifactKind::linkedIn));
    EXPECT_TRUE(script->callsOf(u"generate"_s).isEmpty());
    // The draft decides, not the stored text: the entry still holds Old post, but the page shows a
    // blank, so there is nothing to lose and no question is asked.
    model->extraDrafts().updateArtifactDraft(ArtifactKind::linkedIn, u" "_s);
    model->extras().requestRegenerate(ArtifactKind::linkedIn);
    EXPECT_EQ(script->callsOf(u"generate"_s), QStringList{u"generate linkedIn again"_s});

    // Nothing is made or removed on a note still processing.
    model->setEntry(fixtureNote(EntrySourceType::voice, ProcessingStatus::processing));
    model->extras().generateExtra(ArtifactKind::listen);
    model->extras().removeExtra(ArtifactKind::linkedIn);
    // Counts scripted calls of every kind, so the one generation from above proves that neither
    // the making nor the removal got through.
    EXPECT_EQ(script->calls.size(), 1);
}

// Runs once with a generation that succeeds and once with one that fails. Each time the page that
// started it is closed and a second one opened before the result comes, and the second page must
// show the outcome.
TEST_F(ChatDetailExtrasTest, anAudioSummaryMadeWhileThePageWasClosedReachesTheReopenedPage)
{
    const auto reopen = [this] {
        auto page = open(extrasNote());
        page->extras().pageDidAppear();
        return page;
    };
    made.insert_or_assign(ArtifactKind::listen, EntryArtifactWrite::listen(u"summary.mp3"_s, 42));
    for (const bool fails : {false, true}) {
        auto first = reopen();
        Gate making = script->hold(u"generate"_s);
        // The gate and the failure apply to the same call: it waits first and throws once
        // released, so the error too arrives when the second page is open.
        if (fails)
            script->fail(u"generate"_s, std::make_exception_ptr(EntryActionError::network(u"timeout"_s)));
        first->extras().generateExtra(ArtifactKind::listen);
        EXPECT_EQ(first->selectedTab(), MacNoteTab::artifact(ArtifactKind::listen));
        extras.unregisterPage(first.get());
        // The weak pointer watches the first model without keeping it alive. After the reset, just
        // the running generation can still own it.
        std::weak_ptr<ChatDetailViewModel> closed = first;
        first.reset();
        EXPECT_FALSE(closed.expired()) << "the work keeps its model";

        auto second = reopen();
        EXPECT_EQ(second->selectedTab(), MacNoteTab::artifact(ArtifactKind::listen)) << "shown while it is made";
        EXPECT_TRUE(second->extras().isMakingExtra(ArtifactKind::listen));
        making.release();
        settle();
        // Finishing the work must also let go of the first model; otherwise each closed page with
        // an extra in progress would stay in memory.
        EXPECT_TRUE(closed.expired());
        EXPECT_FALSE(second->extras().isMakingExtra(ArtifactKind::listen));
        if (!fails) {
            EXPECT_EQ(second->entry().audioSummaryURL, u"summary.mp3"_s);
            ASSERT_TRUE(second->sheets().pageToast());
            EXPECT_EQ(second->sheets().pageToast()->text, u"Audio summary saved"_s);
        } else {
            EXPECT_EQ(second->sheets().topBanner(),
                      u"Couldn't make the audio summary. Couldn't reach the server. Check your connection and try again."_s);
            EXPECT_EQ(second->selectedTab(), MacNoteTab::summary()) << "the open page leaves the missing extra's tab";
        }
        // Taken out before the next round, so that round's result has no page left over from this
        // one to go to.
        extras.unregisterPage(second.get());
    }
}

// Removal shows at once and is taken back if the server refuses. The gate gives the test a moment
// to see the gap: text gone and tab left, with the call still running.
TEST_F(ChatDetailExtrasTest, aFailedRemovalBringsTheExtraBack)
{
    auto model = open(extrasNote());
    model->extras().pageDidAppear();
    model->setSelectedTab(MacNoteTab::artifact(ArtifactKind::linkedIn));
    Gate removing = script->hold(u"removeArtifact"_s);
    script->fail(u"removeArtifact"_s, std::make_exception_ptr(EntryActionError::network(u"offline"_s)));
    model->extras().removeExtra(ArtifactKind::linkedIn);
    EXPECT_FALSE(model->entry().linkedInPost) << "gone at once";
    EXPECT_EQ(model->selectedTab(), MacNoteTab::summary());
    removing.release();
    settle();
    EXPECT_EQ(model->entry().linkedInPost, u"Old post"_s);
    EXPECT_EQ(model->sheets().topBanner(), u"Couldn't remove the LinkedIn post. Couldn't reach the server. Check your connection and try again."_s);

    // The scripted failure was spent on the first try and the gate is open, so this removal goes
    // through and is confirmed by a toast.
    model->extras().removeExtra(ArtifactKind::linkedIn);
    settle();
    ASSERT_TRUE(model->sheets().pageToast());
    EXPECT_EQ(model->sheets().pageToast()->text, u"LinkedIn removed"_s);
}

TEST_F(ChatDetailExtrasTest, oneTranslationAtATimeAndAStoredOneIsShownWithoutACall)
{
    JournalEntry entry = extrasNote();
    entry.translations = {{u"es"_s, u"Un plan."_s}};
    auto model = open(entry);
    model->extras().pageDidAppear();

    // The language is matched after trimming and without regard to case, and a name finds its
    // code: this becomes es, which the note already has. The second argument is the force flag.
    model->translation().translateSummary(u"  SPANISH "_s, false);
    EXPECT_EQ(model->translation().summaryLanguage(), u"es"_s);
    EXPECT_TRUE(script->calls.isEmpty());
    EXPECT_FALSE(model->sheets().pageToast());

    // The scripted reply is the note's whole set of translations, not just the new one, and the
    // entry takes it over as it is.
    translations = {{u"es"_s, u"Un plan."_s}, {u"fr"_s, u"Un projet."_s}};
    Gate translating = script->hold(u"translate"_s);
    model->translation().translateSummary(u"French"_s, false);
    // Refused with a toast, not queued: the call list still holds French alone, and German isn't
    // asked for later either.
    model->translation().translateSummary(u"German"_s, false);
    ASSERT_TRUE(model->sheets().pageToast());
    EXPECT_EQ(model->sheets().pageToast()->text, u"Still translating. One at a time."_s);
    EXPECT_EQ(script->calls, QStringList{u"translate French"_s});

    translating.release();
    settle();
    EXPECT_EQ(model->entry().translations, translations);
    EXPECT_EQ(model->translation().summaryLanguage(), u"fr"_s);
    EXPECT_EQ(model->sheets().pageToast()->text, u"Translated to French"_s);
    EXPECT_FALSE(model->isTranslating());

    // A code works as well as a name. With force set, the stored Spanish text no longer spares the
    // call.
    model->translation().translateSummary(u"es"_s, true);
    settle();
    EXPECT_EQ(script->calls.last(), u"translate es forced"_s) << "forced asks again";
}

TEST_F(ChatDetailExtrasTest, anEditJustBeforeOpeningIsWrittenFirstThenClaudeCodeOpens)
{
    auto model = openWithStrip(extrasNote());
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"  New brief \n"_s);
    // 600 ms is short of the 800 ms delay, so the edit is still unsaved when the command comes.
    // Opening must save it first, or Claude Code would start from the old brief.
    advance(600ms);
    model->handoff().openHandoffInClaudeCode();
    settle();
    EXPECT_EQ(script->callsOf(u"saveArtifact"_s), QStringList{u"saveArtifact handoff New brief"_s});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(QUrl::FullyEncoded),
              u"claude-cli://open?q=Use%20the%20Tuvo%20hand-off%20aaaaaaaa-0000-4000-8000-0000000000a1"_s);
    EXPECT_EQ(model->sheets().pageToast()->text, u"Opened in Claude Code"_s);
    // The autosave timer had 200 ms left, so this goes well past it; a timer still running would
    // have made a second save.
    advance(800ms);
    EXPECT_EQ(script->callsOf(u"saveArtifact"_s).size(), 1) << "the waiting save was taken over";

    claudeCodeInstalled = false;
    model->handoff().openHandoffInClaudeCode();
    settle();
    // The fallback needs the text itself: the trimmed brief, an empty line, then the hand-off
    // line.
    EXPECT_EQ(copied, QStringList{u"New brief\n\n"_s + handoffLine});
    EXPECT_EQ(model->sheets().pageToast()->text, u"Couldn't open Claude Code. The prompt is copied instead."_s);

    // Someone else's note, or a blank brief: nothing opens.
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"   "_s);
    // The blank draft counts here even though New brief is still stored, so the prompt never uses
    // text that the page doesn't show.
    EXPECT_FALSE(model->handoff().handoffPrompt());
    signedIn = fixtureReader;
    model->handoff().openHandoffInClaudeCode();
    settle();
    // One success and one failed attempt from above; the call by the reader added none.
    EXPECT_EQ(opened.size(), 2);
}

// Claude Code must not open on a brief the server doesn't have, whether the save fails outright or
// is merely too slow.
TEST_F(ChatDetailExtrasTest, aBriefThatCannotBeSavedKeepsClaudeCodeClosed)
{
    auto model = openWithStrip(extrasNote());
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"Offline brief"_s);
    script->fail(u"saveArtifact"_s);
    model->handoff().openHandoffInClaudeCode();
    settle();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(model->sheets().topBanner(), ChatDetailExtraDrafts::saveFailureBanner(ArtifactKind::handoff));

    // A write already running when the command comes ends the wait after 5 s.
    model->setTopBanner(std::nullopt);
    Gate slow = script->hold(u"saveArtifact"_s);
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"Slow brief"_s);
    // Here the autosave starts the write, so the command finds it already running and waits for it
    // instead of starting its own.
    advance(800ms);
    ASSERT_TRUE(slow.isWaiting());
    model->handoff().openHandoffInClaudeCode();
    settle();
    // 4950 + 50 = 5000 ms: no banner just before the limit, and the banner at the limit, although
    // the write itself has neither failed nor ended.
    advance(4950ms);
    EXPECT_FALSE(model->sheets().topBanner());
    advance(50ms);
    EXPECT_EQ(model->sheets().topBanner(), ChatDetailExtraDrafts::saveFailureBanner(ArtifactKind::handoff));
    EXPECT_TRUE(opened.isEmpty());
    slow.release();
}

// The first edit of a brief marks the hand-off as reviewed on the server. A server error lets the
// next edit ask again; not found is final for that page.
TEST_F(ChatDetailExtrasTest, theReviewIsAskedOnceAgainAfterAServerErrorButNotAfterNotFound)
{
    auto model = openWithStrip(extrasNote());
    const auto reviews = [this] { return actionsBackend.calls.filter(u"markHandoffReviewed"_s).size(); };
    // Unlike the script's one-time failure, this one is cleared by hand below before the request
    // can succeed.
    actionsBackend.failure = std::make_exception_ptr(TuvoActionsError::server(500));
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"one"_s);
    settle();
    EXPECT_EQ(reviews(), 1);
    EXPECT_FALSE(model->handoff().handoffReviewRequested());

    actionsBackend.failure = nullptr;
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"two"_s);
    // Two edits with no settle between them: the second comes while the first request is still on
    // its way and must not start another.
    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"three"_s);
    settle();
    EXPECT_EQ(reviews(), 2) << "asked again after the server error, then once";

    // A new page keeps its own note of having asked, so it asks once more, while the count runs
    // on: 2 + 1 = 3. The fifth edit adds nothing.
    auto other = openWithStrip(extrasNote());
    actionsBackend.failure = std::make_exception_ptr(TuvoActionsError::notFound());
    other->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"four"_s);
    settle();
    other->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"five"_s);
    settle();
    EXPECT_EQ(reviews(), 3);
    EXPECT_TRUE(other->handoff().handoffReviewRequested());
}

TEST_F(ChatDetailExtrasTest, anUndoneHandoffClearsTheBriefAndALateBriefShowsWithoutAWriteBack)
{
    auto model = openWithStrip(extrasNote());
    model->setSelectedTab(MacNoteTab::artifact(ArtifactKind::handoff));
    // The result says the user has reviewed it already, which is why the edit below sends no
    // review request.
    actionsBecome({handoffAction(TuvoActionStatus::done, Json{{"reviewed_by_user", true}})});
    EXPECT_TRUE(fetches.isEmpty()) << "the page has a brief";
    EXPECT_EQ(model->entry().handoffBrief, u"Old brief"_s);

    model->extraDrafts().updateArtifactDraft(ArtifactKind::handoff, u"reviewed already"_s);
    settle();
    EXPECT_TRUE(actionsBackend.calls.filter(u"markHandoffReviewed"_s).isEmpty());

    // The page saw this action as done and now sees it undone, and that change clears the brief.
    // The unsaved edit goes with it, or its autosave would bring the brief back.
    actionsBecome({handoffAction(TuvoActionStatus::undone)});
    EXPECT_FALSE(model->entry().handoffBrief);
    EXPECT_EQ(model->selectedTab(), MacNoteTab::summary());
    EXPECT_TRUE(model->extraDrafts().artifactDrafts().empty());

    // A page that opens on an already undone hand-off counts no undo; a done one fetches its brief.
    JournalEntry without = extrasNote();
    without.handoffBrief.reset();
    auto late = openWithStrip(without);
    EXPECT_FALSE(late->entry().handoffBrief);
    lateBrief = u"Brief from the other Mac"_s;
    // The action turns done while the entry has no brief, so the page fetches one through the hook
    // and shows it.
    actionsBecome({handoffAction(TuvoActionStatus::done)});
    EXPECT_EQ(late->entry().handoffBrief, u"Brief from the other Mac"_s);
    EXPECT_TRUE(late->extraDrafts().isArtifactSaved(ArtifactKind::handoff));
    // Forces the write that an autosave would make; as the fetched brief counts as saved, there is
    // nothing to send.
    runTask(late->extraDrafts().flushArtifactAutosave(ArtifactKind::handoff));
    EXPECT_TRUE(script->callsOf(u"saveArtifact handoff Brief"_s).isEmpty()) << "no write back";
}

// Follows an edit past the life of its page: the save fails, the text is kept as owed, a reopened
// page shows it, and the retry sends it with no page open.
TEST_F(ChatDetailExtrasTest, aDraftWhoseSaveFailedIsSentAfterThePageWentAndThenDropped)
{
    QTemporaryDir kept;
    AccountDraftStore drafts(kept.path(), u"owed-edits"_s, [] { return fixtureOwner; });
    OwedEdits owed(drafts, clock, [](QUuid) -> QCoro::Task<bool> { co_return true; });
    QStringList sent;
    // Retries go through this sender and not through the page's scripted save, so the list shows
    // just what was sent without a page.
    owed.setSender(OwedEdits::extra(ArtifactKind::linkedIn), [&sent](QUuid, Json value) -> QCoro::Task<> {
        sent.append(QString::fromStdString(value.get<std::string>()));
        co_return;
    });
    // Must be set before open, so that the pages below hand their failed saves to this store.
    owedEdits = &owed;

    auto model = open(extrasNote());
    script->fail(u"saveArtifact"_s);
    model->extraDrafts().updateArtifactDraft(ArtifactKind::linkedIn, u"A better post"_s);
    advance(ChatDetailExtraDrafts::artifactSaveDelay);
    ASSERT_EQ(script->callsOf(u"saveArtifact"_s).size(), 1);
    EXPECT_EQ(model->autosave().unsavedNotice(), u"Not saved yet — Tuvo will keep trying"_s);
    model.reset();

    // Back on the note before the retry: the draft is there.
    model = open(extrasNote());
    // The reopened entry still says Old post, so this text can only come from the owed edit.
    EXPECT_EQ(model->extraDrafts().artifactText(ArtifactKind::linkedIn), u"A better post"_s);
    // Closed again before the clock moves, so that the retry can't be the work of an open page's
    // autosave.
    model.reset();

    // Advancing by the longest wait between tries makes the retry due, whatever step the waiting
    // has reached.
    advance(OwedEdits::longestRetry);
    EXPECT_EQ(sent, QStringList{u"A better post"_s});
    EXPECT_FALSE(owed.isFailing(fixtureNoteId));
    // Once sent, the edit is dropped from the store; otherwise a later opening would bring the old
    // draft back over newer text.
    EXPECT_EQ(owed.owed(fixtureNoteId, OwedEdits::extra(ArtifactKind::linkedIn)), std::nullopt);
}

} // namespace
} // namespace quorvel::test
