#include "capture/StrandedRecording.h"

#include "support/JsonDecodingError.h"
#include "TempFolderTest.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

RecordingFinalizeReport report(double timer = 90.5, std::optional<double> captured = 12.25)
{
    return RecordingFinalizeReport{RecordingFinalizeReport::Outcome::partial, timer, captured, u"unfinalized"_s, 3, 4096,
                                   1, 2.5, u"route change"_s, u"USB mic"_s, u"background"_s};
}

TEST(RecordingFinalizeReport, TimerBuckets)
{
    const QList<QPair<double, QString>> cases = {
        {0, u"<3s"_s}, {2.99, u"<3s"_s}, {3, u"<30s"_s}, {29.9, u"<30s"_s}, {30, u"<5m"_s}, {299.9, u"<5m"_s},
        {300, u"<30m"_s}, {1799.9, u"<30m"_s}, {1800, u">=30m"_s}, {std::nan(""), u">=30m"_s},
    };
    for (const auto &[seconds, bucket] : cases)
        EXPECT_EQ(RecordingFinalizeReport::timerBucket(seconds), bucket) << seconds;
}

TEST(RecordingFinalizeReport, TagsAndContextDictionary)
{
    RecordingFinalizeReport r = report();
    const QMap<QString, QString> tags = r.tags();
    EXPECT_EQ(tags, (QMap<QString, QString>{{u"recording.outcome"_s, u"partial"_s},
                                            {u"recording.verdict"_s, u"unfinalized"_s},
                                            {u"recording.stall_reason"_s, u"route change"_s},
                                            {u"recording.timer_bucket"_s, u"<5m"_s},
                                            {u"recording.stalled"_s, u"true"_s}}));
    for (const qint64 events : {0, -1}) {
        r.stallEvents = events;
        EXPECT_EQ(r.tags().value(u"recording.stalled"_s), u"false"_s) << events;
    }

    const Json context = report().contextDictionary();
    EXPECT_EQ(context.dump(), R"({"outcome":"partial","timer_seconds":91.0,"captured_seconds":12.3,"verdict":"unfinalized",)"
                              R"("segment_count":3,"file_bytes":4096,"stall_events":1,"stall_seconds":3.0,)"
                              R"("stall_reason":"route change","input_route":"USB mic","app_state":"background"})");
    const Json unmeasured = report(-2.5, std::nullopt).contextDictionary();
    EXPECT_EQ(unmeasured.size(), 11u);
    EXPECT_TRUE(unmeasured.at("captured_seconds").is_null());
    EXPECT_EQ(unmeasured.at("timer_seconds").get<double>(), -3.0);
}

TEST(RecordingFinalizeReport, JsonRoundTripAndRequiredKeys)
{
    const RecordingFinalizeReport unmeasured = report(10, std::nullopt);
    const Json json = unmeasured.toJson();
    EXPECT_FALSE(json.contains("capturedSeconds"));
    EXPECT_EQ(RecordingFinalizeReport::fromJson(json), unmeasured);
    EXPECT_EQ(RecordingFinalizeReport::fromJson(report().toJson()), report());

    Json withoutVerdict = json;
    withoutVerdict.erase("verdict");
    EXPECT_THROW(RecordingFinalizeReport::fromJson(withoutVerdict), JsonDecodingError);
    Json unknownOutcome = json;
    unknownOutcome["outcome"] = "crashed";
    EXPECT_THROW(RecordingFinalizeReport::fromJson(unknownOutcome), JsonDecodingError);
    EXPECT_FALSE(parseRecordingOutcome(u"crashed"));
    EXPECT_EQ(parseRecordingOutcome(u"notMP4"), RecordingFinalizeReport::Outcome::notMP4);
}

StrandedRecording stranded(QStringList names = {u"recording_1.m4a"_s})
{
    return StrandedRecording{QUuid::fromString(u"11111111-0000-4000-8000-000000000001"_s),
                             std::move(names),
                             QDateTime(QDate(2026, 12, 1), QTime(9, 0, 0, 500), Qt::UTC),
                             std::nullopt,
                             std::nullopt,
                             1024,
                             StrandedRecording::Kind::damaged,
                             true,
                             StrandedRecordingAdoption::damagedReason,
                             std::nullopt};
}

TEST(StrandedRecording, JsonLeavesOutAbsentValues)
{
    const StrandedRecording bare = stranded();
    const Json json = bare.toJson();
    EXPECT_EQ(json.size(), 7u);
    EXPECT_EQ(json.at("kind"), "damaged");
    EXPECT_EQ(StrandedRecording::fromJson(json), bare);

    StrandedRecording full = bare;
    full.timerSeconds = 42;
    full.capturedSeconds = 40.5;
    full.report = report();
    EXPECT_EQ(StrandedRecording::fromJson(full.toJson()), full);

    EXPECT_FALSE(bare.displaySeconds());
    StrandedRecording timed = bare;
    timed.timerSeconds = 42;
    EXPECT_EQ(timed.displaySeconds(), 42);
    timed.capturedSeconds = 40;
    EXPECT_EQ(timed.displaySeconds(), 40);
}

class StrandedRecordingFiles : public test::TempFolderTest
{
};

TEST_F(StrandedRecordingFiles, LocalURLsKeepsExistingBareNamesInOrder)
{
    for (const char *name : {"a.m4a", "c.m4a"}) {
        QFile file(pathTo(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString folder = this->folder();
    EXPECT_EQ(stranded({u"a.m4a"_s, u"b.m4a"_s, u"c.m4a"_s}).localURLs(folder),
              (QStringList{pathTo(u"a.m4a"_s), pathTo(u"c.m4a"_s)}));
    EXPECT_TRUE(stranded({u"gone.m4a"_s}).localURLs(folder).isEmpty());
    EXPECT_TRUE(stranded({u"a.m4a"_s}).localURLs(pathTo(u"missing-folder"_s)).isEmpty());
    // A stored name never reaches outside the folder.
    EXPECT_TRUE(stranded({u"../c.m4a"_s, u".."_s, u"sub/a.m4a"_s}).localURLs(folder).isEmpty());
}

const QDateTime T(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);

LegacyRecordingFile file(const char *name, double startSeconds, qint64 bytes, std::optional<double> seconds,
                         bool playable = true)
{
    return LegacyRecordingFile{QString::fromLatin1(name), T.addMSecs(qint64(startSeconds * 1000)), bytes, seconds,
                               playable};
}

TEST(StrandedRecordingAdoption, StartDateFromFileName)
{
    const QDateTime expected = QDateTime::fromString(u"2023-11-14T22:13:20Z"_s, Qt::ISODate);
    EXPECT_EQ(StrandedRecordingAdoption::startDate(u"recording_1700000000000.m4a"_s), expected);
    EXPECT_EQ(StrandedRecordingAdoption::startDate(u"recording_1700000000000"_s), expected);
    for (const QString &name : {u"recording_.m4a"_s, u"recording_12a4.m4a"_s, u"Recording_1700000000000.m4a"_s,
                                u"meeting_1700000000000.m4a"_s, u"recording_-5.m4a"_s})
        EXPECT_FALSE(StrandedRecordingAdoption::startDate(name)) << name.toStdString();
}

QList<QStringList> groupNames(const QList<QList<LegacyRecordingFile>> &groups)
{
    QList<QStringList> names;
    for (const auto &group : groups) {
        QStringList one;
        for (const LegacyRecordingFile &f : group)
            one.append(f.name);
        names.append(one);
    }
    return names;
}

TEST(StrandedRecordingAdoption, GroupsFilesIntoTakes)
{
    using Groups = QList<QStringList>;
    EXPECT_EQ(groupNames(StrandedRecordingAdoption::groupTakes({file("a", 0, 1, 30), file("b", 35, 1, 5)}, 10)),
              (Groups{{u"a"_s, u"b"_s}}));
    EXPECT_EQ(groupNames(StrandedRecordingAdoption::groupTakes({file("a", 0, 1, std::nullopt), file("b", 25, 1, 5)}, 10)),
              (Groups{{u"a"_s}, {u"b"_s}}));
    EXPECT_EQ(groupNames(StrandedRecordingAdoption::groupTakes({file("c", 100, 1, 5), file("b", 5, 1, 5), file("a", 0, 1, 5)}, 10)),
              (Groups{{u"a"_s, u"b"_s}, {u"c"_s}}));
    EXPECT_TRUE(StrandedRecordingAdoption::groupTakes({}, 10).isEmpty());
}

TEST(StrandedRecordingAdoption, MatchesAnUploadedTakeByLengthAndCreationTime)
{
    const QList<LegacyRecordingFile> group = {file("a", 0, 1, 60), file("b", 60, 1, 60)};
    const auto matches = [&](const QList<LegacyRecordingFile> &files, std::optional<double> duration, qint64 createdAfterStart) {
        const UploadedTakeSummary take{T.addSecs(createdAfterStart), duration};
        return StrandedRecordingAdoption::isAccountedFor(files, {take}, 5, 0.05, 30, 120);
    };
    EXPECT_TRUE(matches(group, 118, 125));
    EXPECT_TRUE(matches(group, 126, 240));
    EXPECT_TRUE(matches(group, 120, 90));
    EXPECT_FALSE(matches(group, 118, 241));
    EXPECT_FALSE(matches(group, 118, 89));
    EXPECT_FALSE(matches(group, 113.9, 125));
    EXPECT_FALSE(matches(group, std::nullopt, 125));
    EXPECT_FALSE(matches({file("a", 0, 1, std::nullopt), file("b", 60, 1, std::nullopt)}, 0, 0));
    EXPECT_FALSE(matches({}, 118, 125));
    // The first fitting take of several is enough.
    EXPECT_TRUE(StrandedRecordingAdoption::isAccountedFor(
        group, {UploadedTakeSummary{T, 10}, UploadedTakeSummary{T.addSecs(120), 120}}, 5, 0.05, 30, 120));
}

TEST(StrandedRecordingAdoption, BuildsPlayableOrDamagedRecords)
{
    const std::optional<StrandedRecording> exact = StrandedRecordingAdoption::strandedRecord({file("a", 0, 1000, 3.0)}, true);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->kind, StrandedRecording::Kind::playable);
    EXPECT_EQ(exact->fileNames, QStringList{u"a"_s});
    EXPECT_EQ(exact->capturedSeconds, 3.0);
    EXPECT_FALSE(exact->timerSeconds);
    EXPECT_TRUE(exact->isMeeting);
    EXPECT_EQ(exact->reason, u"This recording was never saved to your notes."_s);
    EXPECT_EQ(exact->capturedAt, T);

    const std::optional<StrandedRecording> damaged = StrandedRecordingAdoption::strandedRecord({file("a", 0, 300000, 2.9)}, false);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->kind, StrandedRecording::Kind::damaged);
    EXPECT_EQ(damaged->fileNames, QStringList{u"a"_s});
    EXPECT_EQ(damaged->reason, u"This recording can't be read as audio on this phone. It may still be repairable."_s);
    EXPECT_FALSE(StrandedRecordingAdoption::strandedRecord({file("a", 0, 262143, 2.9)}, false));

    const std::optional<StrandedRecording> largest = StrandedRecordingAdoption::strandedRecord(
        {file("small", 0, 400000, std::nullopt, false), file("big", 5, 500000, std::nullopt, false)}, false);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->fileNames, QStringList{u"big"_s});
    EXPECT_EQ(largest->fileBytes, 500000);
    EXPECT_FALSE(largest->capturedSeconds);

    const std::optional<StrandedRecording> mixed = StrandedRecordingAdoption::strandedRecord(
        {file("late", 20, 2000, 20), file("early", 0, 1000, 10), file("broken", 40, 900000, std::nullopt, false),
         file("tiny", 60, 50, 1)},
        false);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->fileNames, (QStringList{u"early"_s, u"late"_s}));
    EXPECT_EQ(mixed->capturedSeconds, 30);
    EXPECT_EQ(mixed->fileBytes, 3000);
    // capturedAt is the first file as passed, not the earliest.
    EXPECT_EQ(mixed->capturedAt, T.addSecs(20));

    // Unplayable yet long enough: neither playable nor a damaged candidate.
    EXPECT_FALSE(StrandedRecordingAdoption::strandedRecord({file("a", 0, 900000, 3.0, false)}, false));
    EXPECT_FALSE(StrandedRecordingAdoption::strandedRecord({}, false));
    EXPECT_EQ(file("x", 0, 1, std::nullopt).endedAt(), T);
}

} // namespace
} // namespace quorvel
