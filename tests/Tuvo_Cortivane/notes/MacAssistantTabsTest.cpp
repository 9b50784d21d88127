// The assistant's tabs of a note page over a scripted page model: the meeting action items with their
// review cells, the tab of a generated extra (status line, editor, audio row), and the hand-off tab for
// owner and reader (offscreen renders under test-output/).
#include "../assistant/ScriptedMacActionsBackend.h"
#include "MacArtifactTabState.h"
#include "MacHandoffTabState.h"
#include "MacMeetingActionsTabState.h"
#include "MacMeetingModel.h"
#include "NoteTabsFixture.h"

#include "MacEntryActionsModel.h"
#include "support/Json.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Tests three tabs, each through its state object and then as QML in a window. The meeting tab
// reads a MacMeetingModel whose collaborators are small coroutines defined here, one of which
// waits at a gate so that a review can be seen in flight. The artifact tab follows the page and
// the fixture's record of extras being made, while its subtitle and source rules are checked
// without a page. The hand-off tab reads actions from a scripted backend, which have to be
// reloaded into the strip before the page is opened on it.
ActionItemProposal meetingProposal(int n, ActionItemProposalStatus status, QString title)
{
    ActionItemProposal proposal;
    // Pads n with zeros to the twelve digits of the last group, so 1 becomes 000000000001 and each
    // number used here gives an id of its own.
    proposal.id = QUuid::fromString(QStringLiteral("6E000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    proposal.status = status;
    proposal.title = std::move(title);
    return proposal;
}

// Shared between the test and the model's fake answers: the test edits the proposals and opens the
// gate while an approval is still waiting.
struct HeldReviews
{
    QList<ActionItemProposal> proposals;
    Gate gate;
};

// Takes the pointer by value, so the coroutine keeps the reviews alive itself and does not depend
// on the lambda that called it. The list is copied at the time of the call; a later edit is seen
// only by a later fetch.
QCoro::Task<QList<ActionItemProposal>> listedProposals(std::shared_ptr<HeldReviews> reviews, QUuid)
{
    co_return QList<ActionItemProposal>(reviews->proposals);
}

QCoro::Task<std::optional<MeetingMetadata>> noMeetingMetadata(QUuid)
{
    co_return std::nullopt;
}

QCoro::Task<QUuid> heldApproval(std::shared_ptr<HeldReviews> reviews)
{
    // The copy lives in the coroutine across the wait. Copies of a gate share one state, so
    // releasing reviews->gate wakes this one too.
    Gate gate = reviews->gate;
    co_await gate;
    co_return QUuid::createUuid();
}

using MacMeetingActionsTab = NoteTabsTest;

QCoro::Task<QList<ActionItemProposal>> unreachableProposals(QUuid)
{
    throw std::runtime_error("The server is unreachable.");
    // Never reached, but it makes the function a coroutine. Without it the exception would be
    // thrown at the call itself and not when the task is awaited.
    co_return {};
}

TEST_F(MacMeetingActionsTab, aFailedLoadSaysWhyInsteadOfNoActionItems)
{
    MacMeetingModel::Collaborators answers;
    // Only the answers needed for loading are set; nothing is approved in this test.
    answers.fetchMetadata = noMeetingMetadata;
    answers.fetchProposals = unreachableProposals;
    answers.reloadTasks = []() -> QCoro::Task<> { co_return; };
    MacMeetingModel meeting(answers);
    MacMeetingActionsTabState tab;
    tab.setMeeting(&meeting);
    runTask(meeting.load(fixtureNoteId));
    EXPECT_EQ(tab.status(), u"failed"_s);
    // The reason is the text of the thrown exception, placed after the model's own words.
    EXPECT_EQ(tab.loadError(), u"Couldn't load meeting details: The server is unreachable."_s);
}

TEST_F(MacMeetingActionsTab, sectionsCellsAndStatus)
{
    auto reviews = std::make_shared<HeldReviews>();
    ActionItemProposal pending = meetingProposal(1, ActionItemProposalStatus::pending, u"Send the deck to Ann"_s);
    pending.description = u"Before Friday's review"_s;
    pending.assignedTo = u"Bo"_s;
    ActionItemProposal second = meetingProposal(2, ActionItemProposalStatus::pending, u"Book the venue"_s);
    // Present but empty, unlike a value that was never set. Both have to end up as empty text in
    // the row, with no "For" standing alone.
    second.description = u""_s;
    second.assignedTo = u""_s;
    reviews->proposals = {pending, second, meetingProposal(3, ActionItemProposalStatus::approved, u"Draft the agenda"_s),
                          meetingProposal(4, ActionItemProposalStatus::dismissed, u"Say hello"_s)};
    MacMeetingModel::Collaborators answers;
    answers.fetchMetadata = noMeetingMetadata;
    answers.fetchProposals = [reviews](QUuid id) { return listedProposals(reviews, id); };
    answers.approve = [reviews](ActionItemProposal, QString, QDateTime) { return heldApproval(reviews); };
    answers.reloadTasks = []() -> QCoro::Task<> { co_return; };
    MacMeetingModel meeting(answers);

    MacMeetingActionsTabState tab;
    tab.setMeeting(&meeting);
    tab.setCanReview(true);
    // Before the load there are no proposals and no error, which counts as empty; the status goes
    // blank once there are rows to show.
    EXPECT_EQ(tab.status(), u"empty"_s);
    runTask(meeting.load(fixtureNoteId));
    EXPECT_EQ(tab.status(), u""_s);

    // Flattens the sections into one line per row, "section title: cell", so a single comparison
    // covers grouping, order and cell. An empty cell leaves the title and a colon, as in
    // "Dismissed: ".
    const auto cells = [&tab] {
        QStringList out;
        for (const QVariant &section : tab.sections()) {
            const QVariantMap map = section.toMap();
            for (const QVariant &row : map.value(u"rows"_s).toList())
                out.append(map.value(u"title"_s).toString() + u": "_s + row.toMap().value(u"cell"_s).toString());
        }
        return out;
    };
    EXPECT_EQ(cells(), (QStringList{u"To review: pending"_s, u"To review: pending"_s, u"In your tasks: approved"_s,
                                    u"Dismissed: "_s}));
    const QVariantMap first = tab.sections()[0].toMap().value(u"rows"_s).toList()[0].toMap();
    EXPECT_EQ(first.value(u"assignee"_s), u"For Bo"_s);
    const QVariantMap bare = tab.sections()[0].toMap().value(u"rows"_s).toList()[1].toMap();
    EXPECT_EQ(bare.value(u"assignee"_s), u""_s);
    EXPECT_EQ(bare.value(u"description"_s), u""_s);

    // A review in flight: a spinner on that row only; the others keep their buttons.
    tab.approve(pending.id.toString(QUuid::WithoutBraces));
    // The approval is waiting at the gate, so its row can be checked between the click and the
    // answer.
    EXPECT_EQ(cells()[0], u"To review: spinner"_s);
    EXPECT_EQ(cells()[1], u"To review: pending"_s);
    tab.setCanReview(false);
    EXPECT_EQ(cells()[0], u"To review: "_s) << "no cell at all for a reader, not even the spinner";

    tab.setCanReview(true);
    // Has to be set before the QML is shown, since the tab's `meeting` property reads noteMeeting
    // by name as it is created.
    harness.engine().rootContext()->setContextProperty(u"noteMeeting"_s, &meeting);
    auto page = open(fixtureNote(EntrySourceType::meeting));
    ASSERT_NE(show(page, "MacMeetingActionsTab { objectName: \"meetingTab\"; x: 20; y: 20; width: 520; meeting: noteMeeting; canReview: true }", 560, 420), nullptr);
    EXPECT_EQ(text(u"meetingSectionTitle0"_s), u"To review"_s);
    EXPECT_EQ(text(u"meetingSectionTitle2"_s), u"Dismissed"_s);
    // The numbers in the name are section and row. The first approval is still held, so row 0 has
    // no button while row 1 keeps its own.
    EXPECT_FALSE(shown(u"proposalApprove0_0"_s)) << "under review";
    EXPECT_TRUE(shown(u"proposalApprove0_1"_s));
    render(u"meeting-actions-tab"_s);
    // Changed before the gate opens, so a list fetched after the approval already has the proposal
    // as approved.
    reviews->proposals[0].status = ActionItemProposalStatus::approved;
    reviews->gate.release();
    // Two rows: the one just approved and "Draft the agenda", which was approved from the start.
    EXPECT_EQ(tab.sections()[1].toMap().value(u"rows"_s).toList().size(), 2) << "moved to In your tasks";
    EXPECT_EQ(meeting.inflightProposalID(), std::nullopt);
}

// Plain functions of their arguments, so no fixture, page or window is needed.
TEST(MacArtifactTabRules, subtitlesAndCurrentSource)
{
    // The length is given in seconds: 83 is 1:23, and 3725 is one hour, two minutes and five
    // seconds, 1:02:05. Zero and a missing length both leave the length out. `playing` counts only
    // together with `current`; something else in the player leaves the subtitle as it was.
    const struct
    {
        std::optional<double> duration;
        bool current;
        bool playing;
        const char *expected;
    } subtitles[] = {
        {83, false, false, "The summary, read aloud · 1:23"},
        {3725, false, false, "The summary, read aloud · 1:02:05"},
        {0, false, false, "The summary, read aloud"},
        {std::nullopt, false, true, "The summary, read aloud"},
        {83, true, true, "Playing"},
        {83, true, false, "Paused"},
    };
    for (const auto &c : subtitles)
        EXPECT_EQ(MacArtifactTabState::subtitle(c.duration, c.current, c.playing), QString::fromUtf8(c.expected)) << c.expected;

    using Source = MacNotePlayer::Source;
    const Source audio{u"user/summary.m4a"_s, Source::Kind::audioSummary, 83};
    // Path, kind and length all have to match. A length of 84 against 83, or one that is missing
    // on one side, already makes it another source.
    const struct
    {
        const char *name;
        std::optional<Source> playing;
        bool expected;
    } current[] = {
        {"the same source", audio, true},
        {"nothing in the player", std::nullopt, false},
        {"the recording", Source{u"user/summary.m4a"_s, Source::Kind::recording, 83}, false},
        {"a regenerated summary", Source{u"user/summary-2.m4a"_s, Source::Kind::audioSummary, 83}, false},
        {"another known length", Source{u"user/summary.m4a"_s, Source::Kind::audioSummary, 84}, false},
        {"a length on one side only", Source{u"user/summary.m4a"_s, Source::Kind::audioSummary, std::nullopt}, false},
    };
    for (const auto &c : current)
        EXPECT_EQ(MacArtifactTabState::isCurrent(c.playing, audio), c.expected) << c.name;

    JournalEntry note = fixtureNote();
    // The address is set but empty, which has to be treated like one that is not there.
    note.audioSummaryURL = u""_s;
    EXPECT_EQ(MacArtifactTabState::audioSource(note), std::nullopt) << "an empty address is no audio";
}

using MacArtifactTab = NoteTabsTest;

TEST_F(MacArtifactTab, statusLineEditorTextAndAudioRow)
{
    JournalEntry note = fixtureNote();
    note.emailDraft = u"Hi Ann,\nthe plan is ready."_s;
    note.audioSummaryURL = u"user/summary.m4a"_s;
    note.audioSummaryDuration = 83;
    auto page = open(note);
    MacArtifactTabState tab;
    tab.setPageObject(page.get());
    tab.setKindText(u"email"_s);
    EXPECT_EQ(tab.content(), u"editor"_s);
    tab.setText(u"Hi Ann, draft two"_s);
    EXPECT_EQ(tab.text(), u"Hi Ann, draft two"_s) << "the owner's draft";
    // Starts while the draft above is still in the field, so the status line has to win over the
    // editor.
    extras.startMaking(ArtifactKind::email, note.id);
    EXPECT_EQ(tab.content(), u"status"_s) << "even over an unsaved draft";
    EXPECT_EQ(tab.statusText(), u"Writing your email…"_s);

    // Two tabs over one page: the email being written must not disturb the audio row of the other.
    ASSERT_NE(show(page, "Column { x: 20; y: 20; width: 520; spacing: 24\n"
                         " MacArtifactTab { objectName: \"emailTab\"; width: 520; page: notePage; kind: \"email\" }\n"
                         " MacArtifactTab { objectName: \"listenTab\"; width: 520; page: notePage; kind: \"listen\" } }",
                   560, 200),
              nullptr);
    EXPECT_TRUE(shown(u"artifactStatus"_s));
    EXPECT_FALSE(shown(u"artifactEditor"_s));
    EXPECT_EQ(text(u"audioSubtitle"_s), u"The summary, read aloud · 1:23"_s);
    render(u"artifact-tab-generating"_s);
    // Ends the making before the reader is tested; until then the tab would show its status line
    // and not the text.
    extras.finishMaking(ArtifactKind::email, note.id);

    signedIn = fixtureReader;
    page->setEntry(page->entry());
    EXPECT_EQ(tab.content(), u"text"_s) << "a reader cannot change it";
}

class MacHandoffTab : public NoteTabsTest
{
protected:
    // The minute after 08:00 UTC sets both times, so a larger number makes a newer hand-off.
    // Without reportedAt the key is left out of the result altogether.
    TuvoAction handoffDone(int minute, QString report, std::optional<QString> reportedAt)
    {
        TuvoAction action;
        action.id = QUuid::createUuid();
        action.entryId = fixtureNoteId;
        action.kind = TuvoActionKind::handoffAI;
        action.status = TuvoActionStatus::done;
        Json result{{"report", report.toStdString()}};
        if (reportedAt)
            result["reported_at"] = reportedAt->toStdString();
        action.result = result;
        action.createdAt = action.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(8, minute), Qt::UTC);
        return action;
    }

    ScriptedMacActionsBackend backend;
    // Declared after the backend because it is given the backend's address: members are built in
    // order and destroyed in reverse, so the backend outlives it.
    MacEntryActionsModel strip{fixtureNoteId, {&backend, &taskStore, &notifications, &clock, u"UTC"_s}};
};

TEST_F(MacHandoffTab, ownerSeesTheSendRowAndTheNewestReport)
{
    JournalEntry note = fixtureNote();
    note.handoffBrief = u"Fix the login bug.\n\n"_s;
    strip.setIsOwner(true);
    TuvoAction older = handoffDone(1, u"Old report"_s, std::nullopt);
    TuvoAction newer = handoffDone(5, u"Fixed it. See https://example.com/pr/1 for the change."_s, u"2026-01-05T08:30:00Z"_s);
    // A copy of the newer one with its own id, still running and updated last, at 09:00, so the
    // tab has a hand-off in progress beside two finished ones.
    TuvoAction running = newer;
    running.id = QUuid::createUuid();
    running.status = TuvoActionStatus::running;
    running.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    backend.actions = {older, newer, running};
    runTask(strip.controller().reload());
    auto page = open(note, &strip);
    QString copied;
    // Catches the copied text in a variable, so the test does not touch the clipboard.
    page->handoff().copyPlainText = [&copied](const QString &text) { copied = text; };

    MacHandoffTabState tab;
    // The tab gets the fixture's clock and a fixed time zone, so the byline does not depend on the
    // machine's time.
    tab.setClock(&clock, u"UTC"_s);
    tab.setPageObject(page.get());
    ASSERT_TRUE(tab.hasReport());
    EXPECT_TRUE(tab.reportMarkdown().startsWith(u"Fixed it."_s));
    EXPECT_FALSE(HandoffReport::rendersLinks(tab.reportMarkdown())) << "the report shows no links";
    EXPECT_TRUE(tab.byline().startsWith(u"From your AI · "_s)) << "reported today: the time of day";
    EXPECT_TRUE(tab.canSend());
    tab.copyAsPrompt();
    // The brief already ends in two line breaks. Exactly two are expected before the added
    // sentence, so the brief's own are not doubled to four.
    EXPECT_EQ(copied, u"Fix the login bug.\n\nUse the Tuvo hand-off "_s + lowerText(fixtureNoteId));
    ASSERT_TRUE(page->sheets().pageToast());
    EXPECT_EQ(page->sheets().pageToast()->text, u"Prompt copied"_s);

    ASSERT_NE(show(page, "MacHandoffTab { objectName: \"handoffTab\"; x: 20; y: 20; width: 520; page: notePage }", 560, 360), nullptr);
    EXPECT_TRUE(shown(u"handoffSendRow"_s));
    EXPECT_TRUE(shown(u"handoffReport"_s));
    EXPECT_TRUE(text(u"reportByline"_s).startsWith(u"From your AI · "_s));
    render(u"handoff-tab-owner"_s);

    tab.setBrief(u"  \n "_s);
    EXPECT_FALSE(tab.canSend()) << "a blank brief sends nothing";
}

TEST_F(MacHandoffTab, aReaderSeesTheBriefOnly)
{
    JournalEntry note = fixtureNote();
    note.handoffBrief = u"Fix the login bug."_s;
    backend.actions = {handoffDone(5, u"Fixed it."_s, std::nullopt)};
    // The strip is loaded as the owner's, so a finished report really is there to be kept from the
    // reader. Who is looking is decided by signedIn, set before the page is opened.
    strip.setIsOwner(true);
    runTask(strip.controller().reload());
    signedIn = fixtureReader;
    auto page = open(note, &strip);
    ASSERT_NE(show(page, "MacHandoffTab { objectName: \"handoffTab\"; x: 20; y: 20; width: 520; page: notePage }", 560, 200), nullptr);
    EXPECT_TRUE(shown(u"handoffText"_s));
    EXPECT_FALSE(shown(u"handoffEditor"_s));
    EXPECT_FALSE(shown(u"handoffSendRow"_s));
    EXPECT_FALSE(shown(u"handoffReport"_s)) << "even with a finished hand-off";
    EXPECT_FALSE(shown(u"handoffPlaceholder"_s));
    render(u"handoff-tab-reader"_s);
}

} // namespace
} // namespace quorvel::test
