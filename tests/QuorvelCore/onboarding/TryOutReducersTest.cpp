/*
 * Runs two reducers through tables of phase, event and expected next phase, and checks how a
 * note's summary is cut down to a preview. reduce() gets the current phase and an event and
 * returns the next phase, so each row stands alone and their order does not matter. In both
 * reducers the coordinator going idle drops a recording in progress but keeps a finished result.
 */
#include "onboarding/DictationTrialReducer.h"
#include "onboarding/QuickNoteTrialReducer.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using DP = DictationTrialPhase;
using DE = DictationTrialEvent;
using QP = QuickNoteTrialPhase;
using QE = QuickNoteTrialEvent;

TEST(DictationTrialReducerTest, EventsAndTheCoordinatorGoingIdle)
{
    const QString nothingHeard = QStringLiteral("Nothing heard. Try once more, a little closer to the mic.");
    struct Case
    {
        DP phase;
        DE event;
        DP expected;
    };
    // A new listening event replaces an earlier result, so the trial can be repeated.
    // coordinatorIdle clears listening and transcribing but leaves inserted and failed, or the
    // outcome would vanish once the coordinator stopped.
    const QList<Case> cases{
        {DP::idle(), DE::listening(2), DP::listening(2)},
        {DP::inserted(QStringLiteral("hi")), DE::listening(2), DP::listening(2)},
        {DP::listening(3), DE::transcribing(), DP::transcribing()},
        {DP::transcribing(), DE::delivered(QStringLiteral("hello")), DP::inserted(QStringLiteral("hello"))},
        {DP::listening(1), DE::failed(QStringLiteral("No mic")), DP::failed(QStringLiteral("No mic"))},
        {DP::idle(), DE::nothingHeard(), DP::failed(nothingHeard)},
        {DP::inserted(QStringLiteral("x")), DE::nothingHeard(), DP::failed(nothingHeard)},
        {DP::inserted(QStringLiteral("kept")), DE::coordinatorIdle(), DP::inserted(QStringLiteral("kept"))},
        {DP::failed(QStringLiteral("kept")), DE::coordinatorIdle(), DP::failed(QStringLiteral("kept"))},
        {DP::listening(4), DE::coordinatorIdle(), DP::idle()},
        {DP::transcribing(), DE::coordinatorIdle(), DP::idle()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DictationTrialReducer::reduce(c.phase, c.event), c.expected);
    EXPECT_EQ(DictationTrialReducer::nothingHeardMessage(), nothingHeard);
    // The kind of phase decides this, even when the text is empty.
    EXPECT_TRUE(DP::inserted(QString()).isInserted());
    EXPECT_FALSE(DP::failed(QString()).isInserted());
}

TEST(QuickNoteTrialReducerTest, PollResultsCountOnlyWhileANoteIsAwaited)
{
    const QUuid id = QUuid::createUuid();
    const QuickNoteResult result{QStringLiteral("Title"), QStringLiteral("Sum"), {QStringLiteral("Task")}};
    const QString failure = QuickNoteTrialReducer::failureMessage();
    struct Case
    {
        QP phase;
        QE event;
        QP expected;
    };
    // Poll results need a note id, which arrives with uploaded(id): entryTranscribed is dropped in
    // idle and saving, but moves processing(id) to transcribed(id, t), and later text replaces
    // earlier text. ready and failed ignore late results, so an empty entryReady cannot wipe a
    // finished note. coordinatorIdle resets recording and saving but not processing, where the
    // uploaded note is still awaited.
    const QList<Case> cases{
        {QP::idle(), QE::recording(1), QP::recording(1)},
        {QP::ready(id, result), QE::recording(0), QP::recording(0)},
        {QP::recording(5), QE::uploading(), QP::saving()},
        {QP::saving(), QE::uploaded(id), QP::processing(id)},
        {QP::processing(id), QE::entryStillProcessing(), QP::processing(id)},
        {QP::saving(), QE::entryTranscribed(QStringLiteral("t")), QP::saving()},
        {QP::idle(), QE::entryTranscribed(QStringLiteral("t")), QP::idle()},
        {QP::processing(id), QE::entryTranscribed(QStringLiteral("t")), QP::transcribed(id, QStringLiteral("t"))},
        {QP::transcribed(id, QStringLiteral("a")), QE::entryTranscribed(QStringLiteral("b")), QP::transcribed(id, QStringLiteral("b"))},
        {QP::transcribed(id, QStringLiteral("a")), QE::entryReady(result), QP::ready(id, result)},
        {QP::ready(id, result), QE::entryReady(QuickNoteResult{}), QP::ready(id, result)},
        {QP::failed(failure), QE::entryReady(result), QP::failed(failure)},
        {QP::processing(id), QE::entryFailed(), QP::failed(failure)},
        {QP::ready(id, result), QE::entryFailed(), QP::ready(id, result)},
        {QP::saving(), QE::failed(QStringLiteral("Upload")), QP::failed(QStringLiteral("Upload"))},
        {QP::saving(), QE::coordinatorIdle(), QP::idle()},
        {QP::recording(2), QE::coordinatorIdle(), QP::idle()},
        {QP::processing(id), QE::coordinatorIdle(), QP::processing(id)},
        {QP::ready(id, result), QE::coordinatorIdle(), QP::ready(id, result)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickNoteTrialReducer::reduce(c.phase, c.event), c.expected) << int(c.phase.kind()) << "/" << int(c.event.kind());
    EXPECT_TRUE(QP::transcribed(id, QString()).hasEntry());
    EXPECT_FALSE(QP::saving().hasEntry());
    // The two results differ in their last list alone, so equality has to look into it.
    EXPECT_NE((QuickNoteResult{QStringLiteral("T"), {}, {QStringLiteral("a")}}),
              (QuickNoteResult{QStringLiteral("T"), {}, {QStringLiteral("b")}}));
}

TEST(QuickNoteResultTest, SummaryPreviewCleansTheFirstLineWithContent)
{
    struct Case
    {
        std::optional<QString> text;
        // Counted in UTF-16 units, with the ellipsis added on top: "Hello world" at 5 keeps five
        // letters. Trailing space is trimmed after the cut, so "Hi there you" at 3 gives "Hi" and
        // the ellipsis. In the last row, 4 falls inside the emoji's surrogate pair, and the half
        // is dropped.
        int limit;
        QString expected;
    };
    // Headings and blank lines are passed over, and the first other line loses its list marker and
    // emphasis marks. Digits are a marker when . or ) follows, so "12." goes but "2024" stays, as
    // do underscores inside a word.
    const QList<Case> cases{
        {QStringLiteral("# Heading\n- A **bold** word and `code`"), 220, QStringLiteral("A bold word and code")},
        {QStringLiteral("2) Second point"), 220, QStringLiteral("Second point")},
        {QStringLiteral("12. Twelfth"), 220, QStringLiteral("Twelfth")},
        {QStringLiteral("2024 was a good year"), 220, QStringLiteral("2024 was a good year")},
        {QStringLiteral("Hello world"), 5, QStringLiteral("Hello") + QChar(0x2026)},
        {QStringLiteral("Hi there you"), 3, QStringLiteral("Hi") + QChar(0x2026)},
        {QStringLiteral("# One\n\n## Two\n   \n"), 220, QString()},
        {std::nullopt, 220, QString()},
        {QStringLiteral("\t* an _emphasised_ and *starred* word"), 220, QStringLiteral("an emphasised and starred word")},
        {QStringLiteral("snake_case_name stays"), 220, QStringLiteral("snake_case_name stays")},
        {QStringLiteral("• dot bullet"), 220, QStringLiteral("dot bullet")},
        {QStringLiteral("+ plus __under__"), 220, QStringLiteral("plus under")},
        {QStringLiteral("Go 🎙now"), 4, QStringLiteral("Go") + QChar(0x2026)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickNoteResult::summaryPreview(c.text, c.limit), c.expected) << c.text.value_or(QString()).toStdString();
}

} // namespace
} // namespace quorvel::test
