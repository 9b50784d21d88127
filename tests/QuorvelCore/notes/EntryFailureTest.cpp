/*
 * Checks how a failed journal entry is turned into a label, headline, reason and remedy. The table
 * builds entries through one helper and compares all four results, so a row shows how source, raw
 * text, audio location, stage and message combine. The later tests take the parts of that decision
 * separately: placeholder recognition, spotting internal-looking messages, the displayable
 * message, and which retry is offered. Wording is compared exactly, so a changed sentence has to
 * be changed here as well.
 */
#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

using Remedy = EntryFailure::Remedy;

// The table fills this by position, so the member order is part of how rows are read: source, raw
// text, audio location, stage, message, title. Inserting a member in the middle would shift values
// between the optional strings without a compile error.
struct FailedNote
{
    EntrySourceType source = EntrySourceType::voice;
    QString raw;
    std::optional<QString> audioURL;
    std::optional<QString> stage;
    std::optional<QString> message;
    std::optional<QString> title;
};

// Builds an entry with failed status from the short form.
JournalEntry failed(const FailedNote &f)
{
    JournalEntry e;
    e.sourceType = f.source;
    e.rawContent = f.raw;
    e.audioURL = f.audioURL;
    e.title = f.title;
    e.processingStatus = ProcessingStatus::failed;
    // An error is attached when either part is given; with neither, the entry has failed status
    // and no error details, a state that must still be classified.
    if (f.stage || f.message)
        e.lastError = EntryProcessingError{f.stage, f.message, std::nullopt};
    return JournalEntry::make(e);
}

struct ClassificationCase
{
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique in the table
    // and made of ASCII letters and digits.
    const char *name;
    FailedNote note;
    QString label;
    QString headline;
    QString reason;
    Remedy remedy;
};

// Needs no state of its own; each table row runs as a separate test with its own name.
class ClassificationTest : public ::testing::TestWithParam<ClassificationCase>
{
};

const QString voicePlaceholder = u"\U0001F3A4 Processing voice note..."_s;
// This form carries U+FE0F after the microphone and the next constant does not. Both must be
// recognised as placeholders, since the same visible text can arrive either way.
const QString meetingPlaceholder = u"\U0001F399\uFE0F Processing meeting recording"_s;
const QString meetingPlaceholderBare = u"\U0001F399 Processing meeting recording"_s;
// Serves as both input and expected reason, showing that a readable notetaker message is passed
// through unchanged.
const QString notetakerSentence = u"The bot was not admitted to the call."_s;

} // namespace

TEST_P(ClassificationTest, LabelHeadlineReasonAndRemedy)
{
    const ClassificationCase &c = GetParam();
    const std::optional<EntryFailure> failure = EntryFailure::forEntry(failed(c.note));
    // Has to be an assertion that stops the test, because the lines below dereference the
    // optional.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->label, c.label);
    EXPECT_EQ(failure->headline, c.headline);
    EXPECT_EQ(failure->reason, c.reason);
    EXPECT_EQ(failure->remedy, c.remedy);
}

// The remedy follows from what the entry still has. A voice placeholder with no audio gets none,
// the same placeholder with an audio location gets a transcription retry, and a voice note with a
// real transcript gets a processing retry. Stage case matters differently by stage: "Notetaker"
// acts like "notetaker", but "AUDIO_UNUSABLE" falls through to an ordinary transcription failure.
// Readable messages are shown trimmed, and internal ones are replaced by a fixed sentence.
INSTANTIATE_TEST_SUITE_P(
    Rules, ClassificationTest,
    ::testing::Values(
        ClassificationCase{"voiceNeverUploaded",
                           {EntrySourceType::voice, voicePlaceholder},
                           u"Transcription failed"_s, u"Couldn't transcribe this recording"_s,
                           u"This recording never finished uploading, so there's nothing here to transcribe."_s,
                           Remedy::none()},
        ClassificationCase{"meetingQuota",
                           {EntrySourceType::meeting, meetingPlaceholder, u"u/1/m.m4a"_s, u"scribe"_s,
                            u"Quota exceeded: 0 credits remaining"_s},
                           u"Transcription failed"_s, u"Couldn't transcribe this meeting"_s,
                           u"Our transcription service hit a usage limit. Your recording is safe, so try again later."_s,
                           Remedy::retry(EntryRetryRoute::transcription)},
        ClassificationCase{"meetingQuotaWithoutVariationSelector",
                           {EntrySourceType::meeting, meetingPlaceholderBare, u"u/1/m.m4a"_s, std::nullopt,
                            u"quota reached"_s},
                           u"Transcription failed"_s, u"Couldn't transcribe this meeting"_s,
                           u"Our transcription service hit a usage limit. Your recording is safe, so try again later."_s,
                           Remedy::retry(EntryRetryRoute::transcription)},
        ClassificationCase{"notetakerNotRecorded",
                           {EntrySourceType::meeting, u"Waiting for notetaker to join the meeting\u2026"_s,
                            std::nullopt, u"notetaker"_s, notetakerSentence},
                           u"Not recorded"_s, u"Couldn't record this meeting"_s, notetakerSentence, Remedy::none()},
        ClassificationCase{"notetakerStageInCapitals",
                           {EntrySourceType::meeting, u"Waiting for notetaker to join the meeting\u2026"_s,
                            std::nullopt, u"Notetaker"_s, notetakerSentence},
                           u"Not recorded"_s, u"Couldn't record this meeting"_s, notetakerSentence, Remedy::none()},
        ClassificationCase{"notetakerRecordedButNoTranscript",
                           {EntrySourceType::meeting, u"Waiting for notetaker to join the meeting\u2026"_s,
                            std::nullopt, u"notetaker"_s, u"The meeting was recorded but not transcribed."_s},
                           u"Transcription failed"_s, u"Couldn't transcribe this meeting"_s,
                           u"The meeting was recorded but not transcribed."_s, Remedy::none()},
        ClassificationCase{"notetakerInternalMessage",
                           {EntrySourceType::meeting, u"Waiting for notetaker"_s, std::nullopt, u"notetaker"_s,
                            u"bot_kicked: {}"_s},
                           u"Not recorded"_s, u"Couldn't record this meeting"_s,
                           u"The notetaker couldn't record this meeting."_s, Remedy::none()},
        ClassificationCase{"meetingNoTranscriptBack",
                           {EntrySourceType::meeting, u"Waiting for notetaker"_s, std::nullopt, u"process"_s,
                            u"Crashed"_s},
                           u"Transcription failed"_s, u"Couldn't transcribe this meeting"_s,
                           u"The notetaker never sent back a transcript for this meeting."_s, Remedy::none()},
        ClassificationCase{"audioUnusableInternalMessage",
                           {EntrySourceType::voice, voicePlaceholder, u"u/1/a.m4a"_s, u"audio_unusable"_s,
                            u"audio_unusable: silent file"_s},
                           u"No audio"_s, u"No audio in this recording"_s,
                           u"This recording holds no audio to transcribe, so it can't be recovered."_s,
                           Remedy::deleteEntry()},
        ClassificationCase{"audioUnusableReadableMessage",
                           {EntrySourceType::voice, voicePlaceholder, u"u/1/a.m4a"_s, u"audio_unusable"_s,
                            u"  The file was silent.\n"_s},
                           u"No audio"_s, u"No audio in this recording"_s, u"The file was silent."_s,
                           Remedy::deleteEntry()},
        ClassificationCase{"audioUnusableOtherCaseIsOrdinary",
                           {EntrySourceType::voice, voicePlaceholder, u"u/1/a.m4a"_s, u"AUDIO_UNUSABLE"_s,
                            u"audio_unusable: silent file"_s},
                           u"Transcription failed"_s, u"Couldn't transcribe this recording"_s,
                           u"Something went wrong on our side. Your recording is safe, so you can try again."_s,
                           Remedy::retry(EntryRetryRoute::transcription)},
        ClassificationCase{"voiceWithTranscript",
                           {EntrySourceType::voice, u"We talked about the budget"_s, u"u/1/a.m4a"_s, u"summary"_s,
                            u"Internal server error"_s},
                           u"Processing failed"_s, u"Couldn't process this note"_s,
                           u"Something went wrong on our side while writing the summary. Try again."_s,
                           Remedy::retry(EntryRetryRoute::processing)},
        ClassificationCase{"typedWithTitle",
                           {EntrySourceType::text, u"Some text"_s, std::nullopt, std::nullopt, u"oops"_s,
                            u"Title"_s},
                           u"Processing failed"_s, u"Couldn't process this note"_s,
                           u"Something went wrong on our side."_s, Remedy::none()},
        ClassificationCase{"typedWithoutTitle",
                           {EntrySourceType::claude, u"Some text"_s, std::nullopt, std::nullopt, u"oops"_s,
                            u"  "_s},
                           u"Processing failed"_s, u"Couldn't process this note"_s,
                           u"Something went wrong on our side while writing the summary. Try again."_s,
                           Remedy::retry(EntryRetryRoute::processing)},
        ClassificationCase{"typedUsageLimit",
                           {EntrySourceType::share, u"text"_s, std::nullopt, std::nullopt, u"HTTP 429"_s},
                           u"Processing failed"_s, u"Couldn't process this note"_s,
                           u"Our AI service hit a usage limit. Try again later."_s,
                           Remedy::retry(EntryRetryRoute::processing)},
        ClassificationCase{"noSpeech",
                           {EntrySourceType::voice, voicePlaceholder, u"a.m4a"_s, u"whisper"_s,
                            u"Empty transcript"_s},
                           u"Transcription failed"_s, u"Couldn't transcribe this recording"_s,
                           u"No speech was found in this recording."_s, Remedy::retry(EntryRetryRoute::transcription)},
        ClassificationCase{"recordingTimeout",
                           {EntrySourceType::voice, u"[Transcribing audio...]"_s, u"a.m4a"_s, u"Timeout"_s},
                           u"Transcription failed"_s, u"Couldn't transcribe this recording"_s,
                           u"Transcribing took too long and was stopped. Your recording is safe, so try again."_s,
                           Remedy::retry(EntryRetryRoute::transcription)},
        ClassificationCase{"processingAborted",
                           {EntrySourceType::ixa, u"text"_s, std::nullopt, std::nullopt, u"Request aborted"_s},
                           u"Processing failed"_s, u"Couldn't process this note"_s,
                           u"Processing took too long and was stopped. Try again."_s,
                           Remedy::retry(EntryRetryRoute::processing)},
        ClassificationCase{"storageUnreadable",
                           {EntrySourceType::voice, u""_s, u"a.m4a"_s, u"Storage"_s, u"x"_s},
                           u"Transcription failed"_s, u"Couldn't transcribe this recording"_s,
                           u"Your recording couldn't be read from storage. Try again."_s,
                           Remedy::retry(EntryRetryRoute::transcription)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EntryFailureTest, OnlyFailedNotesAreClassified)
{
    // The error details stay in place for all three statuses, so the status by itself must
    // suppress the classification, the detail text and the retry.
    for (ProcessingStatus status : {ProcessingStatus::pending, ProcessingStatus::processing, ProcessingStatus::completed}) {
        JournalEntry e = failed({EntrySourceType::voice, voicePlaceholder, std::nullopt, u"whisper"_s, u"boom"_s});
        e.processingStatus = status;
        EXPECT_EQ(EntryFailure::forEntry(e), std::nullopt);
        EXPECT_EQ(failureDetail(e), std::nullopt);
        EXPECT_EQ(retryRoute(e), std::nullopt);
    }
    // A failed note without any error details still yields a result, here with the general warning
    // symbol.
    const std::optional<EntryFailure> bare = EntryFailure::forEntry(failed({EntrySourceType::text, u"x"_s}));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->symbolName, u"exclamationmark.triangle.fill"_s);
    // The unusable-audio stage switches the symbol even though no message is given.
    EXPECT_EQ(EntryFailure::forEntry(failed({EntrySourceType::voice, voicePlaceholder, u"a"_s, u"audio_unusable"_s}))
                  ->symbolName,
              u"waveform.slash"_s);
}

TEST(EntryFailureTest, PlaceholderTextIsRecognisedByItsBeginning)
{
    struct Case
    {
        QString raw;
        bool placeholder;
    };
    // Blank text counts as a placeholder, including text made of U+2029, and leading whitespace is
    // skipped. After that the comparison is case-sensitive and anchored at the start: "recording
    // voice note" fails on its first letter, "Waiting for notetake" stops one letter short of the
    // prefix, and a placeholder in the middle of a sentence does not count. Anything may follow
    // the prefix, as in "Watch Recording 3".
    const Case cases[] = {
        {u""_s, true},
        {u" \t\n\u2029 "_s, true},
        {u"  \U0001F3A4 Processing voice note\u2026"_s, true},
        {meetingPlaceholderBare + u"..."_s, true},
        {u"\u231A Watch Recording 3"_s, true},
        {u"\u231A\uFE0F Watch Recording"_s, true},
        {u"[Re-transcribing audio]"_s, true},
        {u"Recording voice note"_s, true},
        {u"recording voice note"_s, false},
        {u"Waiting for notetake"_s, false},
        {u"Notes: [Transcribing audio"_s, false},
    };
    for (const Case &c : cases) {
        JournalEntry e;
        e.rawContent = c.raw;
        // The raw text is streamed so that a failing row can be told apart, as the rows have no
        // names.
        EXPECT_EQ(hasPlaceholderContent(e), c.placeholder) << c.raw.toStdString();
    }
    // Pins the size of the list, so adding or removing a prefix means updating this number along
    // with the rows above.
    EXPECT_EQ(placeholderPrefixes().size(), 7);
    // Both the text selector U+FE0E and the emoji selector U+FE0F are removed.
    EXPECT_EQ(stripVariationSelectors(u"a\uFE0Eb\uFE0Fc"_s), u"abc"_s);
}

TEST(EntryFailureTest, InternalLookingMessages)
{
    struct Case
    {
        QString message;
        bool internal;
    };
    // A status number counts when it follows a word such as "status", "HTTP" or "error" and has
    // exactly three digits, so "status 503" is internal and "status 5000" is not. A brace of
    // either kind is enough. The underscore in "rate_limit" matters, its letter case does not. A
    // qualified error name is recognised at the start of the message, not after "Sorry". Length is
    // limited to 280 characters, counted as the user sees them: 280 emoji pass although they take
    // 560 UTF-16 units.
    const Case cases[] = {
        {u"The meeting ended before the bot joined."_s, false},
        {u"Payload {\"a\":1}"_s, true},
        {u"closing } only"_s, true},
        {u"Error Domain=NSURLErrorDomain Code=-1001"_s, true},
        {u"Request failed with status 503"_s, true},
        {u"HTTP: 404 page"_s, true},
        {u"error:500"_s, true},
        {u"We saw 5000 errors"_s, false},
        {u"status 5000"_s, false},
        {u"rate_limit_exceeded for org"_s, true},
        {u"Rate_Limit hit"_s, true},
        {u"ratelimit hit"_s, false},
        {u"DecodingError.keyNotFound(x)"_s, true},
        {u"URLError(code: -1)"_s, true},
        {u"OpenAIError.apiError(message: x)"_s, true},
        {u"Sorry OpenAIError.apiError"_s, false},
        {u"OpenAIError.networkError"_s, true},
        {u"OpenAIError.NetworkError"_s, false},
        {QString(280, u'a'), false},
        {QString(281, u'a'), true},
        // 280 user-perceived characters, each two UTF-16 units.
        {QString(u"\U0001F600"_s).repeated(280), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(looksLikeInternalError(c.message), c.internal) << c.message.toStdString();

    EXPECT_TRUE(mentionsUsageLimit(u"you ran out of credits"_s));
    EXPECT_TRUE(mentionsUsageLimit(u"status 429"_s));
    // The bare number is not enough; "status 429" above matches because of the word before it.
    EXPECT_FALSE(mentionsUsageLimit(u"429 returned"_s));
    EXPECT_FALSE(mentionsUsageLimit(u"Quota"_s)); // expects lower-cased input
}

TEST(EntryFailureTest, DisplayableMessageAndDetail)
{
    // The title matters here: a typed note that has one gets no retry, so the fallback sentence
    // below ends without "Try again". The message sits exactly on the 280-character limit.
    JournalEntry e = failed({EntrySourceType::text, u"x"_s, std::nullopt, u"summary"_s, QString(280, u'a'), u"T"_s});
    EXPECT_EQ(displayableErrorMessage(e), QString(280, u'a'));
    EXPECT_EQ(failureDetail(e), QString(280, u'a'));
    // One character more makes the message count as internal. It is then withheld, and the detail
    // falls back to the general sentence instead of disappearing.
    e.lastError->message = QString(281, u'a');
    EXPECT_EQ(displayableErrorMessage(e), std::nullopt);
    EXPECT_EQ(failureDetail(e), u"Something went wrong on our side."_s);

    // A message of whitespace, U+2028 included, is treated as no message at all. The detail is
    // therefore empty, unlike the too-long message above, which still produced the general
    // sentence.
    e.lastError->message = u" \n\t\u2028 "_s;
    EXPECT_EQ(displayableErrorMessage(e), std::nullopt);
    EXPECT_EQ(failureDetail(e), std::nullopt);

    e.lastError->message = u"  Readable sentence.  "_s;
    // This stage is enough to withhold a perfectly readable sentence. Clearing it below brings the
    // same sentence back, trimmed of its outer spaces.
    e.lastError->stage = u"DB_Update"_s;
    EXPECT_EQ(displayableErrorMessage(e), std::nullopt);
    EXPECT_EQ(failureDetail(e), u"Something went wrong on our side."_s);
    e.lastError->stage.reset();
    EXPECT_EQ(displayableErrorMessage(e), u"Readable sentence."_s);
    EXPECT_EQ(failureDetail(e), u"Readable sentence."_s);
    // With stage and message both gone, the error object still exists but there is nothing to
    // tell, so both results are empty.
    e.lastError->message.reset();
    EXPECT_EQ(displayableErrorMessage(e), std::nullopt);
    EXPECT_EQ(failureDetail(e), std::nullopt);
}

TEST(EntryFailureTest, RegenerationIsOfferedForFinishedRecordedAndSharedNotes)
{
    JournalEntry e;
    e.rawContent = u"Real transcript"_s;
    e.sourceType = EntrySourceType::voice;
    e.processingStatus = ProcessingStatus::completed;
    // No audio location is ever set on this entry, so regeneration does not depend on having one.
    // Completed and pending notes both qualify.
    EXPECT_TRUE(canRetryTranscription(e));
    e.processingStatus = ProcessingStatus::pending;
    EXPECT_TRUE(canRetryTranscription(e));
    e.processingStatus = ProcessingStatus::failed;
    // A failed note is refused here; what it may retry comes from retryRoute, checked at the end
    // of this test.
    EXPECT_FALSE(canRetryTranscription(e));
    e.processingStatus = ProcessingStatus::completed;
    // Typed and Claude notes are refused even when completed, while a shared note in the same
    // state is accepted below.
    for (EntrySourceType typed : {EntrySourceType::text, EntrySourceType::claude}) {
        e.sourceType = typed;
        EXPECT_FALSE(canRetryTranscription(e));
    }
    e.sourceType = EntrySourceType::share;
    EXPECT_TRUE(canRetryTranscription(e));
    // Placeholder text rules out regeneration whatever the source, because there is no real
    // transcript to work from.
    e.rawContent = u"Waiting for notetaker"_s;
    EXPECT_FALSE(canRetryTranscription(e));

    // An audio location of just whitespace counts as missing, so the failed recording has no route
    // until a real path is set.
    JournalEntry recording = failed({EntrySourceType::voice, voicePlaceholder, u" \n"_s});
    EXPECT_FALSE(hasAudioLocation(recording));
    EXPECT_EQ(retryRoute(recording), std::nullopt);
    recording.audioURL = u"u/1/a.m4a"_s;
    EXPECT_EQ(retryRoute(recording), EntryRetryRoute::transcription);
    // The same entry loses its route once it is a shared note: transcription is not offered for
    // that source, and the raw text is still a placeholder, so there is nothing to process either.
    // The shared note with real text in the table does get a processing retry.
    recording.sourceType = EntrySourceType::share;
    EXPECT_EQ(retryRoute(recording), std::nullopt);
}
