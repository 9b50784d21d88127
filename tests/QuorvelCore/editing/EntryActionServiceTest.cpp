/*
 * Runs EntryActionService against an in-memory store and fakes for chat, speech and handoff
 * briefs, and checks what it returns, what it writes and in which order it calls them. Generating
 * first looks for a stored result, otherwise picks a source text, calls the provider, cleans the
 * answer and saves it; spoken summaries are also measured and uploaded before the save. The fakes
 * record their calls, so several tests clear that record halfway to look at one step alone.
 * Translating, saving and removing are covered in the same way, with their refusals and failures.
 */
#include "EntryEditingFixture.h"
#include "EventWait.h"
#include "HeldWorkers.h"

#include "ai/OpenAIChatProviding.h"
#include "ai/OpenAIError.h"
#include "ai/TextToSpeechProviding.h"
#include "assistant/EntryActionError.h"
#include "assistant/HandoffBriefService.h"
#include "editing/EntryActionService.h"
#include "editing/SpokenSummaryLength.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// An MPEG-1 layer III stream of silent mono frames at 48 kHz and 128 kbit/s: 384 bytes and 24 ms each.
QByteArray silentMp3(double seconds)
{
    // Adding 0.5 rounds to the nearest whole frame: 3.0 s gives 125 frames exactly, while 1.0 s
    // gives 42 frames, which is 1.008 s.
    const int frames = int(seconds / 0.024 + 0.5);
    QByteArray frame(384, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x94);
    frame[3] = char(0xC4);
    QByteArray stream;
    for (int i = 0; i < frames; ++i)
        stream += frame;
    return stream;
}

// Stands in for the brief service: it notes each call and finishes without suspending or touching
// the store.
class RecordingHandoff final : public HandoffBriefProviding
{
public:
    QCoro::Task<QString> writeBrief(QUuid entryId, bool regenerate) override
    {
        // The bool is formatted as a number, so a forced write ends in 1 and an ordinary one in 0.
        calls.append(u"write %1 %2"_s.arg(lowerText(entryId)).arg(regenerate));
        co_return u"Brief for the agent"_s;
    }
    QCoro::Task<> removeBrief(QUuid entryId) override
    {
        calls.append(u"remove %1"_s.arg(lowerText(entryId)));
        co_return;
    }

    QStringList calls;
};

class EntryActionServiceTest : public EntryEditingTest
{
protected:
    // Returns a reference into the store, so a change made through it is what the service fetches
    // next.
    JournalEntry &stored() { return store.entries[noteId]; }

    InMemoryOpenAIChat openAI;
    InMemoryTextToSpeech tts;
    RecordingHandoff handoff;
    // Declared last because it is built from the members above it. Members are constructed in
    // declaration order and destroyed in reverse, so the fakes outlive the service.
    EntryActionService service{store, openAI, tts, handoff};
};

TEST_F(EntryActionServiceTest, AStoredExtraComesBackAsStoredWithoutACall)
{
    // The outer spaces must come back untouched: a stored post is returned as it is, without the
    // cleaning that new text gets.
    stored().linkedInPost = u"  my post  "_s;
    stored().audioSummaryURL = u"2B5A1C9E-0000-4000-8000-0000000000AB/AAAAAAAA-0000-4000-8000-0000000000A1-summary.mp3"_s;
    stored().handoffBrief = u"Kept brief"_s;
    EXPECT_EQ(runTask(service.generate(ArtifactKind::linkedIn, noteId, false)), EntryArtifactWrite::linkedIn(u"  my post  "_s));
    EXPECT_EQ(runTask(service.generate(ArtifactKind::listen, noteId, false)),
              EntryArtifactWrite::listen(*stored().audioSummaryURL, 0));
    EXPECT_EQ(runTask(service.generate(ArtifactKind::handoff, noteId, false)), EntryArtifactWrite::handoff(u"Kept brief"_s));
    // One fetch for each of the three requests, and no save.
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"fetchEntry"_s, u"fetchEntry"_s}));
    EXPECT_TRUE(openAI.calls().isEmpty());
    EXPECT_TRUE(tts.texts().isEmpty());
    EXPECT_TRUE(handoff.calls.isEmpty());

    // A blank stored post, or regenerate, makes a new one from the summary source.
    stored().linkedInPost = u"  \n"_s;
    // An assigned null QString still leaves the optional holding a value, unlike reset(). The AI
    // summary set next must therefore not be picked.
    stored().liveSummary = QString();
    stored().aiSummary = u"AI summary"_s;
    openAI.linkedInPost = u"## Big news\n- **We shipped**"_s;
    const EntryArtifactWrite made = runTask(service.generate(ArtifactKind::linkedIn, noteId, false));
    // The heading, bullet and bold marks are removed before the post is both returned and saved.
    EXPECT_EQ(made, EntryArtifactWrite::linkedIn(u"Big news\nWe shipped"_s));
    EXPECT_EQ(openAI.calls().value(0).first, QString()) << "a present live summary is used even when empty";
    EXPECT_EQ(lastUpdate()["linked_in_post"], "Big news\nWe shipped");
    EXPECT_EQ(lastUpdate()["updated_at"], stamp);

    runTask(service.generate(ArtifactKind::handoff, noteId, true));
    EXPECT_EQ(handoff.calls, QStringList{u"write aaaaaaaa-0000-4000-8000-0000000000a1 1"_s});
}

TEST_F(EntryActionServiceTest, RefusalsComeBeforeAnyRequest)
{
    // A blank live summary still hides the AI summary, so there is nothing to read. Regenerate is
    // true here, so a stored recording could not answer instead.
    stored().liveSummary = u"  "_s;
    stored().aiSummary = u"There is an AI summary"_s;
    const auto nothingToRead = errorOf<EntryActionError>(service.generate(ArtifactKind::listen, noteId, true));
    ASSERT_TRUE(nothingToRead);
    EXPECT_EQ(nothingToRead->kind(), EntryActionErrorKind::invalidInput);
    EXPECT_STREQ(nothingToRead->what(), "There's no summary to read yet.");
    EXPECT_TRUE(tts.texts().isEmpty());

    // A lone code fence is empty once cleaned. This surfaces as an OpenAIError, not an
    // EntryActionError, and nothing is saved.
    openAI.emailDraft = u"```\n```"_s;
    const auto empty = errorOf<OpenAIError>(service.generate(ArtifactKind::email, noteId, true));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->kind(), OpenAIErrorKind::emptyCompletion);
    EXPECT_TRUE(store.entryUpdates.isEmpty());

    EXPECT_STREQ(errorOf<EntryActionError>(service.translate(noteId, u" \n"_s, false))->what(), "Language is required");
    // Translation can fall back to the note's own text, so both summaries and the raw content have
    // to be missing or blank to get this refusal.
    stored().liveSummary.reset();
    stored().aiSummary.reset();
    stored().rawContent = u" "_s;
    EXPECT_STREQ(errorOf<EntryActionError>(service.translate(noteId, u"German"_s, false))->what(),
                 "There's nothing in this note to translate yet.");

    store.userId.reset();
    // Cleared so that the empty list below proves the sign-in check comes before the first fetch.
    store.calls.clear();
    EXPECT_EQ(errorOf<EntryActionError>(service.generate(ArtifactKind::email, noteId, false))->kind(), EntryActionErrorKind::notAuthenticated);
    EXPECT_EQ(errorOf<EntryActionError>(service.translate(noteId, u"German"_s, false))->kind(), EntryActionErrorKind::notAuthenticated);
    EXPECT_STREQ(errorOf<EntryActionError>(service.remove(ArtifactKind::email, stored()))->what(), "Sign in to use this action.");
    EXPECT_TRUE(store.calls.isEmpty());
    runTask(service.save(EntryArtifactWrite::email(u"Edited"_s), noteId));
    EXPECT_EQ(store.calls, QStringList{u"saveArtifact"_s}) << "saving leaves the sign-in to the store";
}

TEST_F(EntryActionServiceTest, ASpokenSummaryIsSynthesizedMeasuredUploadedAndStored)
{
    stored().aiSummary = u"# Summary\nWe met **today**."_s;
    tts.audio = silentMp3(3.0);
    const EntryArtifactWrite write = runTask(service.generate(ArtifactKind::listen, noteId, true));

    // The speech provider gets plain text, with the Markdown marks removed but the line break
    // kept.
    EXPECT_EQ(tts.texts(), QStringList{u"Summary\nWe met today."_s});
    const auto *listen = std::get_if<EntryArtifactWrite::Listen>(&write.value);
    ASSERT_TRUE(listen);
    EXPECT_EQ(listen->path, u"2B5A1C9E-0000-4000-8000-0000000000AB/AAAAAAAA-0000-4000-8000-0000000000A1-summary.mp3"_s);
    EXPECT_NEAR(listen->duration, 3.0, 0.15);
    EXPECT_EQ(store.files.value(listen->path), tts.audio);
    // The upload comes before the save, so an entry is not pointed at a file that failed to
    // arrive.
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"uploadAudioData"_s, u"saveArtifact"_s}));
    EXPECT_EQ(lastUpdate()["audio_summary_url"], listen->path.toStdString());

    // Audio that does not read as MP3 is stored with no length.
    tts.audio = "not audio at all";
    // An unreadable length does not fail the request; the recording is kept with a duration of 0.
    const EntryArtifactWrite unreadable = runTask(service.generate(ArtifactKind::listen, noteId, true));
    EXPECT_EQ(std::get<EntryArtifactWrite::Listen>(unreadable.value).duration, 0);

    // The store's own error does not reach the caller: it is turned into a network error with a
    // message for the user.
    store.failNextCallOf.insert(u"uploadAudioData"_s, std::make_exception_ptr(serviceUnavailable()));
    const auto failed = errorOf<EntryActionError>(service.generate(ArtifactKind::listen, noteId, true));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind(), EntryActionErrorKind::network);
    EXPECT_STREQ(failed->what(), "Couldn't reach the server. Check your connection and try again.");
}

TEST_F(EntryActionServiceTest, TheSpokenSummaryIsMeasuredOnAWorker)
{
    stored().aiSummary = u"We met today."_s;
    tts.audio = silentMp3(2.0);
    // Lives outside the block so that the started task outlasts the held workers and can be
    // finished afterwards.
    std::optional<QCoro::Task<EntryArtifactWrite>> making;
    {
        HeldWorkers held;
        making.emplace(service.generate(ArtifactKind::listen, noteId, true));
        // Lets the task run as far as it can without a worker. Had the measuring been done inline,
        // the upload would already be in the list.
        settleEvents();
        // The measure writes the audio to a file, which a stalled disk holds: nothing goes on until a worker has it.
        EXPECT_EQ(store.calls, QStringList{u"fetchEntry"_s}) << "the audio was measured on the calling thread";
    }
    const EntryArtifactWrite write = runTask(std::move(*making));
    EXPECT_NEAR(std::get<EntryArtifactWrite::Listen>(write.value).duration, 2.0, 0.1);
    EXPECT_EQ(store.calls, (QStringList{u"fetchEntry"_s, u"uploadAudioData"_s, u"saveArtifact"_s}));
}

TEST_F(EntryActionServiceTest, ARealMp3sLengthIsReadFromItsAudioAndNoFileIsLeft)
{
    // A private temporary folder: other test processes measure summaries in the shared one at the same time.
    QTemporaryDir privateTemp;
    // This assertion returns from the test when it fails, so it has to come before the environment
    // is changed. The checks after the change are all EXPECT, which carry on to the restore at the
    // end.
    ASSERT_TRUE(privateTemp.isValid());
    const QByteArray sharedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(privateTemp.path()));
    // The tolerance is relative, 0.05 s at one second and 2.1 s at 42.
    for (const double seconds : {1.0, 7.5, 42.0})
        EXPECT_NEAR(spokenSummaryLength(silentMp3(seconds), noteId), seconds, seconds * 0.05) << seconds;
    EXPECT_EQ(spokenSummaryLength(QByteArray(), noteId), 0);
    // Hidden entries are listed too, so a leftover file with a leading dot would also be noticed.
    EXPECT_EQ(QDir(privateTemp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // qgetenv gives an empty array for an unset variable, and an unset TMPDIR must be unset again,
    // not set to nothing. Other tests in the process share this environment.
    if (sharedTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", sharedTemp);
}

TEST_F(EntryActionServiceTest, TranslationsAreKeptUnderTheLanguagesKey)
{
    stored().aiSummary = u"Summary text"_s;
    stored().translations = {{u"de"_s, u"Zusammenfassung"_s}, {u"fr"_s, u"Résumé"_s}};
    // The language is matched without regard to case or outer spaces, so "  GERMAN " finds the key
    // de. The whole map comes back, French included.
    EXPECT_EQ(runTask(service.translate(noteId, u"  GERMAN "_s, false)), EntryArtifactWrite::translations(stored().translations));
    EXPECT_TRUE(openAI.calls().isEmpty());

    const EntryArtifactWrite forced = runTask(service.translate(noteId, u"German"_s, true));
    EXPECT_EQ(openAI.calls().value(0).second, u"German"_s);
    // A forced translation replaces its own key and leaves the others as they were.
    const QMap<QString, QString> expected{{u"de"_s, u"[German] Summary text"_s}, {u"fr"_s, u"Résumé"_s}};
    EXPECT_EQ(forced, EntryArtifactWrite::translations(expected));
    EXPECT_EQ(lastUpdate()["translations"]["de"], "[German] Summary text");

    // Without a summary the text is translated at every request.
    stored().aiSummary.reset();
    // The stored German text is still there and regenerate is false, yet a second request goes
    // out, this time with the note's own words.
    runTask(service.translate(noteId, u"German"_s, false));
    EXPECT_EQ(openAI.calls().size(), 2);
    EXPECT_EQ(openAI.calls().value(1).first, u"First words"_s);
}

TEST_F(EntryActionServiceTest, ABriefIsSavedUpTo20000Scalars)
{
    const QString flag = u"🇩🇪"_s; // two scalars
    // The flag takes four UTF-16 units, so this string has a size() of 20,002 but exactly 20,000
    // scalars. It passes because the limit counts scalars.
    const QString full = QString(19'998, u'a') + flag;
    runTask(service.save(EntryArtifactWrite::handoff(full), noteId));
    EXPECT_EQ(lastUpdate()["handoff_brief"], full.toStdString());

    const auto tooLong = errorOf<EntryActionError>(service.save(EntryArtifactWrite::handoff(full + u'b'), noteId));
    ASSERT_TRUE(tooLong);
    EXPECT_STREQ(tooLong->what(), "A brief can be up to 20,000 characters.");
    EXPECT_EQ(store.entryUpdates.size(), 1);
    // The limit belongs to the brief: an email of 30,000 characters is saved.
    runTask(service.save(EntryArtifactWrite::email(QString(30'000, u'x')), noteId));
    EXPECT_EQ(store.entryUpdates.size(), 2);
}

TEST_F(EntryActionServiceTest, RemovingClearsColumnsThenTheStoredFile)
{
    // Removal works from the entry it is handed and fetches nothing, so the path set on this copy
    // decides which file goes.
    JournalEntry held = stored();
    held.audioSummaryURL = u"2B5A1C9E-0000-4000-8000-0000000000AB/AAAAAAAA-0000-4000-8000-0000000000A1-summary.mp3"_s;
    store.files.insert(*held.audioSummaryURL, "mp3");
    // A failed file deletion is not reported, and the call still succeeds. The columns are cleared
    // first, so the entry no longer refers to the file either way.
    store.failNextCallOf.insert(u"removeAudioSummaryFile"_s, std::make_exception_ptr(std::runtime_error("bucket down")));
    runTask(service.remove(ArtifactKind::listen, held));
    EXPECT_EQ(update(0), R"({"audio_summary_url":null,"audio_summary_duration":null})");
    EXPECT_EQ(store.calls, (QStringList{u"clearEntryFields"_s, u"removeAudioSummaryFile"_s}));

    // A blank path counts as no file, so the columns are cleared and no deletion is tried.
    held.audioSummaryURL = u"  "_s;
    store.calls.clear();
    runTask(service.remove(ArtifactKind::listen, held));
    EXPECT_EQ(store.calls, QStringList{u"clearEntryFields"_s});

    store.calls.clear();
    // Removing a brief is left entirely to the handoff service; this service makes no store call
    // of its own.
    runTask(service.remove(ArtifactKind::handoff, held));
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_EQ(handoff.calls, QStringList{u"remove aaaaaaaa-0000-4000-8000-0000000000a1"_s});

    // Failing to clear the columns is reported, unlike the failed file deletion above, and even a
    // plain runtime_error arrives as a network error.
    store.failNextCallOf.insert(u"clearEntryFields"_s, std::make_exception_ptr(std::runtime_error("down")));
    EXPECT_EQ(errorOf<EntryActionError>(service.remove(ArtifactKind::email, held))->kind(), EntryActionErrorKind::network);
}

} // namespace
} // namespace quorvel::test
