// The summary tab over a scripted page model and meeting model: which summary shows, the step texts,
// the language switch and the key decisions (offscreen renders under test-output/).
#include "MacMeetingModel.h"
#include "MacNoteSummaryTabState.h"
#include "NoteTabsFixture.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// What a voice note holds as its text until the transcript arrives. The tests use it to tell
// waiting for the transcript from waiting for the summary.
const QString summaryVoicePlaceholder = u"🎤 Processing voice note…"_s;

// The list is taken by value because a coroutine can outlive the call that started it, and a
// reference could then dangle. The id is ignored, so every note gets the same decisions.
QCoro::Task<std::optional<MeetingMetadata>> decisionsMetadata(QStringList decisions, QUuid)
{
    MeetingMetadata metadata;
    metadata.keyDecisions = decisions;
    co_return metadata;
}

// An empty list is a successful answer that holds no proposals.
QCoro::Task<QList<ActionItemProposal>> summaryNoProposals(QUuid)
{
    co_return QList<ActionItemProposal>{};
}

TEST(MacNoteSummaryTabRules, displayedSummary)
{
    JournalEntry base = fixtureNote();
    // The stored translation has spaces around it, so the first case can show that it comes back
    // untouched while the summaries come back trimmed.
    base.translations = {{u"es"_s, u"  Hola a todos.\n"_s}};
    const struct
    {
        const char *name;
        std::optional<QString> live;
        std::optional<QString> ai;
        std::optional<QString> language;
        // No value means there is nothing to show. A blank live summary must give this and not an
        // empty string: "  \n" hides the stored "A plan." and trims to nothing.
        std::optional<QString> expected;
    } cases[] = {
        {"a translation as stored, untrimmed", std::nullopt, u" A plan. "_s, u"es"_s, u"  Hola a todos.\n"_s},
        {"a language without a translation shows the summary", std::nullopt, u" A plan. "_s, u"de"_s, u"A plan."_s},
        {"the summary trimmed", std::nullopt, u"\n A plan. \n"_s, std::nullopt, u"A plan."_s},
        {"the live summary first", u" Live. "_s, u"A plan."_s, std::nullopt, u"Live."_s},
        {"a present but blank live summary is not replaced", u"  \n"_s, u"A plan."_s, std::nullopt, std::nullopt},
        {"no summary", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        JournalEntry note = base;
        note.liveSummary = c.live;
        note.aiSummary = c.ai;
        EXPECT_EQ(MacNoteSummaryTabState::displayedSummary(note, c.language), c.expected) << c.name;
    }
}

// A set step decides the text, whatever the source. Without one, a voice note that still holds the
// placeholder, or a meeting with empty text, is waiting for its transcript, and the other cases
// are waiting for the summary. A typed note with the same placeholder text does not count as
// waiting for a transcript.
TEST(MacNoteSummaryTabRules, stepTextsBySourceTypeAndStep)
{
    const struct
    {
        const char *name;
        EntrySourceType source;
        QString raw;
        std::optional<ProcessingStep> step;
        const char *expected;
    } cases[] = {
        {"voice awaiting its transcript", EntrySourceType::voice, summaryVoicePlaceholder, std::nullopt, "Transcribing…"},
        {"meeting awaiting its transcript", EntrySourceType::meeting, u""_s, std::nullopt, "Transcribing…"},
        {"voice with its text", EntrySourceType::voice, u"Hello"_s, std::nullopt, "Writing the summary…"},
        {"typed", EntrySourceType::text, summaryVoicePlaceholder, std::nullopt, "Writing the summary…"},
        {"voice at a step", EntrySourceType::voice, summaryVoicePlaceholder, ProcessingStep::generatingTasks, "Identifying action items..."},
        {"typed at a step", EntrySourceType::text, u"Hello"_s, ProcessingStep::generatingTasks, "Identifying action items..."},
        {"preparing", EntrySourceType::text, u"Hello"_s, ProcessingStep::preparing, "Preparing your entry..."},
    };
    for (const auto &c : cases) {
        JournalEntry note = fixtureNote(c.source, ProcessingStatus::processing);
        note.rawContent = c.raw;
        // Both fields are given the same text, so the note stays consistent whichever of them is
        // read.
        note.allRawContent = {c.raw};
        note.processingStep = c.step;
        EXPECT_EQ(MacNoteSummaryTabState::stepText(note), QString::fromUtf8(c.expected)) << c.name;
    }
}

using MacNoteSummaryTab = NoteTabsTest;

TEST_F(MacNoteSummaryTab, choosesWhatTheSummaryPartShows)
{
    JournalEntry note = fixtureNote(EntrySourceType::voice, ProcessingStatus::processing);
    // The summary has to go first, since a note that has one would show it instead of its own
    // text.
    note.aiSummary.reset();
    note.rawContent = summaryVoicePlaceholder;
    note.allRawContent = {summaryVoicePlaceholder};
    auto page = open(note);
    MacNoteSummaryTabState tab;
    tab.setPageObject(page.get());
    EXPECT_EQ(tab.content(), MacNoteSummaryTabState::Content::status);
    EXPECT_EQ(tab.statusText(), u"Transcribing…"_s);

    // Done, no summary: the note's own text, unless it is a placeholder.
    note.processingStatus = ProcessingStatus::completed;
    page->setEntry(note);
    // The status is now completed but the text is still the placeholder, which must not be shown
    // as if the user had said it.
    EXPECT_EQ(tab.content(), MacNoteSummaryTabState::Content::none);
    note.rawContent = u"What I said."_s;
    page->setEntry(note);
    EXPECT_EQ(tab.content(), MacNoteSummaryTabState::Content::rawText);
    EXPECT_EQ(tab.rawText(), u"What I said."_s);

    // "Translating…" wins even over a summary.
    note.aiSummary = u"A plan."_s;
    page->setEntry(note);
    EXPECT_EQ(tab.content(), MacNoteSummaryTabState::Content::summary);
    // The id has to be this note's own. The state changes through the shared extras model, with no
    // new setEntry() on the page.
    extras.startTranslating(note.id);
    EXPECT_EQ(tab.content(), MacNoteSummaryTabState::Content::translating);
    EXPECT_EQ(tab.statusText(), u"Translating…"_s);
    extras.finishTranslating(note.id);
    // The summary was covered and not dropped: it is back as soon as the translation ends.
    EXPECT_EQ(tab.summaryText(), u"A plan."_s);
}

TEST_F(MacNoteSummaryTab, languageSwitchSetsTheSummaryLanguage)
{
    JournalEntry note = fixtureNote();
    note.translations = {{u"es"_s, u"Un plan."_s}};
    auto page = open(note);
    MacNoteSummaryTabState tab;
    tab.setPageObject(page.get());
    // One translation gives one entry. The original is not in this list and is chosen with an
    // empty key, as at the end of the test.
    ASSERT_EQ(tab.languages().size(), 1);
    EXPECT_TRUE(tab.originalSelected());
    EXPECT_EQ(tab.summaryIdentity(), u"original"_s);
    // The key is read from the entry, the way a view would pass it on, and turns out to be the
    // stored language code "es".
    tab.selectLanguage(tab.languages().first().toMap().value(u"key"_s).toString());
    EXPECT_EQ(page->translation().summaryLanguage(), u"es"_s);
    EXPECT_EQ(tab.summaryText(), u"Un plan."_s);
    EXPECT_EQ(tab.summaryIdentity(), u"es"_s);
    EXPECT_FALSE(tab.originalSelected());
    tab.selectLanguage(QString());
    // The empty key becomes no language at all and not a language with an empty name.
    EXPECT_EQ(page->translation().summaryLanguage(), std::nullopt);
}

// The extra 40 in the content height is the 20 above the tab and the same again below it. Both
// notePage and noteMeeting must be known to the engine when this is created.
const QByteArray summaryBody = R"(
    Flickable {
        anchors.fill: parent
        contentHeight: tab.height + 40
        MacNoteSummaryTab {
            id: tab
            objectName: "summaryTab"
            x: 20; y: 20
            width: 520
            page: notePage
            meeting: noteMeeting
        }
    }
)";

TEST_F(MacNoteSummaryTab, rendersEachState)
{
    JournalEntry note = fixtureNote(EntrySourceType::meeting);
    // A heading, bold text, a list and a link, so that the picture covers each of these forms.
    note.aiSummary = u"## Launch\nWe move the launch to **March**.\n- Ann books the venue\n- Bo writes the [agenda](https://example.com/agenda)"_s;
    note.translations = {{u"es"_s, u"## Lanzamiento\nMovemos el lanzamiento a marzo."_s}};
    note.tags = {u"launch"_s};
    auto page = open(note);
    MacMeetingModel::Collaborators answers;
    // The lambda is not a coroutine itself. It hands its list by value to one that is, so nothing
    // in the running task refers back to the lambda.
    answers.fetchMetadata = [](QUuid id) {
        return decisionsMetadata({u"Launch in March"_s, u"Ann owns the venue"_s, u"Weekly check-ins"_s}, id);
    };
    answers.fetchProposals = summaryNoProposals;
    MacMeetingModel meeting(answers);
    runTask(meeting.load(note.id));
    // The engine does not take ownership, so the model stays with the test. It is set before
    // show(), because the tab binds to this name as it is created.
    harness.engine().rootContext()->setContextProperty(u"noteMeeting"_s, &meeting);
    ASSERT_NE(show(page, summaryBody, 560, 520), nullptr);

    EXPECT_TRUE(shown(u"summaryLanguages"_s));
    EXPECT_TRUE(shown(u"summaryMarkdown"_s));
    EXPECT_TRUE(shown(u"summaryKeyDecisions"_s));
    // The names count from zero, so number 2 is the third decision.
    EXPECT_EQ(text(u"summaryDecision2"_s), u"Weekly check-ins"_s);
    render(u"note-summary-tab"_s);

    page->translation().setSummaryLanguage(u"es"_s);
    render(u"note-summary-tab-translation"_s);

    extras.startTranslating(note.id);
    EXPECT_TRUE(shown(u"summaryStatus"_s));
    // The status line takes the place of the summary and does not stand beside it.
    EXPECT_FALSE(shown(u"summaryMarkdown"_s));
    EXPECT_EQ(findVisualItem(window, u"statusLineText"_s)->property("text").toString(), u"Translating…"_s);
    render(u"note-summary-tab-translating"_s);
    extras.finishTranslating(note.id);

    JournalEntry processing = fixtureNote(EntrySourceType::voice, ProcessingStatus::processing);
    processing.aiSummary.reset();
    // With a step set, the line reads "Transcribing audio...", which is a different text from the
    // "Transcribing…" of a note without a step.
    processing.processingStep = ProcessingStep::transcribing;
    page->setEntry(processing);
    runTask(meeting.load(QUuid::createUuid()));
    EXPECT_EQ(findVisualItem(window, u"statusLineText"_s)->property("text").toString(), u"Transcribing audio..."_s);
    render(u"note-summary-tab-step"_s);
}

} // namespace
} // namespace quorvel::test
