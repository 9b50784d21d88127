// The note page over a scripted page model: its derived values, Space and the arrows, its life in
// virtual time, the frame reporters and offscreen renders of its kinds of notes (under test-output/).
#include "../assistant/ScriptedMacActionsBackend.h"
#include "ResidentMemory.h"
#include "ChatDetailViewState.h"
#include "MacEntryActionsModel.h"
#include "MacNoteComposer.h"
#include "MacNoteKeysModifier.h"
#include "MacNoteTabStripState.h"
#include "MacMeetingTranscriptState.h"
#include "MacNoteTranscriptTabState.h"
#include "NoteTabsFixture.h"
#include "WindowReadability.h"

#include "FrameReporter.h"
#include "audio/ScriptedAudioPlayer.h"
#include "meetings/MeetingMetadata.h"
#include "notes/EntryReference.h"
#include "sharing/SharedEntry.h"
#include "app/QuorvelMacApp.h"
#include "support/ExitWork.h"
#include "support/FireAndForget.h"
#include "EventWait.h"
#include "QmlWarningGuard.h"

#include <QtCore/QFile>
#include <QtQml/QQmlExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The task comes in by value, so the coroutine owns it for as long as it waits. `cut` is a
// reference to the caller's variable, which must therefore outlive the wait. It stays empty until
// the exit has finished, so a test can tell "still waiting" (no value) from "finished with nothing
// cut off" (an empty map).
QCoro::Task<> storeCut(QCoro::Task<QMap<ExitWork::Kind, int>> finishing, std::optional<QMap<ExitWork::Kind, int>> &cut)
{
    cut = co_await std::move(finishing);
}

// The parameter is a copy held by the coroutine itself, so the answer doesn't depend on how long
// the caller's value lives. An empty optional is a valid answer and stands for a note without
// meeting metadata.
QCoro::Task<std::optional<MeetingMetadata>> detailViewMeetingAnswer(std::optional<MeetingMetadata> metadata)
{
    co_return metadata;
}

QCoro::Task<QList<ActionItemProposal>> detailViewProposalsAnswer(QList<ActionItemProposal> proposals)
{
    co_return proposals;
}

// `n` must be a single digit. The eleven zeros and one digit fill the id's last group of twelve,
// so 3 gives an id ending in 000000000003, while a second digit wouldn't fit. Different digits
// give different ids, and every proposal belongs to the fixture's note.
ActionItemProposal detailViewProposal(int n, ActionItemProposalStatus status)
{
    ActionItemProposal proposal;
    proposal.id = QUuid::fromString(u"0A000000-0000-4000-8000-00000000000%1"_s.arg(n));
    proposal.entryId = fixtureNoteId;
    proposal.title = u"Item %1"_s.arg(n);
    proposal.status = status;
    return proposal;
}

// `noteView` is no QML type or id but the context property that showPage() sets, so this text can
// load only through that method. The object name is what the test that clicks every control looks
// up to find the root of its walk.
const QByteArray pageBody = "ChatDetailView { objectName: \"page\"; anchors.fill: parent; viewState: noteView }";

// A test first calls page(), which builds the model and the page state, and then showPage() if it
// needs a window. The page state can also be tested alone, since its methods and signals work
// without QML. Changes to the signed-in user or the shared notes have to come before page(),
// because the tests expect the new page to reflect them.
class ChatDetailViewTest : public NoteTabsTest
{
protected:
    ChatDetailViewTest()
    {
        // The member belongs to the base class, so it is assigned here in the body. It takes the
        // addresses of members of this class, which means the player made for a note depends on
        // this fixture staying alive.
        playerCollaborators = MacNotePlayer::Collaborators{resolver.resolver(), &clock, &players, &accounts, false};
        // The reported frames are static and shared by the whole process. Without this, frames
        // left by one test would break another that expects none in a normal launch.
        EntryPageDemo::FrameReporter::clearFrames();
    }
    ~ChatDetailViewTest() override
    {
        // The window goes first, while the page and its services still exist.
        delete window;
        // Resetting the view here, rather than leaving it to the member destructors, lets the
        // following settle() finish work that the page's end has started while the store, clock
        // and players still exist.
        view.reset();
        settle();
    }

    // The page over the scripted model of `entry`, its meeting answering `meeting` and `proposals`.
    ChatDetailViewState &page(const JournalEntry &entry, std::optional<MeetingMetadata> meeting = std::nullopt,
                              QList<ActionItemProposal> proposals = {})
    {
        // Each call replaces `model` and then `view`. The page state from an earlier call is
        // destroyed by that, so a reference returned before must not be used after a second call.
        // A window still showing the old page has to be deleted first, because its QML points at
        // the old state.
        model = open(entry, &strip);
        ChatDetailViewState::Collaborators collaborators;
        collaborators.taskStore = &taskStore;
        collaborators.clock = &clock;
        collaborators.notifications = &notifications;
        collaborators.extrasInFlight = &extras;
        MacMeetingModel::Collaborators meetingParts;
        // Both answers are captured by value: the model calls these functions later, when page()
        // has returned and its parameters are gone. The id they are asked for is ignored, so any
        // note gets the same meeting.
        meetingParts.fetchMetadata = [meeting](QUuid) { return detailViewMeetingAnswer(meeting); };
        meetingParts.fetchProposals = [proposals](QUuid) { return detailViewProposalsAnswer(proposals); };
        meetingParts.clock = &clock;
        collaborators.meeting = meetingParts;
        // The page gets a plain pointer and doesn't own the exit work. A test that makes a new
        // ExitWork must do so before it calls page(), and must end the view that still points at
        // the old one.
        collaborators.exitWork = exitWork.get();
        view = std::make_unique<ChatDetailViewState>(collaborators);
        // Pages start outside a demonstration. The one test that wants frame reports switches this
        // on after page() and before showPage().
        view->setDemoRunning(false);
        view->initWithModel(model);
        return *view;
    }

    QQuickWindow *showPage(int width = 760, int height = 640)
    {
        // This must come before show(), because the QML reads `noteView` as soon as it is created.
        // page() must have run too, or the property would hold a null pointer. The engine doesn't
        // take ownership here: `view` still deletes the state.
        harness.engine().rootContext()->setContextProperty(u"noteView"_s, view.get());
        QQuickWindow *shownWindow = show(model, pageBody, width, height);
        settle();
        return shownWindow;
    }

    static JournalEntry voiceNote()
    {
        // The summary and the title "Planning" come from the fixture's note, which is why this
        // note has tabs. The 90 seconds leave room for the seeking tests: playback at 30 plus one
        // step of 15 gives 45, well before the end.
        JournalEntry note = fixtureNote(EntrySourceType::voice);
        note.audioURL = u"user/take.m4a"_s;
        note.audioDuration = 90;
        note.rawContent = u"We talked about the plan."_s;
        // The text is kept in two fields. Both are set to the same words so that whichever one a
        // part of the page reads, it finds the same note.
        note.allRawContent = {note.rawContent};
        return JournalEntry::make(note);
    }
    static JournalEntry typedWithoutSummary()
    {
        JournalEntry note = fixtureNote(EntrySourceType::text);
        // Without a summary a typed note has no tabs and shows plain sections instead, which
        // several tests rely on. It has no audio either, so it also serves as the note with
        // nothing to play.
        note.aiSummary.reset();
        note.title = u"Shopping"_s;
        note.rawContent = u"Milk and bread"_s;
        note.allRawContent = {note.rawContent};
        return JournalEntry::make(note);
    }

    FakeResolver resolver;
    ScriptedAudioPlayerFactory players;
    AccountChangeSource accounts;
    ScriptedMacActionsBackend actionsBackend;
    // The strip holds pointers to the backend and to services of this fixture, so it is declared
    // after the backend: members are built in order and destroyed in reverse, and the strip must
    // go before what it points at.
    MacEntryActionsModel strip{fixtureNoteId, {&actionsBackend, &taskStore, &notifications, &clock, u"UTC"_s}};
    std::shared_ptr<ChatDetailViewModel> model;
    // What the page's quit waits on; made again for each quit a test tries.
    std::unique_ptr<ExitWork> exitWork = std::make_unique<ExitWork>(clock);
    // Declared after the model and the exit work so that it would be destroyed before both, even
    // without the reset in the destructor.
    std::unique_ptr<ChatDetailViewState> view;

    // The titles written to the note's row, in order.
    QStringList storedTitles() const
    {
        // Updates of other notes and updates without a title column are skipped. A title written
        // twice appears twice, so comparing with a list of one title also proves that it was
        // written just once. Updates pile up over the whole test unless the test clears them.
        QStringList titles;
        for (const auto &[id, columns] : std::as_const(store.entryUpdates))
            if (id == fixtureNoteId && columns.contains("title"))
                titles.append(QString::fromStdString(columns["title"].get<std::string>()));
        return titles;
    }
};

TEST_F(ChatDetailViewTest, recordingSourceAndFailedWithoutContent)
{
    // A meeting without a recording of its own plays the note's audio; a blank address gives none.
    const struct
    {
        EntrySourceType source;
        std::optional<QString> audio;
        std::optional<QString> meetingAudio;
        std::optional<QString> expected;
    } sources[] = {
        {EntrySourceType::voice, u"user/a.m4a"_s, std::nullopt, u"user/a.m4a"_s},
        {EntrySourceType::voice, u"  \n "_s, std::nullopt, std::nullopt},
        {EntrySourceType::voice, std::nullopt, std::nullopt, std::nullopt},
        {EntrySourceType::meeting, u"user/own.m4a"_s, std::nullopt, u"user/own.m4a"_s},
        {EntrySourceType::meeting, u"user/own.m4a"_s, u"meet/rec.m4a"_s, u"meet/rec.m4a"_s},
    };
    // Each case makes a new page. Metadata is passed for voice notes too, where it holds no audio,
    // so the same code covers both kinds. In the last case both addresses are set and the
    // meeting's own recording, meet/rec.m4a, wins over the note's.
    for (const auto &c : sources) {
        JournalEntry note = fixtureNote(c.source);
        note.audioURL = c.audio;
        note.audioDuration = 42;
        MeetingMetadata metadata;
        metadata.audioURL = c.meetingAudio;
        ChatDetailViewState &state = page(JournalEntry::make(note), metadata);
        // The meeting's metadata arrives through a coroutine started by the page's appearance, so
        // the source is read only after settle(). Read sooner, the last case could still give the
        // note's own audio.
        state.appear();
        settle();
        const std::optional<MacNotePlayer::Source> source = state.recordingSource();
        // Comparing optionals lets one line cover both outcomes: a blank or absent address must
        // give no source at all, not a source with an empty path.
        EXPECT_EQ(source ? std::optional(source->path) : std::nullopt, c.expected) << c.audio.value_or(u"-"_s).toStdString();
        // The duration is checked for voice notes only. There the note's 42 seconds must reach the
        // player's source.
        if (source && c.source == EntrySourceType::voice)
            EXPECT_EQ(source->knownDuration, 42);
        state.disappear();
    }

    const struct
    {
        ProcessingStatus status;
        QString text;
        std::optional<QString> ai;
        std::optional<QString> live;
        bool expected;
    } failures[] = {
        {ProcessingStatus::failed, u""_s, std::nullopt, std::nullopt, true},
        {ProcessingStatus::failed, u""_s, u"A summary"_s, std::nullopt, false},
        {ProcessingStatus::failed, u""_s, u"A summary"_s, u"  "_s, true},
        {ProcessingStatus::failed, u"Real words"_s, std::nullopt, std::nullopt, false},
        {ProcessingStatus::completed, u""_s, std::nullopt, std::nullopt, false},
    };
    // The third case shows the order of the two summaries: the live one, "  ", stands in front of
    // the stored "A summary", and as it is blank the note counts as having no content. The last
    // case shows that an empty note isn't enough: it must also have failed. These answers need no
    // appear(), as they come from the note itself.
    for (const auto &c : failures) {
        JournalEntry note = fixtureNote(EntrySourceType::voice, c.status);
        note.rawContent = c.text;
        note.allRawContent = {c.text};
        note.aiSummary = c.ai;
        note.liveSummary = c.live;
        EXPECT_EQ(page(JournalEntry::make(note)).isFailedWithoutContent(), c.expected) << c.text.toStdString();
    }
}

TEST_F(ChatDetailViewTest, linkedNotesFromBothEndsAndBadges)
{
    ChatDetailViewState &state = page(fixtureNote());
    JournalEntry known = fixtureNote();
    known.id = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-000000000001"_s);
    known.title = u"Known"_s;
    // Each link gets a fresh id, so the test can tell from the id which link a row of the result
    // came from, even when two rows lead to the same note.
    const auto reference = [](QUuid source, QUuid target) {
        EntryReference made;
        made.id = QUuid::createUuid();
        made.sourceEntryId = source;
        made.targetEntryId = target;
        return made;
    };
    const EntryReference forward = reference(fixtureNoteId, known.id);
    const EntryReference backward = reference(known.id, fixtureNoteId);
    // Its target is a new id that isn't among the referenced entries set below, so there is no
    // note to show for it.
    const EntryReference unknown = reference(fixtureNoteId, QUuid::createUuid());
    // The order matters to the checks below: the unresolved link stands first and drops out, so
    // the backward link moves up to place 0 and the forward one to place 1. The result keeps the
    // order of the links.
    model->links().setEntryReferences({unknown, backward, forward});
    model->links().setReferencedEntries({{known.id, known}});
    const QList<MacLinkedNote> linked = state.linkedNotes();
    ASSERT_EQ(linked.size(), 2) << "the unresolved link is left out";
    EXPECT_EQ(linked.at(0).referenceId, backward.id);
    EXPECT_EQ(linked.at(0).note.id, known.id) << "a link stored the other way still shows the other note";
    EXPECT_EQ(linked.at(1).referenceId, forward.id);

    // Three open of five tasks of this note; another note's task does not count.
    loadTasks({noteTask(1, fixtureNoteId), noteTask(2, fixtureNoteId), noteTask(3, fixtureNoteId),
               noteTask(4, fixtureNoteId, true), noteTask(5, fixtureNoteId, true), noteTask(6, QUuid::createUuid()),
               noteTask(7, std::nullopt)});
    EXPECT_EQ(state.tabBadge(MacNoteTab::tasks()), 3);
    EXPECT_EQ(state.tabBadge(MacNoteTab::summary()), std::nullopt);
    // The only task left is a finished one. The badge must then be 0, which differs from the
    // summary tab's "no badge" checked above; code that treats 0 as empty would mix up the two.
    loadTasks({noteTask(4, fixtureNoteId, true)});
    EXPECT_EQ(state.tabBadge(MacNoteTab::tasks()), 0) << "zero is still a badge";

    // This second page() call ends the page behind `state`, so from here on only `meeting` may be
    // used.
    ChatDetailViewState &meeting = page(fixtureNote(EntrySourceType::meeting), MeetingMetadata{},
                                        {detailViewProposal(1, ActionItemProposalStatus::pending),
                                         detailViewProposal(2, ActionItemProposalStatus::pending),
                                         detailViewProposal(3, ActionItemProposalStatus::approved)});
    meeting.appear();
    settle();
    // A meeting's badge adds proposals that still wait for an answer: of the three, two are
    // pending and the approved one doesn't count. The finished task loaded above adds nothing, so
    // the sum is 2.
    EXPECT_EQ(meeting.tabBadge(MacNoteTab::tasks()), 2);
}

TEST_F(ChatDetailViewTest, copyActionAndSelectedTabText)
{
    JournalEntry note = voiceNote();
    note.linkedInPost = u"Stored post"_s;
    note.emailDraft = u"Stored mail"_s;
    ChatDetailViewState &state = page(JournalEntry::make(note));
    QStringList pasted;
    model->setSelectedTab(MacNoteTab::artifact(ArtifactKind::linkedIn));
    // The draft is changed in memory only. Copying must take what the user sees in the editor, so
    // this text has to win over "Stored post" before any save has run.
    model->extraDrafts().updateArtifactDraft(ArtifactKind::linkedIn, u"Edited post"_s);
    ASSERT_TRUE(state.visibleTabCopyAction());
    EXPECT_EQ(state.selectedTabText(), u"Edited post"_s) << "the unsaved draft, without the title";

    // While the e-mail is being made its tab offers no copy; the summary still does.
    extras.startMaking(ArtifactKind::email, fixtureNoteId);
    model->setSelectedTab(MacNoteTab::artifact(ArtifactKind::email));
    EXPECT_FALSE(state.visibleTabCopyAction());
    // Both questions are asked because they are separate methods of the page, and a menu item and
    // its action must not disagree.
    EXPECT_FALSE(state.hasCopyAction());
    MacNoteTabStripState tabStrip;
    tabStrip.setTaskStore(&taskStore);
    // The tab strip has a state of its own, which reads the same model and task store. Checking it
    // here keeps its button in step with the page's answer while the e-mail is being made.
    tabStrip.setPageObject(model.get());
    EXPECT_FALSE(tabStrip.hasCopy()) << "the strip's copy button follows the same rule";
    model->setSelectedTab(MacNoteTab::summary());
    EXPECT_TRUE(state.visibleTabCopyAction());
    // The making is ended again, since the table below expects the e-mail tab to give its stored
    // text.
    extras.finishMaking(ArtifactKind::email, fixtureNoteId);

    const struct
    {
        MacNoteTab tab;
        QString text;
        QString noun;
    } tabs[] = {
        {MacNoteTab::summary(), u"Planning\n\nA plan."_s, u"Summary"_s},
        {MacNoteTab::source(), u"Planning\n\nWe talked about the plan."_s, u"Transcript"_s},
        {MacNoteTab::artifact(ArtifactKind::email), u"Stored mail"_s, u"Email"_s},
        {MacNoteTab::artifact(ArtifactKind::linkedIn), u"Edited post"_s, u"Post"_s},
        {MacNoteTab::tasks(), u"Planning"_s, u"Tasks"_s},
    };
    // The table holds the rule for the title: the summary and the transcript come with the title
    // and a blank line in front, while an extra is copied as it is, because the text is meant to
    // be sent on its own. No tasks are loaded here, so the tasks tab gives the title alone. The
    // post's draft survives the change of tabs and still reads "Edited post".
    for (const auto &c : tabs) {
        model->setSelectedTab(c.tab);
        EXPECT_EQ(state.selectedTabText(), c.text) << c.noun.toStdString();
        EXPECT_EQ(state.tabNoun(), c.noun);
    }

    ChatDetailViewState &typed = page(typedWithoutSummary());
    // Without tabs the noun falls back to "Note" and the text to the title and the body, so the
    // copy command still has something to work on.
    EXPECT_FALSE(typed.hasTabs());
    EXPECT_EQ(typed.tabNoun(), u"Note"_s);
    EXPECT_EQ(typed.selectedTabText(), u"Shopping\n\nMilk and bread"_s);
}

TEST_F(ChatDetailViewTest, originSymbolsAndExtraQuestions)
{
    const std::pair<EntrySourceType, const char *> sources[] = {
        {EntrySourceType::voice, "waveform"}, {EntrySourceType::text, "keyboard"},
        {EntrySourceType::share, "square.and.arrow.up"}, {EntrySourceType::ixa, "sparkles"},
        {EntrySourceType::meeting, "video.fill"}, {EntrySourceType::claude, "bubble.left.and.text.bubble.right"}};
    // The symbol depends on the note alone and is asked of the class, without a page or a model.
    for (const auto &[source, symbol] : sources)
        EXPECT_EQ(ChatDetailViewState::originSymbol(fixtureNote(source)), QString::fromLatin1(symbol));

    using Pending = ChatDetailExtraConfirmation;
    const struct
    {
        std::optional<Pending> pending;
        const char *title;
        const char *message;
    } questions[] = {
        {Pending::regenerate(ArtifactKind::linkedIn), "Regenerate the LinkedIn post?", "Your edits to this post will be replaced."},
        {Pending::regenerate(ArtifactKind::email), "Regenerate the email draft?", "Your edits to this email will be replaced."},
        {Pending::regenerate(ArtifactKind::handoff), "Regenerate the hand-off brief?", "Your edits to this brief will be replaced."},
        {Pending::remove(ArtifactKind::listen), "Remove the audio summary?", "It will be removed from this note on all your devices."},
        {Pending::remove(ArtifactKind::handoff), "Remove the hand-off brief?", "It will be removed from this note on all your devices."},
        {std::nullopt, "", ""},
    };
    // The last case has no question. Both texts must then be empty, so that an old question can't
    // linger in the dialog after it is dismissed.
    for (const auto &c : questions) {
        EXPECT_EQ(ChatDetailViewState::extraConfirmationTitle(c.pending), QString::fromLatin1(c.title));
        EXPECT_EQ(ChatDetailViewState::extraConfirmationMessage(c.pending), QString::fromLatin1(c.message));
    }

    // Cancel clears the question and changes nothing; the second button acts on it.
    JournalEntry note = voiceNote();
    note.linkedInPost = u"Post"_s;
    ChatDetailViewState &state = page(JournalEntry::make(note));
    model->extras().setExtraToConfirm(Pending::remove(ArtifactKind::linkedIn));
    EXPECT_TRUE(state.extraConfirmationShown());
    // This is the path a dialog takes when it is closed without a choice. Hiding it must clear the
    // pending question in the model, or the dialog's state and the model's would disagree.
    state.setExtraConfirmationShown(false);
    EXPECT_FALSE(model->extras().extraToConfirm());
    // The backend is called asynchronously, so the test waits before it claims that nothing was
    // removed. Without the wait, a wrong removal would still be queued and the check would pass.
    settle();
    EXPECT_TRUE(script->callsOf(u"removeArtifact"_s).isEmpty());
    model->extras().setExtraToConfirm(Pending::remove(ArtifactKind::linkedIn));
    state.confirmExtra();
    settle();
    EXPECT_EQ(script->callsOf(u"removeArtifact"_s), QStringList{u"removeArtifact linkedIn"_s});
}

TEST_F(ChatDetailViewTest, spaceLoadsPlaysAndPausesAndTheArrowsSeekWhileTheBarShows)
{
    ChatDetailViewState &state = page(voiceNote());
    ASSERT_NE(showPage(), nullptr);
    MacNotePlayer &player = model->player();
    EXPECT_TRUE(findVisualItem(window, u"playRecordingButton"_s)->isVisible());

    // The page opens with nothing hidden holding the keys (the closed Ask panel's field has none); a field
    // the user typed in keeps Space until the user clicks the page.
    QQuickItem *askField = findVisualItem(window, u"askField"_s);
    ASSERT_NE(askField, nullptr);
    EXPECT_FALSE(askField->hasActiveFocus());
    // The composer takes typing, so this Space is a character of its text and the player stays
    // without a source.
    findVisualItem(window, u"composerField"_s)->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(player.hasSource());
    // The point lies 20 pixels from the right edge of the 760 pixel wide window, beside the note's
    // text. Clicking there takes the keyboard away from the composer without pressing a control;
    // the next check makes sure of that before any key is sent.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(740, 400));
    ASSERT_FALSE(MacNoteKeysModifier::focusTakesKeys(window->activeFocusItem()));
    // The arrow is tried before the first Space on purpose. While the bar is hidden it must not
    // even create a platform player, as that would load the recording for a mere key press.
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(players.createdCount(), 0) << "nothing loaded or sought while the bar is hidden";
    QTest::keyClick(window, Qt::Key_Space);
    settle();
    // Space has loaded the recording, shown the bar and begun to play, all from one press. The
    // later presses only switch between pause and play.
    ASSERT_TRUE(player.hasSource());
    EXPECT_EQ(player.source()->path, u"user/take.m4a"_s);
    EXPECT_TRUE(player.isPresented());
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(findVisualItem(window, u"playRecordingButton"_s)->isVisible()) << "the bar has its own controls";
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(player.isPlaying());
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(player.isPlaying());

    ScriptedAudioPlayer *platform = qobject_cast<ScriptedAudioPlayer *>(player.platformPlayer());
    ASSERT_NE(platform, nullptr);
    // Playback is put at 30 seconds, so the arrow below has a known starting point: 30 plus the
    // step of 15 gives the 45 that is checked.
    platform->tick(30);
    settle();
    // Seeks are counted from here, since loading may already have caused some. The later checks
    // compare with this number and not with zero.
    const qsizetype seeks = platform->seeks.size();
    QTest::keyClick(window, Qt::Key_Right);
    settle();
    ASSERT_EQ(platform->seeks.size(), seeks + 1);
    EXPECT_EQ(platform->seeks.last(), 45);
    // With Ctrl held the keys belong to shortcuts. Neither may reach the player: the count stays
    // at one more than before and playback goes on.
    QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Space, Qt::ControlModifier);
    settle();
    EXPECT_EQ(platform->seeks.size(), seeks + 1) << "nothing with Ctrl held";
    EXPECT_TRUE(player.isPlaying());

    // The title's editor keeps its keys.
    QQuickItem *title = findVisualItem(window, u"titleEditor"_s);
    ASSERT_NE(title, nullptr);
    title->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_Left);
    settle();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(platform->seeks.size(), seeks + 1);
    // The editor's cursor stands at the start of the title when it gets the focus, so the space
    // lands in front of "Planning". The left arrow then moves the cursor and changes no text.
    EXPECT_EQ(model->titleDraft(), u" Planning"_s) << "the space went into the title";

    // A typed note has nothing to play: Space passes on.
    delete window;
    // The pointer is cleared because the destructor deletes the window again. The window has to go
    // before page() replaces the state that its QML uses.
    window = nullptr;
    ChatDetailViewState &typed = page(typedWithoutSummary());
    // The handlers are called directly, without a window. False means the key wasn't used, so it
    // can go on to whatever else wants it.
    EXPECT_FALSE(typed.handleSpaceKey());
    EXPECT_FALSE(typed.handleArrowKey(1));
    (void)state;
}

// A click on any control of the player bar leaves the keys with the page: Space still plays and pauses
// and the arrows still seek, rather than pressing the control that was clicked again.
TEST_F(ChatDetailViewTest, afterAClickOnTheBarSpaceAndTheArrowsStayThePages)
{
    page(voiceNote());
    ASSERT_NE(showPage(), nullptr);
    MacNotePlayer &player = model->player();
    // The click on the empty side of the page gives it the keyboard, so the Space that follows
    // loads the recording and shows the bar.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(740, 400));
    QTest::keyClick(window, Qt::Key_Space);
    settle();
    ASSERT_TRUE(player.isPresented());
    // The pointer is fetched once and used until the end, also after the bar was closed and
    // brought back. The test therefore relies on the player keeping the same platform player for
    // the same recording.
    auto *platform = qobject_cast<ScriptedAudioPlayer *>(player.platformPlayer());
    ASSERT_NE(platform, nullptr);
    platform->tick(30);
    settle();

    // Every control of the bar; the track seeks where it is clicked.
    const char *const controls[] = {"playerPlayButton", "playerSpeedButton", "playerTrack", "playerCloseButton"};
    for (const char *name : controls) {
        SCOPED_TRACE(name);
        // A closed bar has no controls to click. The close button stands last in the list, and its
        // own round brings the bar back with Space, but any other control that closed it would be
        // covered here too.
        if (!player.isPresented()) {
            QTest::keyClick(window, Qt::Key_Space);
            settle();
        }
        QQuickItem *control = findVisualItem(window, QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        QTest::mouseClick(window, Qt::LeftButton, {}, control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint());
        settle();
        EXPECT_FALSE(MacNoteKeysModifier::focusTakesKeys(window->activeFocusItem())) << "the click took the keys";
        // The three values are read after the click and before the key. The click itself may
        // change them (the speed button steps the rate, the play button pauses), and the test
        // wants the effect of Space alone.
        const float rate = player.rate();
        const bool presented = player.isPresented();
        const bool playing = player.isPlaying();
        QTest::keyClick(window, Qt::Key_Space);
        settle();
        if (presented)
            EXPECT_NE(player.isPlaying(), playing) << "Space plays or pauses";
        else
            EXPECT_TRUE(player.isPresented() && player.isPlaying()) << "Space brings the closed bar back playing";
        EXPECT_EQ(player.rate(), rate) << "Space does not step the speed";
        // Counted after the click and after Space, because a click on the track is itself a seek
        // and must not be taken for the arrow's.
        const qsizetype seeks = platform->seeks.size();
        QTest::keyClick(window, Qt::Key_Right);
        settle();
        EXPECT_EQ(platform->seeks.size(), seeks + 1) << "the arrow seeks";
    }
}

// What the page shows that takes a click, found in its item tree: buttons, tabs, menus' buttons, rows and
// areas that take the mouse, and the read-only texts a user clicks into. Popups are not the page's.
void collectClickable(QQuickItem *item, QList<QPointer<QQuickItem>> &found)
{
    // A hidden or disabled item ends the walk for its whole subtree, since nothing inside it can
    // take a click either. The overlay is left out because popups are tested through the control
    // that opens them.
    if (!item->isVisible() || !item->isEnabled() || item->inherits("QQuickOverlay"))
        return;
    // Qt's own item classes are matched by name, as their C++ headers are private. A text counts
    // only when it is read-only: one that can be edited keeps the keys for typing, which is right
    // and not what the caller tests.
    const bool takesClick = item->inherits("QQuickAbstractButton") || item->inherits("QQuickMouseArea") ||
                            ((item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) &&
                             item->property("readOnly").toBool());
    // An item without an area can't be hit. The walk goes on below a found item as well, so a
    // mouse area inside a button is listed separately.
    if (takesClick && item->width() > 0 && item->height() > 0)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectClickable(child, found);
}

QString describe(const QQuickItem *item)
{
    // The name is used only in failure messages. Items without an object name are told apart by
    // the first 30 characters of their text.
    const QString name = item->objectName().isEmpty() ? item->property("text").toString().left(30) : item->objectName();
    return QString::fromLatin1(item->metaObject()->className()) + u' ' + name;
}

bool showsToolTip(QQuickWindow *window)
{
    // An open popup's item lies in the window's overlay and has the popup object as its QObject
    // parent. That parent, not the item, tells a tooltip from a menu or a dialog.
    for (QQuickItem *child : window->contentItem()->childItems())
        if (child->inherits("QQuickOverlay"))
            for (QQuickItem *shown : child->childItems())
                if (shown->isVisible() && shown->parent() && shown->parent()->inherits("QQuickToolTip"))
                    return true;
    return false;
}

// Over the real page: with the pointer resting on each control the page's item tree holds (its tooltip
// showing), and after a click on it (a menu it opens closed with Escape), Space plays and pauses and the
// arrows seek, unless a field that takes typing holds the keyboard.
TEST_F(ChatDetailViewTest, afterAClickOnAnyControlOfThePageSpaceAndTheArrowsStayThePages)
{
    page(voiceNote());
    ASSERT_NE(showPage(), nullptr);
    MacNotePlayer &player = model->player();
    QQuickItem *pageItem = findVisualItem(window, u"page"_s);
    ASSERT_NE(pageItem, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(740, 400));
    QTest::keyClick(window, Qt::Key_Space);
    settle();
    ASSERT_TRUE(player.isPresented());
    auto *platform = qobject_cast<ScriptedAudioPlayer *>(player.platformPlayer());
    ASSERT_NE(platform, nullptr);
    platform->tick(30);
    settle();

    // Space plays or pauses (bringing a closed bar back playing) and each arrow seeks.
    const auto keysStayThePages = [&](const QString &after) {
        // The check is skipped only when a real text item holds the keyboard. If some other item
        // takes keys after a click, the function goes on, and the lines below report it as a
        // failure.
        if (MacNoteKeysModifier::focusTakesKeys(window->activeFocusItem()) &&
            (window->activeFocusItem()->inherits("QQuickTextInput") || window->activeFocusItem()->inherits("QQuickTextEdit")))
            return;
        const bool presented = player.isPresented();
        const bool playing = player.isPlaying();
        QTest::keyClick(window, Qt::Key_Space);
        settle();
        if (presented)
            EXPECT_NE(player.isPlaying(), playing) << "Space did not play or pause " << after.toStdString();
        else
            EXPECT_TRUE(player.isPresented() && player.isPlaying()) << "Space did not bring the bar back " << after.toStdString();
        // The count is read anew for each arrow, so each one must cause exactly one seek. Two
        // seeks for one arrow and none for the other wouldn't pass.
        for (const Qt::Key arrow : {Qt::Key_Left, Qt::Key_Right}) {
            const qsizetype seeks = platform->seeks.size();
            QTest::keyClick(window, arrow);
            settle();
            EXPECT_EQ(platform->seeks.size(), seeks + 1) << "an arrow did not seek " << after.toStdString();
        }
    };

    // The list is made once, before any click. Clicks can rebuild parts of the page and delete
    // listed items, so it holds guarded pointers that become null instead of dangling.
    QList<QPointer<QQuickItem>> controls;
    collectClickable(pageItem, controls);
    // A guard against a walk that finds nothing, for example after a renamed class: without it the
    // loop would be empty and the test would pass without testing.
    ASSERT_GT(controls.size(), 10);
    int toolTips = 0;
    for (const QPointer<QQuickItem> &control : std::as_const(controls)) {
        // An earlier click may have deleted or hidden this control, for instance by choosing
        // another tab. That is no failure, so the control is passed over.
        if (!control || !control->isVisible() || !pageItem->isVisible())
            continue;
        const QString what = describe(control);
        SCOPED_TRACE(what.toStdString());
        const QPointF centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
        // A control scrolled outside the window can't be clicked with the mouse, and a click at
        // its centre would land nowhere.
        if (!window->contentItem()->contains(centre))
            continue;
        // A control that has a tooltip shows it while the pointer rests on it (the offscreen platform has no
        // pointer, so the control is told it hovers as on a desktop).
        const QString tip = control->inherits("QQuickControl")
            ? QQmlExpression(qmlContext(control), control, u"ToolTip.text"_s).evaluate().toString()
            : QString();
        if (!tip.isEmpty()) {
            control->setProperty("hoverEnabled", true);
            QTest::mouseMove(window, centre.toPoint());
            // The pointer follows a control still moving into place (the player bar closed by the last click
            // slides away), as a hand would rest on it where it comes to stand.
            QPoint under = centre.toPoint();
            const auto restsOnIt = [&] {
                const QPoint now = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
                // Each poll compares the control's centre with the place last pointed at. A new
                // move is sent only when the control has shifted, because a resting pointer is
                // what makes a tooltip appear.
                if (now != under) {
                    under = now;
                    QTest::mouseMove(window, under);
                }
                return showsToolTip(window);
            };
            if (waitUntil(restsOnIt, 5000)) {
                ++toolTips;
                keysStayThePages(u"with the pointer resting on "_s + what + u" (its tooltip \""_s + tip + u"\")"_s);
            } else {
                ADD_FAILURE() << "its tooltip \"" << tip.toStdString() << "\" never showed";
            }
        }
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        settle();
        // A menu or sheet the click opened is closed as a user closes it.
        for (int escape = 0; escape < 2 && MacNoteKeysModifier::hasOpenPopup(window); ++escape) {
            // One Escape closes one popup, so up to two rounds cover a popup over another. The
            // loop ends as soon as none is open, as a further Escape would go to the page itself.
            QTest::keyClick(window, Qt::Key_Escape);
            settle();
            // A popup can take a moment to close after the key, while its closing animation runs,
            // so the test waits before it looks again.
            waitUntil([&] { return !MacNoteKeysModifier::hasOpenPopup(window); }, 2000);
        }
        // While a popup is still open or the page is hidden, the keys rightly belong to something
        // else, and the rule under test doesn't apply.
        if (MacNoteKeysModifier::hasOpenPopup(window) || !pageItem->isVisible())
            continue;
        keysStayThePages(u"after a click on "_s + what);
    }
    // Without this, a change that stopped every tooltip text from being found would silently drop
    // the whole hovering half of the test.
    EXPECT_GT(toolTips, 0) << "no control showed its tooltip";
}

TEST_F(ChatDetailViewTest, theTabListRuleAndTheStripOnAppearance)
{
    JournalEntry note = voiceNote();
    note.emailDraft = u"Mail"_s;
    ChatDetailViewState &state = page(JournalEntry::make(note));
    state.appear();
    settle();
    EXPECT_TRUE(strip.isOwner());
    EXPECT_TRUE(strip.controller().isObserving());

    // The e-mail tab is selected before the draft is taken away, so the model is left with a
    // selection that no longer has a tab. Setting the entry must repair that.
    model->setSelectedTab(MacNoteTab::artifact(ArtifactKind::email));
    JournalEntry without = model->entry();
    without.emailDraft.reset();
    model->setEntry(without);
    EXPECT_EQ(model->selectedTab(), MacNoteTab::summary()) << "the removed extra's tab gives way to the summary";

    // A list that becomes empty leaves the selection alone.
    ChatDetailViewState &typed = page(typedWithoutSummary());
    model->setSelectedTab(MacNoteTab::tasks());
    // The same entry is set again to make the model check its tabs once more. This note has none,
    // so there is no better tab to move to and "tasks" stays selected.
    model->setEntry(model->entry());
    EXPECT_EQ(model->selectedTab(), MacNoteTab::tasks());
    (void)typed;

    // Another user's note: no subscription, no reload.
    MacEntryActionsModel other{fixtureNoteId, {&actionsBackend, &taskStore, &notifications, &clock, u"UTC"_s}};
    // The reader has to be signed in before the model is opened, since that is what makes the note
    // somebody else's. The page is built by hand because it needs a strip of its own, one that has
    // observed nothing yet.
    signedIn = fixtureReader;
    model = open(fixtureNote(), &other);
    ChatDetailViewState reader{ChatDetailViewState::Collaborators{&taskStore, &clock, &notifications, &extras, std::nullopt}};
    reader.initWithModel(model);
    reader.appear();
    settle();
    EXPECT_FALSE(other.isOwner());
    EXPECT_FALSE(other.controller().isObserving());
    // The page is closed and its work finished before the local strip and page state go out of
    // scope.
    reader.disappear();
    settle();
}

TEST_F(ChatDetailViewTest, closingRightAfterTypingWritesTitleBodyAndEmailDraft)
{
    JournalEntry note = typedWithoutSummary();
    note.emailDraft = u"Old mail"_s;
    page(JournalEntry::make(note));
    view->appear();
    settle();
    // No virtual time passes between these three edits and the closing, so no delayed save can
    // have run. Whatever is stored below was written by the closing itself.
    model->setTitleDraft(u"Groceries"_s);
    model->setBodyMarkdown(u"Milk, bread and **eggs**"_s);
    model->extraDrafts().updateArtifactDraft(ArtifactKind::email, u"New mail"_s);
    model->player().setSource(MacNotePlayer::Source{u"user/x.m4a"_s});
    // A weak pointer watches the model's life without prolonging it. Both strong owners known to
    // the test, the view and `model`, are dropped next.
    std::weak_ptr<ChatDetailViewModel> weak = model;
    view->disappear();
    view.reset();
    model.reset();
    // The only thing that can still hold the model here is the closing save. If it didn't, the
    // drafts would be gone before they were written.
    EXPECT_FALSE(weak.expired()) << "the writes hold the model";
    settle();
    EXPECT_EQ(storedTitles(), QStringList{u"Groceries"_s});
    EXPECT_EQ(store.entries.value(fixtureNoteId).rawContent, u"Milk, bread and **eggs**"_s);
    EXPECT_EQ(script->callsOf(u"saveArtifact"_s), QStringList{u"saveArtifact email New mail"_s});
    // Time is moved past the delay of the ordinary saves. One that was still armed would now write
    // the e-mail draft a second time.
    advance(5s);
    EXPECT_EQ(script->callsOf(u"saveArtifact"_s).size(), 1) << "the delayed save has nothing left to write";
    EXPECT_TRUE(weak.expired()) << "and lets the model go";
}

// Quitting right after typing, with the page still showing or just closed: the exit waits for the title,
// the text and the extra's draft, also while the backend is slow, and ends as soon as they are written.
TEST_F(ChatDetailViewTest, quittingWaitsForTheOpenPagesClosingSave)
{
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "page closed, then quit" : "quit while the page shows");
        JournalEntry note = typedWithoutSummary();
        note.emailDraft = u"Old mail"_s;
        // The store keeps the updates of the first round, and storedTitles() would then return
        // "Groceries" twice in the second.
        store.entryUpdates.clear();
        // Each round quits once and needs its own exit work. It has to be made before page(),
        // which hands its address to the new page state.
        exitWork = std::make_unique<ExitWork>(clock);
        page(JournalEntry::make(note));
        view->appear();
        settle();
        model->setTitleDraft(u"Groceries"_s);
        model->setBodyMarkdown(u"Milk, bread and **eggs**"_s);
        model->extraDrafts().updateArtifactDraft(ArtifactKind::email, u"New mail"_s);
        // The hold is set after the appearance has settled, so that it catches the title write and
        // no earlier one, and before the closing or the exit starts that write.
        Gate slowWrite = holdNextStoreWrite(false);
        if (closedFirst) {
            view->disappear();
            view.reset();
        }
        std::optional<QMap<ExitWork::Kind, int>> cut;
        // The exit is started without being awaited, as it can't end while the write is held. The
        // result reaches `cut` once the test lets the write go.
        fireAndForget(storeCut(exitWork->finish(20s), cut), u"test"_s);
        settle();
        EXPECT_FALSE(cut) << "the held title write keeps the exit waiting";
        // The page counts as one piece of work, although it has a title, a text and a draft to
        // save. The number is the same whether the page was closed before the exit or is being
        // closed by it.
        EXPECT_EQ(exitWork->pending().value(ExitWork::Kind::notePage), 1);
        // Two of the exit's twenty seconds pass with the write still held. The exit then ends
        // because the work is done and not because its limit ran out, which the empty map below
        // confirms.
        advance(2s);
        slowWrite.release();
        EXPECT_TRUE(waitUntil([&cut] { return cut.has_value(); }));
        // If the exit never finished, the fallback of one cut upload differs from the empty map,
        // so the check fails with a readable message instead of throwing on an empty optional.
        EXPECT_EQ(cut.value_or(QMap<ExitWork::Kind, int>{{ExitWork::Kind::upload, 1}}), (QMap<ExitWork::Kind, int>{}));
        EXPECT_EQ(storedTitles(), QStringList{u"Groceries"_s});
        EXPECT_EQ(store.entries.value(fixtureNoteId).rawContent, u"Milk, bread and **eggs**"_s);
        EXPECT_EQ(script->callsOf(u"saveArtifact"_s).value(0), u"saveArtifact email New mail"_s);
        script->calls.clear();
        // The view goes before the next round replaces the exit work that it points at. After the
        // round that quits with the page still open, this is also where the page ends.
        view.reset();
        settle();
    }
}

// A title typed into the page's field and Ctrl+Q at once, before any debounce ran: the application's quit
// ends the loop only after the title is stored.
TEST_F(ChatDetailViewTest, aTitleTypedJustBeforeQuittingIsStored)
{
    page(typedWithoutSummary());
    ASSERT_NE(showPage(), nullptr);
    view->appear();
    settle();
    QQuickItem *title = findVisualItem(window, u"titleText"_s);
    ASSERT_NE(title, nullptr);
    title->forceActiveFocus();
    // Selecting everything first makes the typed word replace "Shopping" instead of being added to
    // it.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char key : std::string_view("groceries"))
        QTest::keyClick(window, key);
    // Makes sure that the keys arrived in the model. Otherwise a failure further down could come
    // from the typing and not from the quit.
    ASSERT_EQ(model->titleDraft(), u"groceries"_s);
    QStringList calls;
    // The end of the event loop is replaced by a note in a list, so the test goes on running after
    // the quit and can see when it would have happened.
    QuorvelMacApp app{QuorvelMacApp::Collaborators{
        .notifications = notifications,
        .exitWork = exitWork.get(),
        .endEventLoop = [&calls] { calls.append(u"endEventLoop"_s); },
    }};
    app.quit();
    EXPECT_TRUE(waitUntil([&calls] { return !calls.isEmpty(); }, 5000)) << "no virtual time passes: no debounce fires";
    // One entry means that the title was written once, as a whole word and not letter by letter.
    // It must already be there when the loop is told to end, as nothing would run afterwards.
    EXPECT_EQ(storedTitles(), QStringList{u"groceries"_s});
}

TEST_F(ChatDetailViewTest, sharingStateReadOnceAfterASheetClosesAndToasts)
{
    ChatDetailViewState &state = page(voiceNote());
    state.appear();
    settle();
    const qsizetype reads = script->callsOf(u"currentShare"_s).size();
    EXPECT_EQ(reads, 1) << "read once on appearance";
    model->sheets().setActiveActionSheet(ChatDetailActionSheet::shareLink);
    // The sheet changes from one kind straight to another, without being closed in between. Only a
    // change to "no sheet" may read the sharing state again, which is checked after
    // closeActionSheet().
    model->sheets().setActiveActionSheet(ChatDetailActionSheet::editSummary);
    settle();
    EXPECT_EQ(script->callsOf(u"currentShare"_s).size(), reads) << "a change to another sheet reads nothing";
    state.closeActionSheet();
    settle();
    EXPECT_EQ(script->callsOf(u"currentShare"_s).size(), reads + 1);

    // Two toasts a second apart: the second keeps its full 1.8 s.
    state.showToast(u"First"_s);
    advance(1s);
    state.showToast(u"Second"_s);
    advance(800ms);
    EXPECT_EQ(state.toastText(), u"Second"_s) << "the first timer leaves the newer toast";
    advance(999ms);
    EXPECT_EQ(state.toastText(), u"Second"_s);
    advance(1ms);
    EXPECT_EQ(state.toastText(), u""_s);

    // The model's toasts go through the same routine, the same text twice counting twice.
    model->sheets().showPageToast(u"Copied"_s);
    EXPECT_EQ(state.toastText(), u"Copied"_s);
    advance(1800ms);
    // The text equals the last one. A page that reacted only to a changed text would miss this
    // toast, so the event itself has to count.
    model->sheets().showPageToast(u"Copied"_s);
    EXPECT_EQ(state.toastText(), u"Copied"_s);
    state.disappear();
}

TEST_F(ChatDetailViewTest, popoverAndComposerCallbacks)
{
    ChatDetailViewState &state = page(voiceNote());
    strip.setIsPopoverOpen(true);
    // The popover passes the task's id as text, so the page has to turn it back into an id. It
    // also has to close the popover, or that would stay open over the task's details.
    state.openTaskFromPopover(noteTaskId(3).toString());
    EXPECT_FALSE(strip.isPopoverOpen());
    EXPECT_EQ(state.detailRequest(), noteTaskId(3));
    strip.setIsPopoverOpen(true);
    state.openHandoffFromPopover();
    EXPECT_FALSE(strip.isPopoverOpen());
    EXPECT_EQ(model->selectedTab(), MacNoteTab::artifact(ArtifactKind::handoff));

    // The spy is made after the calls above, so it counts just the two changes of the busy state,
    // one signal for each.
    QSignalSpy pill(&state, &ChatDetailViewState::pillChanged);
    state.setComposerBusy(true);
    EXPECT_TRUE(state.isComposerBusy());
    state.setComposerBusy(false);
    EXPECT_EQ(pill.size(), 2);

    // The composer only for the owner of a completed note.
    const struct
    {
        ProcessingStatus status;
        std::optional<QUuid> user;
        bool shows;
    } cases[] = {{ProcessingStatus::completed, fixtureOwner, true},
                 {ProcessingStatus::processing, fixtureOwner, false},
                 {ProcessingStatus::pending, fixtureOwner, false},
                 {ProcessingStatus::failed, fixtureOwner, false},
                 {ProcessingStatus::completed, fixtureReader, false}};
    // The user is set before page(), since the model is opened for whoever is signed in. The first
    // and the last case differ only in the user, the first four only in the status.
    for (const auto &c : cases) {
        signedIn = c.user;
        EXPECT_EQ(page(fixtureNote(EntrySourceType::voice, c.status)).showsComposer(), c.shows) << int(c.status);
    }
}

TEST_F(ChatDetailViewTest, revealsTheTaskItWasOpenedAt)
{
    loadTasks({noteTask(1, fixtureNoteId), noteTask(2, fixtureNoteId)});
    // The page is built by hand because page() doesn't pass on a task to open at. The tasks are
    // loaded beforehand, so the second one exists when the page looks for it.
    model = open(voiceNote(), &strip);
    ChatDetailViewState state(ChatDetailViewState::Collaborators{&taskStore, &clock, &notifications, &extras, std::nullopt});
    state.initWithModel(model, noteTaskId(2));
    // The spy must be connected before the page appears, as a signal sent earlier would be lost.
    QSignalSpy scrolls(&state, &ChatDetailViewState::scrollToTaskRequested);
    state.appear();
    settle();
    EXPECT_EQ(model->selectedTab(), MacNoteTab::tasks());
    // The tab changes at once, but the scroll waits 250 ms, so that the list of the new tab can be
    // laid out before anything scrolls to a row in it.
    EXPECT_TRUE(scrolls.isEmpty());
    advance(250ms);
    ASSERT_EQ(scrolls.size(), 1);
    // The id goes to the QML as upper-case text without braces. The row it should find has to use
    // the same spelling.
    EXPECT_EQ(scrolls.first().first().toString(), noteTaskId(2).toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(state.flashingTask(), noteTaskId(2));
    state.disappear();
    // The flash lasts 1,500 ms from the scroll: still on after 1,499 ms and off one millisecond
    // later. The page left in between, and the timer has to run on regardless.
    advance(1499ms);
    EXPECT_EQ(state.flashingTask(), noteTaskId(2)) << "leaving the page does not cut the flash short";
    advance(1ms);
    EXPECT_EQ(state.flashingTask(), std::nullopt);
    settle();
}

// A note left processing says what to do from its own page, which the Notes page itself may hold beside the list:
// never "on the Notes page".
TEST_F(ChatDetailViewTest, aStalledNoteSaysWhatToDoInWordsTrueWhereItsPageIs)
{
    JournalEntry entry = voiceNote();
    entry.processingStatus = ProcessingStatus::processing;
    // Eleven minutes ago is just past the ten named in the message. The update time is set to the
    // same moment, so that it can't make the note look freshly worked on.
    entry.timestamp = clock.now().addSecs(-11 * 60);
    entry.updatedAt = entry.timestamp;
    model = open(entry, &strip);
    ChatDetailViewState state(ChatDetailViewState::Collaborators{&taskStore, &clock, &notifications, &extras, std::nullopt});
    state.initWithModel(model, std::nullopt);
    ASSERT_TRUE(state.isProcessingStalled());
    EXPECT_EQ(state.stallText(), u"Still processing after 10 minutes. Choose Retry in its row's actions in the list of notes "
                                 "to send it again."_s);
    EXPECT_FALSE(state.stallText().contains(u"Notes page"_s));
    settle();
}

TEST_F(ChatDetailViewTest, theComposerReloadsTheTasksAndReportsBusy)
{
    ChatDetailViewState &state = page(voiceNote());
    ASSERT_NE(showPage(), nullptr);
    ASSERT_TRUE(shown(u"composer"_s));
    // Showing the page is what connects the composer here; the test itself doesn't call
    // wireComposer(). An empty function would also make the call further down fail.
    ASSERT_TRUE(model->composer().onSent) << "the page gives the composer its reload";
    Q_EMIT model->composer().busyChanged(true);
    EXPECT_TRUE(state.isComposerBusy());
    Q_EMIT model->composer().busyChanged(false);
    EXPECT_FALSE(state.isComposerBusy());

    // The calls made when the page opened are dropped, so that whatever is found afterwards comes
    // from the reload.
    taskData.calls.clear();
    runTask(model->composer().onSent());
    EXPECT_FALSE(taskData.calls.isEmpty()) << "the tasks are read again after an addition";
}

TEST_F(ChatDetailViewTest, aPageEndingWhileItsViewStillHoldsItHearsNothingFromTheModel)
{
    page(voiceNote()).wireComposer();
    ASSERT_TRUE(model->composer().onSent);
    // A view that still holds the page learns of its end in QObject's destructor; hiding its composer bar
    // then makes the composer report, and the model and player announce changes of their own.
    int heard = 0;
    // QObject sends this signal from its own destructor, when the members of the page state are
    // already gone. Any connection to the page still alive at that point would run code on a
    // half-destroyed object. The page must therefore cut its connections earlier, in its own
    // destructor.
    QObject::connect(view.get(), &QObject::destroyed, [this, &heard] {
        Q_EMIT model->composer().busyChanged(false);
        Q_EMIT model->pageToastChanged();
        Q_EMIT model->player().sourceChanged();
        ++heard;
    });
    view.reset();
    // Proves that the handler ran. The rest of the test is that the signals sent inside it reach
    // nobody and nothing crashes.
    EXPECT_EQ(heard, 1);
    settle();
}

TEST_F(ChatDetailViewTest, rendersATypedNoteWithoutSummary)
{
    ChatDetailViewState &state = page(typedWithoutSummary());
    ASSERT_NE(showPage(), nullptr);
    // A null result means that the strip isn't built at all, which is stronger than being hidden.
    // The shown() checks below accept an item that exists but isn't visible.
    EXPECT_EQ(findVisualItem(window, u"tabStrip"_s), nullptr) << "plain sections, no strip";
    EXPECT_TRUE(shown(u"plainSections"_s));
    EXPECT_TRUE(shown(u"bodyEditor"_s));
    EXPECT_EQ(text(u"bodyPlaceholder"_s), u"Write something…"_s);
    EXPECT_FALSE(shown(u"bodyPlaceholder"_s)) << "the body has text";
    EXPECT_NE(findVisualItem(window, u"captureNoteSection"_s), nullptr) << "the owner's captured-note section";
    EXPECT_FALSE(shown(u"followUps"_s)) << "nothing was added after the first capture";
    EXPECT_FALSE(shown(u"playRecordingButton"_s));
    EXPECT_TRUE(shown(u"composer"_s));
    // Emptying the text must bring back the placeholder in the same window, so its visibility has
    // to follow the text and not just the note as it was opened.
    model->setBodyMarkdown(QString());
    settle();
    EXPECT_TRUE(shown(u"bodyPlaceholder"_s));
    EXPECT_EQ(stateOf(u"shareMenu"_s, "menuState")->property("tabNoun").toString(), u"Note"_s);
    render(u"note-page-typed"_s);
    (void)state;
}

TEST_F(ChatDetailViewTest, rendersAVoiceNoteWithItsTabs)
{
    JournalEntry note = voiceNote();
    note.emailDraft = u"Hello team"_s;
    page(JournalEntry::make(note));
    ASSERT_NE(showPage(), nullptr);
    ASSERT_TRUE(shown(u"tabStrip"_s));
    QStringList titles;
    // The fourth tab exists because the note has an e-mail draft: extras come after the three
    // fixed tabs.
    for (int index = 0; index < 4; ++index)
        titles.append(text(u"noteTabTitle%1"_s.arg(index)));
    EXPECT_EQ(titles, (QStringList{u"Summary"_s, u"Tasks"_s, u"Transcript"_s, u"Email"_s}));
    EXPECT_TRUE(shown(u"plusMenu"_s));
    EXPECT_TRUE(shown(u"summaryTab"_s));
    EXPECT_TRUE(shown(u"titleEditor"_s));
    EXPECT_TRUE(shown(u"playRecordingButton"_s));
    EXPECT_EQ(stateOf(u"shareMenu"_s, "menuState")->property("tabNoun").toString(), u"Summary"_s);
    // The share menu names what it copies after the selected tab, so the noun must follow each
    // change while the window stays open.
    model->setSelectedTab(MacNoteTab::artifact(ArtifactKind::email));
    settle();
    EXPECT_EQ(stateOf(u"shareMenu"_s, "menuState")->property("tabNoun").toString(), u"Email"_s);
    model->setSelectedTab(MacNoteTab::source());
    settle();
    EXPECT_TRUE(shown(u"transcriptTab"_s));
    view->showToast(u"Email copied"_s);
    settle();
    EXPECT_TRUE(shown(u"toast"_s));
    EXPECT_EQ(text(u"toastText"_s), u"Email copied"_s);
    render(u"note-page-voice"_s);
}

TEST_F(ChatDetailViewTest, rendersFailedProcessingAndSharedNotes)
{
    JournalEntry failed = fixtureNote(EntrySourceType::voice, ProcessingStatus::failed);
    failed.rawContent.clear();
    // A list with one empty text, not an empty list: a part without words must not count as
    // content.
    failed.allRawContent = {QString()};
    failed.aiSummary.reset();
    page(JournalEntry::make(failed));
    ASSERT_NE(showPage(), nullptr);
    EXPECT_TRUE(shown(u"captureAndAttachments"_s)) << "a failed note without content shows what came with it";
    EXPECT_EQ(findVisualItem(window, u"tabStrip"_s), nullptr);
    EXPECT_TRUE(shown(u"failureBlock"_s));
    EXPECT_FALSE(shown(u"composer"_s));
    render(u"note-page-failed"_s);
    // Each kind of note gets a window of its own. The old one is deleted and its pointer cleared
    // before page() ends the state that the window still uses.
    delete window;
    window = nullptr;

    page(fixtureNote(EntrySourceType::voice, ProcessingStatus::processing));
    ASSERT_NE(showPage(), nullptr);
    EXPECT_EQ(findVisualItem(window, u"titleEditor"_s), nullptr) << "no editor while processing";
    EXPECT_TRUE(shown(u"titleText"_s));
    EXPECT_EQ(findVisualItem(window, u"titleText"_s)->property("font").value<QFont>().family(), u"Noto Serif"_s);
    EXPECT_FALSE(shown(u"composer"_s));
    render(u"note-page-processing"_s);
    delete window;
    window = nullptr;

    SharedEntry share;
    // The share and the signed-in reader are both set before the page is made. With them the note
    // can be read, but everything that changes it (project menu, added notes, extras, composer)
    // must not be built or shown.
    share.entryId = fixtureNoteId;
    sharedWithMe = {share};
    signedIn = fixtureReader;
    page(typedWithoutSummary());
    ASSERT_NE(showPage(), nullptr);
    EXPECT_FALSE(view->showsProjectMenu());
    EXPECT_EQ(findVisualItem(window, u"projectMenu"_s), nullptr);
    EXPECT_EQ(findVisualItem(window, u"captureNoteSection"_s), nullptr);
    EXPECT_EQ(findVisualItem(window, u"plusMenu"_s), nullptr);
    EXPECT_FALSE(shown(u"composer"_s));
    render(u"note-page-shared"_s);
}

TEST_F(ChatDetailViewTest, rendersTheExtraQuestion)
{
    JournalEntry note = voiceNote();
    note.linkedInPost = u"Post"_s;
    page(JournalEntry::make(note));
    ASSERT_NE(showPage(), nullptr);
    model->extras().setExtraToConfirm(ChatDetailExtraConfirmation::regenerate(ArtifactKind::linkedIn));
    settle();
    // The dialog is a popup and therefore no item in the window's tree, so it is looked up as an
    // object and not with findVisualItem().
    QObject *dialog = harness.find(u"extraConfirmation"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(dialog->property("title").toString(), u"Regenerate the LinkedIn post?"_s);
    EXPECT_EQ(text(u"extraConfirmationMessage"_s), u"Your edits to this post will be replaced."_s);
    render(u"note-page-extra-question"_s);
    // The dialog is closed without pressing one of its buttons, as Escape would do. That has to
    // count as a cancel and clear the question in the model.
    QMetaObject::invokeMethod(dialog, "close");
    settle();
    EXPECT_FALSE(model->extras().extraToConfirm()) << "dismissing clears the question";
}

TEST_F(ChatDetailViewTest, frameReportersOnlyDuringADemonstration)
{
    page(voiceNote());
    ASSERT_NE(showPage(), nullptr);
    EXPECT_TRUE(EntryPageDemo::FrameReporter::frames().isEmpty()) << "nothing in a normal launch";
    delete window;
    window = nullptr;

    page(voiceNote());
    // The switch comes after page(), which turns it off, and before the window, so the reporters
    // exist from the first layout on.
    view->setDemoRunning(true);
    ASSERT_NE(showPage(), nullptr);
    const QHash<QString, QRectF> &frames = EntryPageDemo::FrameReporter::frames();
    ASSERT_TRUE(frames.contains(u"title"_s));
    // The width shows that a real layout was reported and not the empty rectangle of an item that
    // has just been made.
    EXPECT_GT(frames.value(u"title"_s).width(), 100);
    EXPECT_TRUE(frames.contains(u"page-bottom"_s));
    EXPECT_TRUE(frames.contains(u"composer"_s));
}


// Escape in the composer's field discards the draft, whether the Ask panel is hidden (its Escape is off)
// or open (the field takes Escape before the panel's shortcut).
TEST_F(ChatDetailViewTest, escapeInTheComposerDiscardsTheDraftWithAndWithoutTheAskPanel)
{
    page(voiceNote());
    ASSERT_NE(showPage(), nullptr);
    QQuickItem *field = findVisualItem(window, u"composerField"_s);
    ASSERT_NE(field, nullptr);
    for (const bool askOpen : {false, true}) {
        model->setIsAskOpen(askOpen);
        settle();
        // The focus is set in each round, after the panel was shown or hidden, so the typed
        // letters go to the composer whatever that change did to the keyboard.
        field->forceActiveFocus();
        for (const char key : std::string_view("Follow up"))
            QTest::keyClick(window, key);
        settle();
        // Without this, an empty draft after Escape would prove nothing, because the letters might
        // never have arrived.
        ASSERT_EQ(model->composer().draft(), u"Follow up"_s) << askOpen;
        QTest::keyClick(window, Qt::Key_Escape);
        settle();
        EXPECT_EQ(model->composer().draft(), QString()) << "Ask panel open: " << askOpen;
        EXPECT_EQ(model->isAskOpen(), askOpen) << "the panel stays as it was";
    }
}

// Ctrl+3 selects the third tab after a click put the keyboard into the summary's text.
TEST_F(ChatDetailViewTest, ctrlDigitsSelectTabsWhereverTheFocusIsInThePage)
{
    page(voiceNote());
    ASSERT_NE(showPage(), nullptr);
    QQuickItem *summary = findVisualItem(window, u"summaryMarkdown"_s);
    ASSERT_NE(summary, nullptr);
    // A point just inside the first line of the summary, so that the click lands on the text and
    // gives it the focus. The check below confirms this before the shortcut is tried.
    const QPoint inText = summary->mapToScene(QPointF(12, 8)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inText);
    settle();
    ASSERT_TRUE(window->activeFocusItem() && window->activeFocusItem()->inherits("QQuickTextEdit"));
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
    settle();
    // The tabs of a voice note are summary, tasks and transcript in that order, so the digit 3
    // stands for the transcript.
    EXPECT_EQ(model->selectedTab(), MacNoteTab::source());
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    settle();
    EXPECT_EQ(model->selectedTab(), MacNoteTab::summary());

    // And while the composer's field or the title editor has it.
    for (const QString &field : {u"composerField"_s, u"titleEditor"_s}) {
        QQuickItem *editor = findVisualItem(window, field);
        ASSERT_NE(editor, nullptr) << field.toStdString();
        editor->forceActiveFocus();
        settle();
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        settle();
        EXPECT_EQ(model->selectedTab(), MacNoteTab::tasks()) << field.toStdString();
        // Going back to the first tab gives the next field the same start, so its Ctrl+2 has to
        // make a real change.
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        settle();
        EXPECT_EQ(model->selectedTab(), MacNoteTab::summary()) << field.toStdString();
    }
}

// With the Ask panel open the note keeps a column of at least 400 px: beside the panel where the page is
// wide enough, under it (the panel over the note's side) where it is not. The widths are the detail pane
// at the window's default and minimum sizes and a wide window's.
TEST_F(ChatDetailViewTest, theAskPanelLeavesTheNoteItsReadableColumn)
{
    page(voiceNote());
    const struct
    {
        int width;
        bool docked;
        const char *picture;
    } cases[] = {{477, false, "note-page-ask-default-window"}, {402, false, "note-page-ask-minimum-window"},
                 {760, true, "note-page-ask-wide"}};
    // The window is made once and then resized, so the panel has to move between its two places
    // while it is open, as it does when a user drags the window's edge.
    ASSERT_NE(showPage(480, 640), nullptr);
    model->setIsAskOpen(true);
    for (const auto &c : cases) {
        window->setWidth(c.width);
        settle();
        QQuickItem *note = findVisualItem(window, u"pageScroll"_s);
        QQuickItem *panel = findVisualItem(window, u"askPanel"_s);
        ASSERT_TRUE(note && panel);
        EXPECT_TRUE(panel->isVisible());
        // With 760 pixels the note keeps 400 when the panel beside it takes at most 360. With 477
        // only 77 would be left for the panel, so it lies over the note instead, and the note
        // keeps the width it needs.
        EXPECT_GE(note->width(), 400) << c.width;
        EXPECT_EQ(panel->property("docked").toBool(), c.docked) << c.width;
        if (c.docked)
            EXPECT_LE(note->width() + panel->width(), c.width) << "side by side";
        render(QString::fromLatin1(c.picture));
    }
}

// A two-hour meeting: 1,166 turns of about fifty words.
MeetingMetadata longMeeting()
{
    MeetingMetadata metadata;
    QList<SpeakerSegment> turns;
    // Turn n starts at n × 6 seconds and lasts 5.5, which leaves half a second of silence before
    // the next. The last one, 1,165, ends at 6,995.5 seconds, inside the 7,000 given as the
    // duration. Even turns are Dana's and odd ones Sam's.
    for (int n = 0; n < 1166; ++n)
        turns.append(SpeakerSegment{n % 2 ? u"Sam"_s : u"Dana"_s, n * 6'000, n * 6'000 + 5'500,
                                    u"Turn %1: we keep the budget where it is and Dana follows up with the vendor before the "
                                    "review, then we look at the venue, the dates and who writes the brief for the launch."_s.arg(n)});
    metadata.speakerSegments = turns;
    metadata.recordingURL = u"user/meeting.m4a"_s;
    metadata.durationSeconds = 7000;
    return metadata;
}

JournalEntry longMeetingNote()
{
    JournalEntry note = fixtureNote(EntrySourceType::meeting);
    note.audioURL = u"user/meeting.m4a"_s;
    // The length matches the meeting's own, so the note and its metadata describe the same
    // recording.
    note.audioDuration = 7000;
    return JournalEntry::make(note);
}

// The items named `prefix` followed by their index that the window has built now, by index.
QList<int> builtRows(QQuickItem *item, const QString &prefix)
{
    QList<int> rows;
    const QString name = item->objectName();
    bool number = false;
    // The rest of the name has to be a whole number. For the prefix "transcriptRow" the name
    // "transcriptRow12" gives 12, while "transcriptRowText" or the bare prefix give nothing. The
    // rows come in the order of the item tree, which need not be the order of their numbers.
    const int index = name.startsWith(prefix) ? name.mid(prefix.size()).toInt(&number) : -1;
    if (number)
        rows.append(index);
    for (QQuickItem *child : item->childItems())
        rows.append(builtRows(child, prefix));
    return rows;
}

// The items under `item` whose class is `className` (or derives from it), shown or not.
QList<QQuickItem *> itemsOfClass(QQuickItem *item, const char *className)
{
    QList<QQuickItem *> found;
    if (item->inherits(className))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        found.append(itemsOfClass(child, className));
    return found;
}

// The vertical scroll bar the user drags on the page: the one shown with something to scroll.
QQuickItem *pageScrollBar(QQuickWindow *window)
{
    // A size below 1 means that the content is longer than the view. This tells the bar in use
    // from others that exist but have nothing to scroll; the first match in the tree is taken.
    for (QQuickItem *bar : itemsOfClass(window->contentItem(), "QQuickScrollBar"))
        if (bar->isVisible() && bar->property("orientation").toInt() == Qt::Vertical && bar->property("size").toDouble() < 1)
            return bar;
    return nullptr;
}

// Where `item`'s edges lie in the window.
QRectF inWindow(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Words of a length that differs from turn to turn, as people speak: from a few words to a long paragraph.
QString spokenWords(int n)
{
    const QString sentence = u"we keep the budget where it is and Dana follows up with the vendor before the review. "_s;
    // The sentence of 86 characters is repeated one to nine times and then cut, so the shorter of
    // the two lengths counts. Turn 0 is cut to 12 characters and reads "we keep the"; turn 16
    // would allow 604 but has only five repetitions, or 430. The lengths depend on n alone, so
    // each run lays out the same text.
    return u"Turn %1: "_s.arg(n) + sentence.repeated(1 + (n * 7) % 9).left(12 + (n * 37) % 600).trimmed();
}

// A meeting of 1,200 turns whose lengths differ, so the list's height is known only as its rows are built.
MeetingMetadata unevenMeeting()
{
    MeetingMetadata metadata;
    QList<SpeakerSegment> turns;
    // Two turns in three are Sam's, so one speaker often has two turns in a row. With 1,200 turns
    // of 6 seconds the meeting lasts the 7,200 given below.
    for (int n = 0; n < 1200; ++n)
        turns.append(SpeakerSegment{n % 3 ? u"Sam"_s : u"Dana"_s, n * 6'000, n * 6'000 + 5'500, spokenWords(n)});
    metadata.speakerSegments = turns;
    metadata.recordingURL = u"user/meeting.m4a"_s;
    metadata.durationSeconds = 7200;
    return metadata;
}

// A long text of 900 paragraphs of such lengths.
QString unevenText()
{
    QStringList paragraphs;
    for (int n = 0; n < 900; ++n)
        paragraphs.append(spokenWords(n));
    // The blank lines make these separate paragraphs. The long text views show one row for each,
    // which is what keeps them from laying out the whole text at once.
    return paragraphs.join(u"\n\n"_s);
}

// The meeting's transcript inside the page's scroll view builds the turns in and near the page's view, scrolls
// the page, and gives its rows back when the tab goes: showing it again and again costs no more.
TEST_F(ChatDetailViewTest, aLongMeetingsTranscriptBuildsOnlyTheTurnsNearTheView)
{
    page(longMeetingNote(), longMeeting());
    ASSERT_NE(showPage(760, 640), nullptr);
    // The metadata arrives asynchronously. Without waiting for it, the transcript tab might open
    // before the turns are known.
    ASSERT_TRUE(waitUntil([&] { return view->meeting()->metadata().has_value(); }, 10000));
    QQuickItem *scroll = findVisualItem(window, u"pageScroll"_s);
    ASSERT_NE(scroll, nullptr);
    const auto rows = [&] { return builtRows(window->contentItem(), u"transcriptRow"_s); };

    double firstShowing = -1;
    for (int showing = 0; showing < 10; ++showing) {
        model->setSelectedTab(MacNoteTab::source());
        ASSERT_TRUE(waitUntil([&] { return rows().contains(0); }, 20000)) << showing;
        (void)harness.grab();
        // The limit is far below 1,166 but leaves room for the rows kept ready just outside the
        // view. Grabbing a frame first makes the list build what it needs for that frame.
        EXPECT_LE(rows().size(), 40) << "showing " << showing << " built " << rows().size() << " of 1,166 turns";
        if (showing == 0) {
            // Half-way down the list, which scrolls the page: the turns there are built, those at the top given back.
            const QList<QQuickItem *> lists = itemsOfClass(findVisualItem(window, u"transcriptMeeting"_s), "QQuickListView");
            ASSERT_EQ(lists.size(), 1);
            QQuickItem *list = lists.first();
            list->setProperty("contentY", list->property("contentHeight").toDouble() / 2);
            settle();
            (void)harness.grab();
            // Rows that the list has given up are deleted later, through posted events. They are
            // sent here by hand, so that rows on their way out aren't counted as built.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QList<int> middle = rows();
            EXPECT_LE(middle.size(), 40);
            EXPECT_FALSE(middle.contains(0));
            ASSERT_FALSE(middle.isEmpty());
            // Half-way would be about turn 583. The list knows its height only from an estimate
            // until all rows are built, so the test asks for no more than being well away from the
            // top.
            EXPECT_GT(*std::min_element(middle.cbegin(), middle.cend()), 300);
            QQuickItem *shownRow = findVisualItem(window, u"transcriptRow%1"_s.arg(middle.at(middle.size() / 2)));
            ASSERT_NE(shownRow, nullptr);
            const double rowTop = shownRow->mapToItem(scroll, QPointF(0, 0)).y();
            EXPECT_GT(rowTop, -shownRow->height()) << "a built row in the middle of the list is where the page shows";
            EXPECT_LT(rowTop, scroll->height() * 1.5);
            // The top isn't simply 0: a list view may move its origin when rows turn out taller or
            // shorter than estimated, and its margin lies above the first row.
            list->setProperty("contentY", list->property("originY").toDouble() - list->property("topMargin").toDouble());
        }
        model->setSelectedTab(MacNoteTab::summary());
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(rows().isEmpty()) << "the rows go with the tab";
        // Memory is compared with the state after the first showing, so that fonts, caches and
        // compiled QML loaded once don't count as growth. Nine further showings may then add less
        // than 50 MB.
        if (showing == 0)
            firstShowing = residentMegabytes();
    }
    EXPECT_LT(residentMegabytes() - firstShowing, 50) << "ten showings of the transcript";
}

// While the recording plays, the spoken turn is brought to the middle of the page's view, however far down it is.
TEST_F(ChatDetailViewTest, theSpokenTurnOfALongMeetingComesIntoThePagesView)
{
    page(longMeetingNote(), longMeeting());
    ASSERT_NE(showPage(760, 640), nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->meeting()->metadata().has_value(); }, 10000));
    model->setSelectedTab(MacNoteTab::source());
    settle();
    auto *tab = qobject_cast<MacNoteTranscriptTabState *>(stateOf(u"transcriptTab"_s, "tabState"));
    ASSERT_NE(tab, nullptr);
    tab->transcript()->playFromHere(700);
    settle();
    ASSERT_TRUE(model->player().isPlaying());
    // The next turn begins while it plays.
    auto *platform = qobject_cast<ScriptedAudioPlayer *>(model->player().platformPlayer());
    ASSERT_NE(platform, nullptr);
    // Turn 701 begins at 701 × 6 = 4,206 seconds, so this position lies half a second inside it.
    // Playback began at turn 700, which makes this an ordinary step to the next turn.
    platform->tick(701 * 6.0 + 0.5);
    settle();
    ASSERT_EQ(tab->transcript()->activeIndex(), 701);
    QQuickItem *scroll = findVisualItem(window, u"pageScroll"_s);
    // A row that isn't built yet counts as not centred, so the wait goes on. The tolerance is a
    // quarter of the view's height to either side, which puts the middle of the row in the middle
    // half of the view.
    const auto centred = [&] {
        QQuickItem *row = findVisualItem(window, u"transcriptRow701"_s);
        if (!row)
            return false;
        const double middle = row->mapToItem(scroll, QPointF(0, row->height() / 2)).y();
        return std::abs(middle - scroll->height() / 2) < scroll->height() / 4;
    };
    // Each attempt grabs a frame first, because the list builds rows and corrects its position as
    // frames are drawn.
    EXPECT_TRUE(waitUntil([&] { (void)harness.grab(); return centred(); }, 10000));
    EXPECT_LE(builtRows(window->contentItem(), u"transcriptRow"_s).size(), 40);
}

// Every long list of a note page ends whole above the page's foot when the user drags the page's scroll bar
// to the end while the recording plays: the page's height never follows the list's position, so no binding
// goes round in a loop, and the page's title and tabs come back at the top.
TEST_F(ChatDetailViewTest, everyLongListOfThePageEndsWholeWhenDraggedToTheEndWhilePlaying)
{
    // The note is taken by value, so each case changes its own copy. Without a summary the text
    // itself becomes what the summary tab shows, which is how one helper serves both kinds of
    // case.
    const auto withText = [](JournalEntry note, EntrySourceType source, QString text, bool summary) {
        note.sourceType = source;
        note.audioURL = u"user/take.m4a"_s;
        note.audioDuration = 7000;
        note.rawContent = text;
        note.allRawContent = {text};
        if (!summary)
            note.aiSummary.reset();
        return JournalEntry::make(note);
    };
    JournalEntry othersNote = withText(fixtureNote(), EntrySourceType::text, unevenText(), false);
    // The signed-in user stays the owner of the other notes, so this note belongs to somebody
    // else. It also has no tabs, so its text stands directly on the page.
    othersNote.userId = lowerText(fixtureReader);
    const struct
    {
        const char *name;
        JournalEntry note;
        std::optional<MeetingMetadata> meeting;
        std::optional<MacNoteTab> tab;
        // The list (its `count` gives the rows) and the name of its rows before their index.
        QString list;
        QString row;
    } cases[] = {
        {"a meeting's transcript", longMeetingNote(), unevenMeeting(), MacNoteTab::source(), u"transcriptMeeting"_s, u"transcriptRow"_s},
        {"a voice note's transcript", withText(fixtureNote(), EntrySourceType::voice, unevenText(), true), std::nullopt,
         MacNoteTab::source(), u"transcriptText"_s, u"pageTextParagraph"_s},
        {"an assistant note's conversation", withText(fixtureNote(), EntrySourceType::ixa, unevenText(), true),
         std::nullopt, MacNoteTab::source(), u"transcriptText"_s, u"pageTextParagraph"_s},
        {"the summary tab's text of a note without summary", withText(fixtureNote(), EntrySourceType::voice, unevenText(), false),
         std::nullopt, MacNoteTab::summary(), u"summaryRawText"_s, u"pageTextParagraph"_s},
        {"the text of a note someone else owns", othersNote, std::nullopt, std::nullopt, u"pageText"_s, u"pageTextParagraph"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same order as in the destructor: first the window, then the page state, then the
        // work left over. The next case starts without anything of the last one pointing at a
        // deleted page.
        delete window;
        window = nullptr;
        view.reset();
        settle();
        page(c.note, c.meeting);
        ASSERT_NE(showPage(760, 640), nullptr);
        if (c.meeting)
            ASSERT_TRUE(waitUntil([&] { return view->meeting()->metadata().has_value(); }, 10000));
        if (c.tab)
            model->setSelectedTab(*c.tab);
        // Playback shows the player bar, which takes room at the top of the page, and makes the
        // transcript follow the spoken turn. Both could push the end of the list out of place.
        view->playRecording();
        settle();
        ASSERT_TRUE(model->player().isPlaying());
        auto *platform = qobject_cast<ScriptedAudioPlayer *>(model->player().platformPlayer());
        ASSERT_NE(platform, nullptr);
        QQuickItem *list = nullptr;
        // The list is looked up in each attempt, since it may be built only after several frames.
        // More than 100 rows must be known and at least one built before the measuring starts.
        ASSERT_TRUE(waitUntil([&] {
            (void)harness.grab();
            list = findVisualItem(window, c.list);
            return list && list->property("count").toInt() > 100 && !builtRows(list, c.row).isEmpty();
        }, 20000));
        const int rows = list->property("count").toInt();
        QQuickItem *scroll = findVisualItem(window, u"pageScroll"_s);
        QQuickItem *playerBar = findVisualItem(window, u"playerBar"_s);
        ASSERT_TRUE(scroll && playerBar);
        ASSERT_TRUE(playerBar->isVisible());
        // Shown, the list starts under the page's header, which is laid out after it came.
        QQuickItem *title = findVisualItem(window, u"titleLoader"_s);
        ASSERT_NE(title, nullptr);
        EXPECT_GE(inWindow(title).top(), inWindow(scroll).top()) << "the title is in view";
        if (QQuickItem *first = findVisualItem(window, c.row + u"0"_s))
            EXPECT_GE(inWindow(first).top(), inWindow(title).bottom()) << "the first row follows the header";
        else
            ADD_FAILURE() << "the first row is built";

        // The bar dragged from the middle to the foot of the page and held there while the rows near the end are
        // built and the recording plays on (within its first turn, so the spoken turn stays where it is).
        QQuickItem *bar = pageScrollBar(window);
        ASSERT_NE(bar, nullptr);
        const QRectF track = inWindow(bar);
        QPoint pointer(int(track.center().x()), int(track.center().y()));
        QTest::mousePress(window, Qt::LeftButton, {}, pointer);
        for (int step = 0; step < 30; ++step) {
            // The pointer moves 30 pixels a step until it is 40 below the track or at the window's
            // last pixel. Thirty steps would make 900 pixels, more than the window's height, so
            // the last moves repeat the same point and hold the bar at the end.
            pointer.setY(std::min(std::min(int(track.bottom()) + 40, window->height() - 1), pointer.y() + 30));
            QTest::mouseMove(window, pointer);
            // The position goes no further than 2.9 seconds. The first turn of the meeting lasts
            // 5.5, so no new turn begins that would scroll the page away from under the pointer.
            platform->tick(0.1 * step);
            settle();
            (void)harness.grab();
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, pointer);
        // A few more frames after the release let the list replace its last estimated heights with
        // real ones. The page must not move away from the end while that happens.
        for (int frame = 0; frame < 5; ++frame) {
            settle();
            (void)harness.grab();
        }
        ASSERT_TRUE(model->player().isPlaying());

        // The rows are numbered from 0, so the last of 1,200 is found as number 1,199. That it
        // exists at all shows that the drag reached the end.
        QQuickItem *last = findVisualItem(window, c.row + QString::number(rows - 1));
        ASSERT_NE(last, nullptr) << "the last of " << rows << " rows is built";
        const QRectF shown = inWindow(scroll);
        const QRectF lastRow = inWindow(last);
        EXPECT_TRUE(last->isVisible());
        EXPECT_GE(lastRow.top(), shown.top()) << "the last row begins in the page's view";
        EXPECT_LE(lastRow.bottom(), shown.bottom()) << "and ends in it, whole";
        EXPECT_GE(lastRow.top(), inWindow(playerBar).bottom()) << "below the player bar";
        // The floating composer and pill stand over the page's foot: the last row ends above them.
        if (QQuickItem *composer = findVisualItem(window, u"composer"_s); composer && composer->isVisible())
            EXPECT_LE(lastRow.bottom(), inWindow(composer).top() + 0.5) << "above the composer";
        EXPECT_LE(builtRows(window->contentItem(), c.row).size(), 60) << "only the rows near the view are built";
        // The distance of `c` from the start of the table gives the case's number, so each case
        // saves a picture of its own. The loop must therefore go over references, as a copy would
        // have an unrelated address.
        EXPECT_FALSE(harness.saveGrab(u"note-page-long-list-end-%1"_s.arg(&c - cases)).isEmpty());

        // Back at the top, the page's title and tabs are where they were.
        pointer = QPoint(int(track.center().x()), int(track.bottom()) - 2);
        QTest::mousePress(window, Qt::LeftButton, {}, pointer);
        for (int step = 0; step < 30; ++step) {
            // The way down mirrored: up to 40 pixels above the track, but not above the window's
            // top edge.
            pointer.setY(std::max(std::max(int(track.top()) - 40, 0), pointer.y() - 30));
            QTest::mouseMove(window, pointer);
            settle();
            (void)harness.grab();
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, pointer);
        settle();
        (void)harness.grab();
        EXPECT_GE(inWindow(title).top(), shown.top()) << "the title is in view again";
        if (c.tab) {
            QQuickItem *strip = findVisualItem(window, u"tabStrip"_s);
            ASSERT_NE(strip, nullptr);
            EXPECT_TRUE(strip->isVisible());
            EXPECT_LE(inWindow(strip).bottom(), shown.bottom()) << "the tabs are in view";
        }
        QQuickItem *first = findVisualItem(window, c.row + u"0"_s);
        ASSERT_NE(first, nullptr);
        // Rows have been built and dropped on the way, and their heights changed the list's
        // estimate. If the origin had shifted, the first row would now lie over the header or
        // leave a gap.
        EXPECT_GE(inWindow(first).top(), inWindow(title).bottom()) << "the first row follows the header";

        // A drag anywhere in the page's view, its side margin too, scrolls it, and going down hides the actions pill.
        const double firstTop = inWindow(first).top();
        // The start lies 10 pixels from the left edge, in the margin beside the text. Twelve steps
        // of 25 pixels move the pointer up by 300, while only 100 are asked of the rows, as part
        // of the way goes into starting the drag.
        pointer = QPoint(int(shown.left()) + 10, int(shown.bottom()) - 60);
        QTest::mousePress(window, Qt::LeftButton, {}, pointer);
        bool pillHidden = false;
        for (int step = 0; step < 12; ++step) {
            pointer.setY(pointer.y() - 25);
            QTest::mouseMove(window, pointer);
            settle();
            // The flag is gathered over all steps, because the page may report a different
            // direction again by the time the drag has ended.
            pillHidden = pillHidden || view->isScrollingDown();
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, pointer);
        settle();
        (void)harness.grab();
        EXPECT_TRUE(pillHidden) << "scrolling down hides the pill";
        // The first row may have been given back once it left the view. Then there is nothing to
        // measure, and its absence is no failure.
        if (QQuickItem *moved = findVisualItem(window, c.row + u"0"_s))
            EXPECT_LT(inWindow(moved).top(), firstTop - 100) << "the drag moved the rows";
        // QML reports a binding loop as a warning and goes on. The messages are read in every
        // case, so the failure names the list that caused it.
        for (const QString &message : test::QmlWarningGuard::unexpected())
            EXPECT_FALSE(message.contains(u"Binding loop"_s)) << message.toStdString();

        // Another tab gives the page its own scrolling back.
        if (c.tab) {
            model->setSelectedTab(MacNoteTab::tasks());
            settle();
            // A long list takes over the page's scrolling while it shows. If the page didn't get
            // it back, a tab without such a list couldn't be scrolled at all.
            EXPECT_TRUE(scroll->property("interactive").toBool());
        }
    }
}

// A long voice note's transcript builds its text alone: the hidden parts of the other cases (a link note's own
// words, a meeting's turns) are not made, so none of them lays out the note's text.
TEST_F(ChatDetailViewTest, aLongVoiceNotesTranscriptLaysOutOnlyWhatItShows)
{
    JournalEntry note = voiceNote();
    QString talk;
    // The sentences are added whole, so the text ends slightly above 80,000 characters. It has no
    // line breaks in it, which makes it harder than a text that already comes in paragraphs.
    while (talk.size() < 80'000)
        talk += u"So we agreed that Dana follows up with the vendor before Friday, and the budget stays as it is. "_s;
    note.rawContent = talk;
    note.allRawContent = {talk};
    page(JournalEntry::make(note));
    ASSERT_NE(showPage(), nullptr);
    model->setSelectedTab(MacNoteTab::source());
    settle();
    ASSERT_TRUE(waitUntil([&] { return findVisualItem(window, u"pageTextParagraph0"_s) != nullptr; }, 10000));
    // The names are those of the parts for other kinds of notes. They must not exist at all: a
    // hidden text item would still lay out the long text and cost the time.
    for (const QString &hidden : {u"transcriptYourNoteText"_s, u"transcriptYourNote"_s, u"transcriptMeeting"_s,
                                  u"transcriptStatus"_s, u"transcriptNone"_s})
        EXPECT_EQ(findVisualItem(window, hidden), nullptr) << hidden.toStdString();
    EXPECT_LE(builtRows(window->contentItem(), u"pageTextParagraph"_s).size(), 60);
}

// The share menu's items follow the note: a note that becomes a meeting with a summary offers its prompt copy.
TEST_F(ChatDetailViewTest, theShareMenuFollowsTheNote)
{
    page(voiceNote());
    ASSERT_NE(showPage(), nullptr);
    QObject *menu = stateOf(u"shareMenu"_s, "menuState");
    ASSERT_NE(menu, nullptr);
    // The state object is fetched once and asked again after the change. So the list of items has
    // to be updated in the object that the open page already uses.
    EXPECT_FALSE(menu->property("itemIds").toStringList().contains(u"copyPrompt"_s));
    JournalEntry meeting = voiceNote();
    meeting.sourceType = EntrySourceType::meeting;
    // The summary comes from the fixture's note and stays; only the kind of note changes. The
    // entry is set on the model, with no new page or window.
    model->setEntry(JournalEntry::make(meeting));
    settle();
    EXPECT_TRUE(menu->property("itemIds").toStringList().contains(u"copyPrompt"_s));
}

// Every tab of a voice note in the detail pane at the window's minimum size and a wide one: nothing past the
// pane's edge without a scroll, no text drawn over another or cut without an ellipsis, the strip's copy button
// whole.
TEST_F(ChatDetailViewTest, everyTabFitsThePaneWithoutTextOverText)
{
    JournalEntry note = voiceNote();
    note.emailDraft = u"Hello team, here is where we landed on the plan for the launch."_s;
    page(JournalEntry::make(note));
    ASSERT_NE(showPage(402, 600), nullptr);
    const struct
    {
        MacNoteTab tab;
        const char *name;
    } tabs[] = {{MacNoteTab::summary(), "summary"},
                {MacNoteTab::tasks(), "tasks"},
                {MacNoteTab::source(), "transcript"},
                {MacNoteTab::artifact(ArtifactKind::email), "email"}};
    // The window is resized and not made again, so the wide layout is reached from the narrow one,
    // with the last tab still selected.
    for (const int width : {402, 900}) {
        window->setWidth(width);
        for (const auto &shown : tabs) {
            model->setSelectedTab(shown.tab);
            settle();
            // Several frames are drawn because one layout can depend on another. The strip, for
            // instance, can bring the chosen tab into view only once the tabs have their widths.
            for (int frame = 0; frame < 3; ++frame)
                (void)harness.grab();
            const std::string where = std::to_string(width) + ' ' + shown.name;
            EXPECT_EQ(WindowReadability::overlappingTexts(window->contentItem()), QStringList()) << where;
            EXPECT_EQ(WindowReadability::unreachable(window->contentItem()), QStringList()) << where;
            // The view that clips the tabs is checked separately: in a pane of 402 pixels the four
            // tabs may not all fit, and a title must then not be cut off in the middle of a
            // letter.
            QQuickItem *tabsView = findVisualItem(window, u"noteTabsView"_s);
            // A tab's title shows whole or ends in an ellipsis, never cut at the view's edge.
            EXPECT_EQ(WindowReadability::cutTexts(tabsView), QStringList()) << where;
            QQuickItem *chosen = nullptr;
            for (int index = 0; index < 4; ++index)
                if (QQuickItem *tab = findVisualItem(window, u"noteTab%1"_s.arg(index)); tab && tab->property("selected").toBool())
                    chosen = tab;
            // One tab has to say that it is selected. If none did, there would be no box to
            // compare and the next check would use a null pointer.
            ASSERT_TRUE(tabsView && chosen) << where;
            const QRectF view = tabsView->mapRectToScene(QRectF(0, 0, tabsView->width(), tabsView->height()));
            const QRectF chosenBox = chosen->mapRectToScene(QRectF(0, 0, chosen->width(), chosen->height()));
            // Half a pixel is allowed on each side, as positions and widths may be fractions.
            EXPECT_TRUE(view.adjusted(-0.5, -0.5, 0.5, 0.5).contains(chosenBox)) << where << ": the chosen tab is in view";
            QQuickItem *copy = findVisualItem(window, u"noteTabCopy"_s);
            // The button isn't offered for every tab, so it is measured only where it shows. Its
            // right edge is compared with the width of the window in this round.
            if (copy && copy->isVisible())
                EXPECT_LE(copy->mapToScene(QPointF(copy->width(), 0)).x(), width + 0.5) << where;
            render(u"note-page-tab-%1-%2"_s.arg(QLatin1String(shown.name)).arg(width));
        }
    }
}

} // namespace
} // namespace quorvel::test
