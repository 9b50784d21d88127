// The four fictional failed notes as the app classifies them: each has a failure, a reason in plain words
// (none of the provider's names, codes, JSON or raw server text) and the remedy its kind calls for.
#include "FailedNoteDemo.h"

#include "ManualClock.h"

#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Remedy = EntryFailure::Remedy;

// Puts each note through the app's own classification and title code, so a change in either that
// lets the provider's wording through, or alters a remedy, fails here under the row's name.
TEST(FailedNoteFixturesTest, EveryFixtureHasAFailureInPlainWordsWithItsKindsRemedy)
{
    ManualClock clock;
    const QString owner = u"0d6f2a10-0000-4000-8000-0000000000f1"_s;
    const QList<FailedNoteDemo::Fixture> fixtures = FailedNoteDemo::makeFixtures(owner, clock);
    // Guards the fixed indexes 0 to 3 and the call to first() below; the order of the fixtures
    // matters as well, since the rows pick them by position.
    ASSERT_EQ(fixtures.size(), 4);

    // The meeting retried and stopped by the provider's time limit: the same remedy, another reason.
    JournalEntry timedOut = fixtures.first().entry;
    // Only the copy's error is replaced, so the quota fixture keeps its own and both variants can
    // stand in the table.
    timedOut.lastError = EntryProcessingError{u"scribe"_s, u"Scribe request timed out after 300s"_s, std::nullopt};

    struct Row {
        QString name;
        JournalEntry entry;
        Remedy remedy;
    };
    // The quota note must stay first and its timed-out variant last, because the closing
    // comparison of reasons takes the two ends of the list.
    const std::vector<Row> rows{
        {u"quota"_s, fixtures[0].entry, Remedy::retry(EntryRetryRoute::transcription)},
        {u"noaudio"_s, fixtures[1].entry, Remedy::deleteEntry()},
        {u"notetaker"_s, fixtures[2].entry, Remedy::none()},
        {u"summary"_s, fixtures[3].entry, Remedy::retry(EntryRetryRoute::processing)},
        {u"quota, timed out"_s, timedOut, Remedy::retry(EntryRetryRoute::transcription)},
    };
    QStringList reasons;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const std::optional<EntryFailure> failure = EntryFailure::forEntry(row.entry);
        // Must be an assertion, as the optional is dereferenced in the lines that follow.
        ASSERT_TRUE(failure.has_value());
        EXPECT_FALSE(failure->reason.trimmed().isEmpty());
        EXPECT_EQ(FailedNoteDemo::jargonIn(failure->reason), QStringList()) << failure->reason.toStdString();
        EXPECT_EQ(failure->remedy, row.remedy);
        const QString title = displayTitle(row.entry);
        EXPECT_FALSE(title.contains(u"Processing"_s)) << title.toStdString();
        // A failed note must not go on showing the title it had while it was being uploaded or
        // worked on, wherever in the title that wording stands.
        for (const QString &prefix : placeholderPrefixes())
            EXPECT_FALSE(title.contains(prefix)) << title.toStdString();
        reasons.append(failure->reason);
    }
    EXPECT_NE(reasons.first(), reasons.last()) << "a new failure brings its own reason";
}

TEST(FailedNoteFixturesTest, TheFixturesAreTheOwnersFailedNotesDatedFromOneReading)
{
    ManualClock clock;
    const QList<FailedNoteDemo::Fixture> fixtures = FailedNoteDemo::makeFixtures(u"owner"_s, clock);
    // Ages in seconds, in fixture order: 4200 is 1 h 10 min, 24000 is 6 h 40 min, 90000 is 25 h
    // and 174000 is 48 h 20 min, so the last two lie more than a day back.
    const std::vector<std::pair<FailedNoteDemo::Kind, qint64>> ages{{FailedNoteDemo::Kind::quota, 4200},
                                                                   {FailedNoteDemo::Kind::noaudio, 24000},
                                                                   {FailedNoteDemo::Kind::notetaker, 90000},
                                                                   {FailedNoteDemo::Kind::summary, 174000}};
    ASSERT_EQ(fixtures.size(), qsizetype(ages.size()));
    for (qsizetype index = 0; index < fixtures.size(); ++index) {
        const JournalEntry &entry = fixtures[index].entry;
        EXPECT_EQ(fixtures[index].kind, ages[size_t(index)].first);
        EXPECT_EQ(entry.userId, u"owner"_s);
        EXPECT_EQ(entry.processingStatus, ProcessingStatus::failed);
        // Exact equality is possible because the manual clock stands still unless the test
        // advances it; with a running clock the ages below could also be off by a second.
        EXPECT_EQ(entry.updatedAt, clock.now());
        EXPECT_EQ(entry.createdAt.secsTo(clock.now()), ages[size_t(index)].second);
        EXPECT_FALSE(entry.projectId.has_value());
    }
    EXPECT_EQ(fixtures[0].entry.audioURL, u"demo/quota-meeting.m4a"_s);
    EXPECT_FALSE(fixtures[2].entry.audioURL.has_value()) << "the notetaker never recorded";
    EXPECT_TRUE(fixtures[0].entry.captureNote.has_value());
}

TEST(FailedNoteFixturesTest, JargonIsFoundCaseSensitivelyAsPartOfTheText)
{
    // The expected lists are ordered. In the second row "{" comes before "401" although the text
    // has them the other way round, so the finds do not follow their place in the text. Case
    // decides too: "Scribe" is found and "scribe" is not.
    const std::vector<std::pair<QString, QStringList>> rows{
        {u"Transcribing took too long and was stopped."_s, {}},
        {u"ElevenLabs Scribe error 401: {"_s, {u"ElevenLabs"_s, u"Scribe"_s, u"{"_s, u"401"_s}},
        {u"the scribe said no"_s, {}},
        {u"0.31 kbps"_s, {u"kbps"_s}},
        {u"Internal server error"_s, {u"Internal server error"_s}},
        {u"internal server error"_s, {}},
        {u"code quota_exceeded, audio_unusable"_s, {u"quota_exceeded"_s, u"audio_unusable"_s}},
    };
    for (const auto &[text, found] : rows)
        EXPECT_EQ(FailedNoteDemo::jargonIn(text), found) << text.toStdString();
}

TEST(FailedNoteFixturesTest, APlaceholderAnywhereInTheTitleOrTheWordProcessingMakesItAPlaceholder)
{
    // The "Re:" row shows that the placeholder may stand in the middle of a title, and the last
    // row that "Processing" counts only with its capital.
    const std::vector<std::pair<QString, bool>> rows{
        {u"Meeting recording"_s, false},
        {u"Voice note"_s, false},
        {u"🎤 Processing voice note..."_s, true},
        {u"Re: Waiting for notetaker to join"_s, true},
        {u"Processing"_s, true},
        {u"processing is lower case"_s, false},
    };
    for (const auto &[title, placeholder] : rows)
        EXPECT_EQ(FailedNoteDemo::isUploadPlaceholderTitle(title), placeholder) << title.toStdString();
}

TEST(FailedNoteFixturesTest, TheRetryBodyIsJudgedParsedSoAnEscapedSlashStillCounts)
{
    // The second body spells the path with "\/", which JSON reads as a plain "/", so comparing raw
    // text would miss it. The other rows show what is strict: the key must be storage_path, the
    // path must be equal, and async must be the boolean true, not the string "true" and not left
    // out. Text that is not JSON, or whose top level is an array, gives false.
    const QString path = u"demo/quota-meeting.m4a"_s;
    const std::vector<std::pair<QString, bool>> rows{
        {uR"({"storage_path":"demo/quota-meeting.m4a","entry_id":"x","async":true})"_s, true},
        {uR"({"async":true,"storage_path":"demo\/quota-meeting.m4a"})"_s, true},
        {uR"({"storage_path":"demo/quota-meeting.m4a"})"_s, false},
        {uR"({"storage_path":"demo/quota-meeting.m4a","async":"true"})"_s, false},
        {uR"({"storage_path":"demo/quota-meeting.m4a","async":false})"_s, false},
        {uR"({"storage_path":"demo/other.m4a","async":true})"_s, false},
        {uR"({"path":"demo/quota-meeting.m4a","async":true})"_s, false},
        {u"not json"_s, false},
        {uR"(["demo/quota-meeting.m4a",true])"_s, false},
    };
    for (const auto &[body, asks] : rows)
        EXPECT_EQ(FailedNoteDemo::asksBackgroundTranscription(body, path), asks) << body.toStdString();
}

} // namespace
} // namespace quorvel::test
