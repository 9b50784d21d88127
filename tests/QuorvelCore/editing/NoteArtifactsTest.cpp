/*
 * Checks the rules for the extras a note can carry, such as drafts, an audio summary, a brief and
 * translations. The tests build a JournalEntry by hand, pass it to the free functions or to
 * LandedExtras, and compare the result, with no store or network involved. They cover the texts
 * and columns of each kind, which kinds count as present, how one EntryArtifactWrite changes both
 * the local note and the column update, and the sentences shown for errors. The last group follows
 * LandedExtras as it decides between a local note and a server copy that may be late.
 */
#include "ai/ElevenLabsTTSError.h"
#include "ai/OpenAIError.h"
#include "editing/EntryArtifacts.h"
#include "editing/LandedExtras.h"
#include "ManualClock.h"
#include "support/JsonDecodingError.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

using K = ArtifactKind;

// One row of expected values per kind, each compared with the function of the same purpose. The
// columns are a list because the audio summary fills two, its path and its length.
struct KindRow
{
    ArtifactKind kind;
    QString stored, label, title, phrase, symbol, progress;
    QStringList columns;
};

// Builds a map from pairs; a repeated key would keep the last text. QMap orders by key, so the
// order in which pairs are written does not matter.
QMap<QString, QString> map(std::initializer_list<std::pair<QString, QString>> entries)
{
    QMap<QString, QString> result;
    for (const auto &[key, text] : entries)
        result.insert(key, text);
    return result;
}

} // namespace

TEST(NoteArtifactsTest, KindTables)
{
    const KindRow rows[] = {
        {K::linkedIn, u"linkedIn"_s, u"LinkedIn"_s, u"LinkedIn post"_s, u"LinkedIn post"_s, u"briefcase.fill"_s,
         u"Writing your LinkedIn post\u2026"_s, {u"linked_in_post"_s}},
        {K::email, u"email"_s, u"Email"_s, u"Email draft"_s, u"email draft"_s, u"envelope.fill"_s,
         u"Writing your email\u2026"_s, {u"email_draft"_s}},
        {K::listen, u"listen"_s, u"Listen"_s, u"Listen"_s, u"audio summary"_s, u"headphones"_s,
         u"Recording your summary\u2026"_s, {u"audio_summary_url"_s, u"audio_summary_duration"_s}},
        {K::handoff, u"handoff"_s, u"Hand-off"_s, u"Hand off"_s, u"hand-off brief"_s, u"paperplane"_s,
         u"Writing the brief for your AI\u2026"_s, {u"handoff_brief"_s}},
    };
    // The order is part of the check: the landed, offerable and visible lists in the next test
    // follow it.
    ASSERT_EQ(allArtifactKinds(), (QList<K>{K::linkedIn, K::email, K::listen, K::handoff}));
    for (const KindRow &row : rows) {
        EXPECT_EQ(toString(row.kind), row.stored);
        EXPECT_EQ(parseArtifactKind(row.stored), row.kind);
        EXPECT_EQ(label(row.kind), row.label);
        EXPECT_EQ(title(row.kind), row.title);
        EXPECT_EQ(phrase(row.kind), row.phrase);
        EXPECT_EQ(symbolName(row.kind), row.symbol);
        EXPECT_EQ(progressText(row.kind), row.progress);
        EXPECT_EQ(columns(row.kind), row.columns);
    }
    // Parsing respects letter case: "LinkedIn" is the label, and the stored form is "linkedIn".
    // Translations can be written as an artifact but are not one of the kinds.
    EXPECT_EQ(parseArtifactKind(u"LinkedIn"_s), std::nullopt);
    EXPECT_EQ(parseArtifactKind(u"translations"_s), std::nullopt);
}

TEST(NoteArtifactsTest, LandedVisibleAndOfferableKinds)
{
    JournalEntry e;
    // A draft of nothing but white space counts as absent, so email is still offered below.
    e.emailDraft = u"  \n\t"_s;
    EXPECT_FALSE(hasArtifact(e, K::email));
    EXPECT_EQ(EntryArtifacts::offerableKinds(e, false), (QList<K>{K::linkedIn, K::email, K::listen}));
    // The second argument decides whether the hand-off may be offered at all; once a brief has
    // landed it is left out even when the argument is true.
    EXPECT_EQ(EntryArtifacts::offerableKinds(e, true), (QList<K>{K::linkedIn, K::email, K::listen, K::handoff}));

    e.handoffBrief = u"brief"_s;
    e.audioSummaryDuration = 12; // a length without a path is no audio summary
    EXPECT_EQ(EntryArtifacts::landedKinds(e), QList<K>{K::handoff});
    e.audioSummaryURL = u"u/1/summary.mp3"_s;
    EXPECT_EQ(EntryArtifacts::landedKinds(e), (QList<K>{K::listen, K::handoff}));
    EXPECT_EQ(EntryArtifacts::offerableKinds(e, true), (QList<K>{K::linkedIn, K::email}));
    // Visible kinds are the landed ones joined with those passed in. Email goes before the landed
    // pair because the fixed order of kinds is kept, not the order of joining.
    EXPECT_EQ(EntryArtifacts::visibleKinds(e, {K::email}), (QList<K>{K::email, K::listen, K::handoff}));
}

TEST(NoteArtifactsTest, SavedTranslationLanguagesOnePerLanguageSortedByName)
{
    JournalEntry e;
    // Seven entries give four languages. "Spanish" and "es" fold into one, and the blank French
    // and empty Esperanto texts are dropped. "german" is recognised and becomes code de, while
    // "Klingon" is not, so its lower-cased name serves as the code. Sorting goes by name, which
    // puts Spanish last although es comes before ja as a code.
    e.translations = map({{u"Spanish"_s, u"hola"_s},
                          {u"es"_s, u"otra"_s},
                          {u"fr"_s, u"  "_s},
                          {u"german"_s, u"hallo"_s},
                          {u"Klingon"_s, u"nuqneH"_s},
                          {u"Esperanto"_s, u""_s},
                          {u"ja"_s, u"konnichiwa"_s}});
    EXPECT_EQ(savedTranslationLanguages(e, QLocale(QLocale::English)),
              (QList<EntryArtifacts::SavedLanguage>{{u"de"_s, u"German"_s},
                                                    {u"ja"_s, u"Japanese"_s},
                                                    {u"klingon"_s, u"Klingon"_s},
                                                    {u"es"_s, u"Spanish"_s}}));
}

TEST(NoteArtifactsTest, WritesChangeTheNoteAndBecomeColumnUpdates)
{
    // The 123 milliseconds make sure the fraction of a second reaches updated_at. The clock is not
    // moved during the test, so each write carries the same time.
    ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, 123), Qt::UTC));
    JournalEntry e;
    applyArtifactWrite(e, EntryArtifactWrite::listen(u"u/1/s.mp3"_s, 42.5), clock);
    EXPECT_EQ(e.audioSummaryURL, u"u/1/s.mp3"_s);
    EXPECT_EQ(e.audioSummaryDuration, 42.5);
    EXPECT_EQ(e.updatedAt, clock.now());
    applyArtifactWrite(e, EntryArtifactWrite::email(u"Hi"_s), clock);
    applyArtifactWrite(e, EntryArtifactWrite::linkedIn(u"Post"_s), clock);
    applyArtifactWrite(e, EntryArtifactWrite::handoff(u"Brief"_s), clock);
    applyArtifactWrite(e, EntryArtifactWrite::translations(map({{u"es"_s, u"hola"_s}})), clock);
    EXPECT_EQ(e.emailDraft, u"Hi"_s);
    EXPECT_EQ(e.linkedInPost, u"Post"_s);
    EXPECT_EQ(e.handoffBrief, u"Brief"_s);
    EXPECT_EQ(e.translations, map({{u"es"_s, u"hola"_s}}));

    const Json listen = columnUpdate(EntryArtifactWrite::listen(u"u/1/s.mp3"_s, 42.5), clock);
    // Compared as text, so key order and number format count as well as values.
    EXPECT_EQ(listen.dump(),
              R"({"audio_summary_url":"u/1/s.mp3","audio_summary_duration":42.5,"updated_at":"2025-03-01T10:00:00.123Z"})");
    EXPECT_EQ(columnUpdate(EntryArtifactWrite::email(u"Hi"_s), clock).dump(),
              R"({"email_draft":"Hi","updated_at":"2025-03-01T10:00:00.123Z"})");
    EXPECT_EQ(columnUpdate(EntryArtifactWrite::linkedIn(u"P"_s), clock).dump(),
              R"({"linked_in_post":"P","updated_at":"2025-03-01T10:00:00.123Z"})");
    EXPECT_EQ(columnUpdate(EntryArtifactWrite::handoff(u"B"_s), clock).dump(),
              R"({"handoff_brief":"B","updated_at":"2025-03-01T10:00:00.123Z"})");
    // The pairs are given as fr, es and come out as es, fr, since the map is sorted by key. The
    // whole map goes into one column, so a write replaces the saved translations together.
    EXPECT_EQ(columnUpdate(EntryArtifactWrite::translations(map({{u"fr"_s, u"salut"_s}, {u"es"_s, u"hola"_s}})), clock)
                  .dump(),
              R"({"translations":{"es":"hola","fr":"salut"},"updated_at":"2025-03-01T10:00:00.123Z"})");

    EXPECT_EQ(EntryArtifactWrite::listen(u"a"_s, 1), EntryArtifactWrite::listen(u"a"_s, 1));
    EXPECT_NE(EntryArtifactWrite::listen(u"a"_s, 1), EntryArtifactWrite::listen(u"a"_s, 2));
    // Equal text is not enough; the kind of write is compared too.
    EXPECT_NE(EntryArtifactWrite::email(u"a"_s), EntryArtifactWrite::linkedIn(u"a"_s));
}

TEST(NoteArtifactsTest, ErrorSentences)
{
    using EM = QString (*)(const std::exception &);
    // The pointer type fixes the signature to a plain std::exception reference, so the right
    // sentence has to be found from the error's run-time type.
    const EM message = EntryArtifacts::errorMessage;
    EXPECT_EQ(message(OpenAIError::emptyCompletion()), u"The AI came back empty-handed. Try again."_s);
    EXPECT_EQ(message(OpenAIError::apiKeyNotFound()), u"AI service isn't configured. Reach out to support."_s);
    EXPECT_EQ(message(OpenAIError::rateLimitExceeded()), u"OpenAI is busy. Try again in a moment."_s);
    EXPECT_EQ(message(OpenAIError::networkError()), u"Network is unstable. Check your connection."_s);
    EXPECT_EQ(message(OpenAIError::notAuthenticated()), u"Sign in to use AI features."_s);
    // These four share the general sentence, so the detail "boom" does not reach the reader.
    for (const OpenAIError &other : {OpenAIError::apiError(u"boom"_s), OpenAIError::invalidAudioFile(),
                                     OpenAIError::invalidResponse(), OpenAIError::invalidJSON()})
        EXPECT_EQ(message(other), u"Something went wrong. Try again."_s);

    EXPECT_EQ(message(ElevenLabsTTSError::textTooLong(4001, 4000)),
              u"The summary is 4001 characters, too long for one audio file. The limit is 4000."_s);
    EXPECT_EQ(message(ElevenLabsTTSError::networkError(u"Connection refused"_s)),
              u"Network error talking to ElevenLabs: Connection refused"_s);
    // Unlike the OpenAI case above, the message of this error is shown as it came, without the
    // status 500.
    EXPECT_EQ(message(ElevenLabsTTSError::apiError(500, u"Voice unavailable"_s)), u"Voice unavailable"_s);
    EXPECT_EQ(message(ElevenLabsTTSError::emptyText()), u"There's no summary text to read yet."_s);
    EXPECT_EQ(message(ElevenLabsTTSError::unauthorized()),
              u"ElevenLabs rejected the API key. Check that it's valid and has TTS credits."_s);

    EXPECT_EQ(message(QuorvelError(u"Sentence of its own."_s)), u"Sentence of its own."_s);
    // An exception from outside the program's own error types falls back to its what() text.
    EXPECT_EQ(message(std::runtime_error("plain")), u"plain"_s);
}

TEST(NoteArtifactsTest, OpenAIErrorSentences)
{
    // sentence() is a different text from errorMessage: it adds the detail unchanged, outer spaces
    // included, and an empty detail leaves the bare lead-in.
    EXPECT_EQ(OpenAIError::apiError(u""_s).sentence(), u"AI service error: "_s);
    EXPECT_EQ(OpenAIError::apiError(u" raw body "_s).sentence(), u"AI service error:  raw body "_s);
    EXPECT_EQ(OpenAIError::apiError(u"x"_s).kind(), OpenAIErrorKind::apiError);
    EXPECT_EQ(OpenAIError::rateLimitExceeded().sentence(), u"AI service temporarily busy. Please wait and try again."_s);
    EXPECT_EQ(OpenAIError::networkError().sentence(),
              u"Network timeout or connection error. For long recordings, processing may take several minutes. "
              u"Your audio is saved and will continue processing in the background."_s);
}

TEST(NoteArtifactsTest, LandedExtrasKeepTheNewestWriteAgainstLateServerCopies)
{
    JournalEntry local;
    LandedExtras extras(local);
    // The note given to the constructor sets the starting point; with no audio summary that is an
    // empty path and length 0.
    EXPECT_EQ(extras.listen().saved(), (LandedExtras::Listen{QString(), 0}));

    // The page writes summary one, then summary two.
    for (const auto &[path, duration] : {std::pair{u"s1.mp3"_s, 10.0}, std::pair{u"s2.mp3"_s, 20.0}}) {
        local.audioSummaryURL = path;
        local.audioSummaryDuration = duration;
        extras.recordSaved(EntryArtifactWrite::listen(path, duration));
    }

    // The server copy still holds summary one, a value this side has already recorded and
    // replaced. reconcile changes its first argument in place, so the late copy ends up with
    // s2.mp3 and 20.0 from the local note.
    JournalEntry stale;
    stale.audioSummaryURL = u"s1.mp3"_s;
    stale.audioSummaryDuration = 10.0;
    stale.translations = map({{u"es"_s, u"old"_s}});
    extras.reconcile(stale, local);
    EXPECT_EQ(stale.audioSummaryURL, u"s2.mp3"_s);
    EXPECT_EQ(stale.audioSummaryDuration, 20.0);
    // Translations from the server are news: nothing was written here.
    EXPECT_EQ(stale.translations, map({{u"es"_s, u"old"_s}}));

    // s3.mp3 was never recorded here, so it must come from elsewhere. The server value stays, and
    // it becomes the new saved one.
    JournalEntry fresh;
    fresh.audioSummaryURL = u"s3.mp3"_s;
    fresh.audioSummaryDuration = 30.0;
    extras.reconcile(fresh, local);
    EXPECT_EQ(fresh.audioSummaryURL, u"s3.mp3"_s);
    EXPECT_EQ(extras.listen().saved(), (LandedExtras::Listen{u"s3.mp3"_s, 30.0}));
    // The translations map adopted before is no longer news; the local one is kept.
    local.translations = map({{u"fr"_s, u"mine"_s}});
    fresh.translations = map({{u"es"_s, u"old"_s}});
    // The es map was taken in by the first reconcile, so meeting it again marks the server copy as
    // late. The local fr map wins even though it was not passed to recordSaved.
    extras.reconcile(fresh, local);
    EXPECT_EQ(fresh.translations, map({{u"fr"_s, u"mine"_s}}));
}

TEST(NoteArtifactsTest, ListenWithoutPathCountsAsZeroLength)
{
    JournalEntry e;
    e.audioSummaryDuration = 9;
    // The length 9 is ignored while there is no path, so leftovers of a removed summary compare
    // equal to having none.
    EXPECT_EQ(LandedExtras::listenValue(e), (LandedExtras::Listen{QString(), 0}));
    LandedExtras extras(e);
    extras.recordSaved(EntryArtifactWrite::listen(QString(), 7));
    EXPECT_EQ(extras.listen().saved(), (LandedExtras::Listen{QString(), 0}));
    // LandedExtras does not follow email drafts, so this write changes nothing; the one known
    // translations value below is the one from construction.
    extras.recordSaved(EntryArtifactWrite::email(u"ignored"_s));
    EXPECT_EQ(extras.translations().known().size(), 1);
    e.audioSummaryURL = u"a.mp3"_s;
    // Takes path and length from the note itself. The length 9, ignored earlier, counts now that a
    // path is present.
    extras.recordListenSaved(e);
    EXPECT_EQ(extras.listen().saved(), (LandedExtras::Listen{u"a.mp3"_s, 9}));
}

TEST(NoteArtifactsTest, SavedLanguagesHashByBothFields)
{
    // The first two are equal in both fields and merge; the third shares the code es but has
    // another name, so two remain.
    const QSet<EntryArtifacts::SavedLanguage> languages{{u"es"_s, u"Spanish"_s}, {u"es"_s, u"Spanish"_s},
                                                        {u"es"_s, u"Español"_s}};
    EXPECT_EQ(languages.size(), 2);
}
