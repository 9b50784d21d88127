/*
 * Checks how leftover audio files are recognised by name and put in order. One function reads a
 * time in milliseconds out of a file name; the other takes the URLs of the meetings and recordings
 * folders and returns typed, dated entries sorted by that time. The helpers build URLs and UTC
 * times from plain values, and the tests create none of the named files on disk.
 */
#include "capture/LeftoverRecording.h"

#include <gtest/gtest.h>

using namespace quorvel;
using Kind = LeftoverRecording::Kind;

namespace {

QUrl meetings(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral("/data/Quorvel/meetings/") + QLatin1String(name));
}

QUrl recordings(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral("/data/Quorvel/recordings/") + QLatin1String(name));
}

QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

TEST(LeftoverRecordingScanTest, RecordedAtReadsMillisecondsFromTheName)
{
    // 1741079727431 ms is 1741079727 s plus 431 ms, which is 09:15:27.431 UTC on 4 March 2025.
    const auto date = LeftoverRecordingScan::recordedAt(QStringLiteral("recording_1741079727431.m4a"));
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, QDateTime(QDate(2025, 3, 4), QTime(9, 15, 27, 431), Qt::UTC));
    // Only the last extension goes; the number may carry a fraction.
    EXPECT_EQ(LeftoverRecordingScan::recordedAt(QStringLiteral("meeting_1741079727431.5.caf")), at(1741079727432));
    // The text after the last underscore is read as a floating-point number, so an exponent works:
    // 1e3 gives 1000 ms.
    EXPECT_EQ(LeftoverRecordingScan::recordedAt(QStringLiteral("meeting_1e3.caf")), at(1000));
    EXPECT_EQ(LeftoverRecordingScan::recordedAt(QStringLiteral("meeting_x.m4a")), std::nullopt);
    EXPECT_EQ(LeftoverRecordingScan::recordedAt(QStringLiteral("meeting_.m4a")), std::nullopt);
    // Without an underscore there is no number part, so the digits do not count.
    EXPECT_EQ(LeftoverRecordingScan::recordedAt(QStringLiteral("recording1741079727431.m4a")), std::nullopt);
    // "inf" can be read as a floating-point value but is no point in time, so it gives no date.
    EXPECT_EQ(LeftoverRecordingScan::recordedAt(QStringLiteral("meeting_inf.m4a")), std::nullopt);
    EXPECT_EQ(LeftoverRecordingScan::recordedAt(QStringLiteral("a_b_2000")), at(2000));
}

TEST(LeftoverRecordingScanTest, ClassifiesByNameAndKeepsTheUnfinishedMeeting)
{
    // The folder decides which prefix counts: recording_5 among the meetings and meeting_7 among
    // the recordings are both dropped. Extensions are case-sensitive, so .CAF and .M4A drop out
    // too. Where a meeting exists as both .m4a and .caf, one entry remains, the .caf as
    // unfinished.
    const auto found = LeftoverRecordingScan::classify(
        {meetings("meeting_1741079727431.m4a"), meetings("meeting_1741079727431.caf"), meetings("meeting_1000.m4a"),
         meetings("recording_5.m4a"), meetings("meeting_1.wav"), meetings(".DS_Store"), meetings("meeting_2.CAF"),
         meetings("meeting_3.M4A"), meetings("meeting_x.m4a")},
        {recordings("meeting_7.caf"), recordings("recording_1741079727431.m4a"), recordings("recording_9.M4A"),
         recordings("recording_1000.m4a")});

    // Oldest come first, undated last. At equal times the meeting precedes the voice note, as with
    // the two entries at 1000.
    const QList<LeftoverRecording> expected{
        {meetings("meeting_1000.m4a"), Kind::meeting, at(1000)},
        {recordings("recording_1000.m4a"), Kind::voiceNote, at(1000)},
        {meetings("meeting_1741079727431.caf"), Kind::unfinishedMeeting, at(1741079727431)},
        {recordings("recording_1741079727431.m4a"), Kind::voiceNote, at(1741079727431)},
        {meetings("meeting_x.m4a"), Kind::meeting, std::nullopt},
    };
    EXPECT_EQ(found, expected);
}

TEST(LeftoverRecordingScanTest, EqualTimesKeepInputOrder)
{
    // The names run against the alphabet, b before a and y before x, so a tie-break by name would
    // show, among dated and undated files alike.
    const auto found = LeftoverRecordingScan::classify({}, {recordings("recording_b_5.m4a"), recordings("recording_a_5.m4a"),
                                                            recordings("recording_y.m4a"), recordings("recording_x.m4a")});
    ASSERT_EQ(found.size(), 4);
    EXPECT_EQ(found[0].url, recordings("recording_b_5.m4a"));
    EXPECT_EQ(found[1].url, recordings("recording_a_5.m4a"));
    EXPECT_EQ(found[2].url, recordings("recording_y.m4a"));
    EXPECT_EQ(found[3].url, recordings("recording_x.m4a"));
    EXPECT_TRUE(LeftoverRecordingScan::classify({}, {}).isEmpty());
}
