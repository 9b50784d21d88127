// The source tab over a scripted page model and meeting model: which case shows for each kind of note,
// the link note's own words and additions, and the renders of every case (under test-output/).
#include "MacMeetingModel.h"
#include "MacMeetingTranscriptState.h"
#include "MacNoteTranscriptTabState.h"
#include "NoteTabsFixture.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Content = MacNoteTranscriptTabState::Content;

// The same words count as no transcript for a voice or meeting note, but as ordinary text for a
// typed one; the table of cases below relies on both.
const QString transcriptVoicePlaceholder = u"🎤 Processing voice note…"_s;

// Turns start 15 seconds apart and last 14, with the two speakers alternating. For a count of 3
// they run 0 to 14000, 15000 to 29000 and 30000 to 44000 ms, spoken by Ann, Bo and Ann, and the
// duration is 45 seconds. A count of 0 gives metadata that is present and has a recording but
// holds no turns.
MeetingMetadata withTurns(int count)
{
    MeetingMetadata metadata;
    QList<SpeakerSegment> turns;
    const QStringList speakers{u"Ann"_s, u"Bo"_s};
    for (int n = 0; n < count; ++n)
        turns.append(SpeakerSegment{speakers.at(n % 2), n * 15'000, n * 15'000 + 14'000,
                                    u"Turn %1: we should settle the venue before the end of the week."_s.arg(n + 1)});
    metadata.speakerSegments = turns;
    metadata.recordingURL = u"user/meeting.m4a"_s;
    metadata.durationSeconds = count * 15.0;
    return metadata;
}

// The first part doubles as the raw content, and an empty list of parts leaves it an empty string.
// Later parts stand for what was added to the note afterwards.
JournalEntry transcriptNote(EntrySourceType source, ProcessingStatus status, QStringList parts, std::optional<QString> link = std::nullopt)
{
    JournalEntry note = fixtureNote(source, status);
    note.rawContent = parts.value(0);
    note.allRawContent = parts;
    note.sourceURL = link;
    return note;
}

TEST(MacNoteTranscriptTabRules, caseForEachNote)
{
    const std::optional<MeetingMetadata> none;
    const QString web = u"https://example.com/story"_s;
    MeetingMetadata noTurns = withTurns(0);
    // The rows pin which rule wins when several could apply. Turns beat the processing status, and
    // metadata with no turns counts the same as none. Text that has arrived beats processing,
    // while blank text or the placeholder does not. Once work has ended, completed or failed, a
    // recording without real words gets noTranscript, but a text note still shows what it holds.
    const struct
    {
        const char *name;
        JournalEntry note;
        std::optional<MeetingMetadata> meeting;
        Content expected;
    } cases[] = {
        {"a text note with a web link", transcriptNote(EntrySourceType::text, ProcessingStatus::completed, {u"Look"_s}, web), none, Content::link},
        {"a share note still processing", transcriptNote(EntrySourceType::share, ProcessingStatus::processing, {u""_s}), none, Content::link},
        {"meeting turns even while processing", transcriptNote(EntrySourceType::meeting, ProcessingStatus::processing, {transcriptVoicePlaceholder}),
         withTurns(2), Content::meeting},
        {"a meeting without turns falls through", transcriptNote(EntrySourceType::meeting, ProcessingStatus::processing, {transcriptVoicePlaceholder}),
         noTurns, Content::producing},
        {"voice being transcribed", transcriptNote(EntrySourceType::voice, ProcessingStatus::pending, {transcriptVoicePlaceholder}), none, Content::producing},
        {"text being processed with blank text", transcriptNote(EntrySourceType::text, ProcessingStatus::processing, {u" \n"_s}), none,
         Content::producing},
        {"voice in progress whose text arrived", transcriptNote(EntrySourceType::voice, ProcessingStatus::processing, {u"Hello all"_s}), none,
         Content::text},
        {"voice done with a placeholder", transcriptNote(EntrySourceType::voice, ProcessingStatus::completed, {transcriptVoicePlaceholder}), none,
         Content::noTranscript},
        {"meeting done with a placeholder", transcriptNote(EntrySourceType::meeting, ProcessingStatus::failed, {u""_s}), none,
         Content::noTranscript},
        {"text done with a placeholder shows its text", transcriptNote(EntrySourceType::text, ProcessingStatus::completed, {transcriptVoicePlaceholder}),
         none, Content::text},
    };
    // The cases are compared as numbers, so a failure prints values that can be read, and the
    // row's name tells which note it was.
    for (const auto &c : cases)
        EXPECT_EQ(int(MacNoteTranscriptTabState::content(c.note, c.meeting)), int(c.expected)) << c.name;
}

TEST(MacNoteTranscriptTabRules, sourceTextAndAdditions)
{
    const JournalEntry two = transcriptNote(EntrySourceType::text, ProcessingStatus::completed, {u"First"_s, u"Second"_s});
    EXPECT_EQ(MacNoteTranscriptTabState::sourceText(two), u"First\n\nSecond"_s);
    const JournalEntry one = transcriptNote(EntrySourceType::text, ProcessingStatus::completed, {u"Only"_s});
    EXPECT_EQ(MacNoteTranscriptTabState::sourceText(one), u"Only"_s);
    EXPECT_TRUE(MacNoteTranscriptTabState::additions(one).isEmpty());
    // The first part is the note itself and is not an addition. The second is trimmed, and the
    // third is blank once trimmed and drops out, so three parts give one addition.
    const JournalEntry three =
        transcriptNote(EntrySourceType::share, ProcessingStatus::completed, {u"Mine"_s, u"  Later words \n"_s, u" \n\t"_s});
    EXPECT_EQ(MacNoteTranscriptTabState::additions(three), QStringList{u"Later words"_s});
}

using MacNoteTranscriptTab = NoteTabsTest;

// Both parameters are taken by value, so they live in the coroutine's own frame and stay valid
// even if it is resumed after the caller's arguments are gone.
QCoro::Task<std::optional<MeetingMetadata>> transcriptMetadata(std::optional<MeetingMetadata> metadata, QUuid)
{
    co_return metadata;
}

QCoro::Task<QList<ActionItemProposal>> transcriptNoProposals(QUuid)
{
    co_return QList<ActionItemProposal>{};
}

const QByteArray transcriptBody = R"(
    MacNoteTranscriptTab {
        objectName: "transcriptTab"
        x: 20; y: 20
        width: 520
        page: notePage
        meeting: noteMeeting
        player: notePage ? notePage.player : null
    }
)";

TEST_F(MacNoteTranscriptTab, rendersEveryCase)
{
    const QString web = u"https://example.com/story"_s;
    // The first part mixes a heading, the user's sentence and the link itself; the tab is expected
    // to show just the sentence. The third part is blank, to check that it makes no addition row.
    auto page = open(transcriptNote(EntrySourceType::share, ProcessingStatus::completed,
                            {u"# Story\nWorth reading for the launch plan.\n"_s + web, u"We should copy their pricing page."_s, u"  "_s},
                            web));
    MacMeetingModel::Collaborators answers;
    answers.fetchMetadata = [](QUuid id) { return transcriptMetadata(std::nullopt, id); };
    answers.fetchProposals = transcriptNoProposals;
    MacMeetingModel meeting(answers);
    // The QML body reads noteMeeting while it loads, so the property is set before show. This
    // model answers with no metadata, which leaves the choice of case to the note.
    harness.engine().rootContext()->setContextProperty(u"noteMeeting"_s, &meeting);
    ASSERT_NE(show(page, transcriptBody, 560, 360), nullptr);
    auto *tab = qobject_cast<MacNoteTranscriptTabState *>(stateOf(u"transcriptTab"_s, "tabState"));
    ASSERT_NE(tab, nullptr);

    EXPECT_EQ(tab->content(), Content::link);
    EXPECT_TRUE(shown(u"transcriptYourNote"_s));
    EXPECT_EQ(text(u"transcriptYourNoteText"_s), u"Worth reading for the launch plan."_s);
    EXPECT_TRUE(shown(u"transcriptAdded"_s));
    EXPECT_EQ(text(u"transcriptAddition0"_s), u"We should copy their pricing page."_s);
    EXPECT_EQ(findVisualItem(window, u"transcriptAddition1"_s), nullptr) << "a blank addition is left out";
    render(u"note-transcript-link"_s);

    JournalEntry meetingNote = transcriptNote(EntrySourceType::meeting, ProcessingStatus::processing, {transcriptVoicePlaceholder});
    // Swapping the entry on the open page, here and below, checks that the tab follows a change of
    // note without being built again.
    page->setEntry(meetingNote);
    EXPECT_TRUE(shown(u"transcriptStatus"_s));
    EXPECT_EQ(findVisualItem(window, u"statusLineText"_s)->property("text").toString(), u"Transcribing…"_s);
    render(u"note-transcript-transcribing"_s);

    // The replaced answer is for the second model, built on the next line. Its load is run before
    // the tab receives it, so the three turns can be checked straight away.
    answers.fetchMetadata = [](QUuid id) { return transcriptMetadata(withTurns(3), id); };
    MacMeetingModel withMeeting(answers);
    runTask(withMeeting.load(meetingNote.id));
    tab->setMeeting(&withMeeting);
    EXPECT_EQ(tab->content(), Content::meeting);
    EXPECT_EQ(tab->transcript()->turns()->rowCount(), 3);
    EXPECT_TRUE(tab->transcript()->hasSource());
    render(u"note-transcript-meeting"_s); // once the turns' delegates have come in
    // The model without turns goes back in, since turns would otherwise take part in choosing the
    // case for the notes that follow.
    tab->setMeeting(&meeting);

    // This is the same producing case as the meeting above, but the wording of the status line
    // depends on the source: a typed note is not transcribed.
    page->setEntry(transcriptNote(EntrySourceType::text, ProcessingStatus::processing, {u""_s}));
    EXPECT_EQ(findVisualItem(window, u"statusLineText"_s)->property("text").toString(), u"Getting the text…"_s);
    render(u"note-transcript-getting-text"_s);

    page->setEntry(transcriptNote(EntrySourceType::voice, ProcessingStatus::completed, {transcriptVoicePlaceholder}));
    EXPECT_TRUE(shown(u"transcriptNone"_s));
    EXPECT_EQ(text(u"transcriptNone"_s), u"There's no transcript for this recording."_s);
    render(u"note-transcript-none"_s);

    // Twelve sentences form one part with no line break, so a count above one further down can
    // come only from the tab's reflow and not from breaks in the text.
    QString longTalk;
    for (int n = 0; n < 12; ++n)
        longTalk += u"This is sentence number %1 of a long voice note about the launch plan and its venue. "_s.arg(n + 1);
    page->setEntry(transcriptNote(EntrySourceType::voice, ProcessingStatus::completed, {longTalk.trimmed()}));
    EXPECT_TRUE(shown(u"transcriptText"_s));
    EXPECT_TRUE(tab->reflow());
    EXPECT_GT(findVisualItem(window, u"transcriptText"_s)->property("count").toInt(), 1) << "a long voice text is reflowed";
    render(u"note-transcript-text"_s);
}

} // namespace
} // namespace quorvel::test
