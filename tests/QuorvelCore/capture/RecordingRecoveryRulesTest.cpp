/*
 * These tests pin down which audio files left on disk are picked up for recovery and how they are
 * judged. The first part feeds made-up facts, names and ages to the rules, with values on both
 * sides of each limit. The last test writes real tone files, some of them never properly finished,
 * and checks that measuring them leads to the same verdicts. Ages are taken against a fixed time
 * passed in as an argument, so the limits can be tested to the millisecond.
 */
#include "AudioSignals.h"
#include "TempFolderTest.h"

#include "capture/AudioContainerCheck.h"
#include "capture/AudioFacts.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
namespace rules = quorvel::RecordingRecoveryRules;

namespace {

// A fixed moment in UTC, so the ages below do not depend on when or where the tests run.
const QDateTime now(QDate(2026, 12, 16), QTime(22, 0), Qt::UTC);

// The facts are given in order as file size, decodable seconds, audio bytes and packet count; an
// empty optional means the value could not be found out. The name becomes the suffix of the test's
// name.
struct FactsCase
{
    const char *name;
    AudioFacts facts;
    bool underASecond;
};

class AudioFactsUnderASecondTest : public ::testing::TestWithParam<FactsCase>
{
};

} // namespace

TEST_P(AudioFactsUnderASecondTest, Rule)
{
    EXPECT_EQ(GetParam().facts.isUnderASecond(), GetParam().underASecond);
}

// An empty file counts as under a second even if a length of 5 s is claimed. Unknown or
// not-a-number lengths do not count, so a file that cannot be read is not taken for a short one. A
// length of zero counts when there are no audio bytes, but not when 16000 bytes are present
// without packets. Exactly 1.0 s is long enough.
INSTANTIATE_TEST_SUITE_P(
    Facts, AudioFactsUnderASecondTest,
    ::testing::Values(FactsCase{"empty_file", {0, std::nullopt, std::nullopt, std::nullopt}, true},
                      FactsCase{"empty_even_if_decodable", {0, 5.0, 100, 10}, true},
                      FactsCase{"undecodable", {5000, std::nullopt, std::nullopt, std::nullopt}, false},
                      FactsCase{"short", {5000, 0.3, 4800, 13}, true},
                      FactsCase{"one_second", {20000, 1.0, 16000, 44}, false},
                      FactsCase{"not_a_number", {20000, std::nan(""), 16000, 44}, false},
                      FactsCase{"bytes_without_packets", {20000, 0.0, 16000, 0}, false},
                      FactsCase{"no_packets_no_bytes", {700, 0.0, 0, 0}, true},
                      FactsCase{"size_unknown_and_short", {std::nullopt, 0.5, std::nullopt, std::nullopt}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecordingRecoveryRulesTest, SettledAndLeftoverCandidates)
{
    EXPECT_FALSE(rules::isSettled(std::nullopt, now));
    EXPECT_FALSE(rules::isSettled(now.addSecs(-30), now));
    // One millisecond short of the 120 seconds after which a file counts as settled. An unknown
    // modification time is never settled.
    EXPECT_FALSE(rules::isSettled(now.addMSecs(-119999), now));
    EXPECT_TRUE(rules::isSettled(now.addSecs(-120), now));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording_1.m4a"));
    // The temporary QFile closes at the end of the statement and leaves an empty file, which gives
    // the link below a real target.
    QFile(path).open(QIODevice::WriteOnly);
    const QString link = folder.filePath(QStringLiteral("link.m4a"));
    QFile::link(path, link);
    // The path is spelled with a needless "/./", so it matches the plain spelling only because
    // normalising removes the difference.
    const QSet<QString> excluded{rules::normalisedPath(folder.path() + QStringLiteral("/./recording_1.m4a"))};
    const QSet<QString> none;

    // A file the running capture writes is never taken, however old; through a link as well.
    EXPECT_FALSE(rules::isLeftoverCandidate(path, excluded, true, now.addDays(-30), now));
    EXPECT_FALSE(rules::isLeftoverCandidate(link, excluded, false, now.addDays(-30), now));
    // With the third argument true, age plays no part: three seconds or an unknown time will do.
    // With false, the file must also be settled, so 30 seconds is refused and 300 accepted.
    EXPECT_TRUE(rules::isLeftoverCandidate(path, none, true, now.addSecs(-3), now));
    EXPECT_TRUE(rules::isLeftoverCandidate(path, none, true, std::nullopt, now));
    EXPECT_FALSE(rules::isLeftoverCandidate(path, none, false, now.addSecs(-30), now));
    EXPECT_FALSE(rules::isLeftoverCandidate(path, none, false, std::nullopt, now));
    EXPECT_TRUE(rules::isLeftoverCandidate(path, none, false, now.addSecs(-300), now));
}

TEST(RecordingRecoveryRulesTest, RecordlessCandidates)
{
    const QString id = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    const QDateTime old = now.addSecs(-600);
    const QSet<QString> named{QStringLiteral("0B7E8E8C-0000-4000-8000-000000000001.m4a")};
    EXPECT_TRUE(rules::isRecordlessCandidate(id + QStringLiteral(".m4a"), named, false, false, old, now));
    // Neither the case of the id nor that of the extension matters. A .wav extension, a name that
    // is no id and an id in braces are refused below.
    EXPECT_TRUE(rules::isRecordlessCandidate(id.toLower() + QStringLiteral(".CAF"), named, false, false, old, now));
    EXPECT_FALSE(rules::isRecordlessCandidate(id + QStringLiteral(".wav"), named, false, false, old, now));
    EXPECT_FALSE(rules::isRecordlessCandidate(QStringLiteral("recording_1.m4a"), named, false, false, old, now));
    EXPECT_FALSE(rules::isRecordlessCandidate(QStringLiteral("{") + id + QStringLiteral("}.m4a"), named, false, false, old, now));
    // The form of this name is right, but it is among the names already taken.
    EXPECT_FALSE(rules::isRecordlessCandidate(*named.begin(), named, false, false, old, now));
    // The third argument refuses a file that would otherwise pass. The fourth, two lines on, lifts
    // the age limit and lets a ten-second-old file through.
    EXPECT_FALSE(rules::isRecordlessCandidate(id + QStringLiteral(".m4a"), named, true, false, old, now));
    EXPECT_FALSE(rules::isRecordlessCandidate(id + QStringLiteral(".m4a"), named, false, false, now.addSecs(-10), now));
    EXPECT_TRUE(rules::isRecordlessCandidate(id + QStringLiteral(".m4a"), named, false, true, now.addSecs(-10), now));
}

TEST(RecordingRecoveryRulesTest, BitRateKindAndAgeLimit)
{
    // Audio bytes times 8 divided by seconds: 160000 * 8 / 10 = 128000 bit/s. The limit of 96
    // kbit/s is itself included.
    EXPECT_TRUE(rules::isVoiceNoteBitRate({1, 10.0, 160000, 1}));   // 128 kbit/s
    EXPECT_TRUE(rules::isVoiceNoteBitRate({1, 10.0, 120000, 1}));   // exactly 96 kbit/s
    EXPECT_FALSE(rules::isVoiceNoteBitRate({1, 10.0, 80000, 1}));   // 64 kbit/s
    // Without a positive length or a byte count there is no rate to compute, and the answer is no.
    EXPECT_FALSE(rules::isVoiceNoteBitRate({1, 0.0, 80000, 1}));
    EXPECT_FALSE(rules::isVoiceNoteBitRate({1, std::nullopt, 80000, 1}));
    EXPECT_FALSE(rules::isVoiceNoteBitRate({1, 10.0, std::nullopt, 1}));

    EXPECT_FALSE(rules::isLeftAlone(true, now.addDays(-21), now)) << "a playable file is always recovered";
    EXPECT_TRUE(rules::isLeftAlone(false, now.addDays(-21), now));
    // A file exactly at the age limit is still taken; the next line is one millisecond older and
    // is left alone.
    EXPECT_FALSE(rules::isLeftAlone(false, now.addSecs(-rules::unplayableAgeLimitSeconds), now));
    EXPECT_TRUE(rules::isLeftAlone(false, now.addMSecs(-rules::unplayableAgeLimitSeconds * 1000 - 1), now));
}

using RecoveryOnRealFilesTest = test::TempFolderTest;

TEST_F(RecoveryOnRealFilesTest, FinishedKilledEmptyAndTooShortRecordings)
{
    const QString finished = test::writeToneFile(pathTo(QStringLiteral("recording_1.m4a")), 2.0);
    const AudioFacts finishedFacts = AudioFacts::measure(finished);
    EXPECT_FALSE(finishedFacts.isUnderASecond());
    EXPECT_EQ(AudioContainerCheck::inspectFile(finished), AudioContainerCheck::Verdict::ok);
    EXPECT_TRUE(rules::isVoiceNoteBitRate(finishedFacts)) << "the recorder writes voice notes at 128 kbit/s";

    // A recorder that never reached stop (the process died): its file still holds its audio.
    const QString killed = test::writeToneFile(pathTo(QStringLiteral("recording_2.m4a")), 3.0, false);
    const AudioFacts killedFacts = AudioFacts::measure(killed);
    EXPECT_FALSE(killedFacts.isUnderASecond());
    // The end of an unfinished recording may be missing, so half of the three seconds written is
    // enough.
    EXPECT_GE(killedFacts.decodableSeconds.value_or(0), 1.5);
    EXPECT_EQ(AudioContainerCheck::inspectFile(killed), AudioContainerCheck::Verdict::ok);

    const QString empty = pathTo(QStringLiteral("recording_3.m4a"));
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_TRUE(AudioFacts::measure(empty).isUnderASecond());

    const QString tooShort = test::writeToneFile(pathTo(QStringLiteral("recording_4.m4a")), 0.3);
    EXPECT_TRUE(AudioFacts::measure(tooShort).isUnderASecond());

    // A recording killed before its first second reached the disk holds no audio.
    const QString killedEarly = test::writeToneFile(pathTo(QStringLiteral("recording_5.m4a")), 0.2, false);
    EXPECT_TRUE(AudioFacts::measure(killedEarly).isUnderASecond());

    const AudioFacts missing = AudioFacts::measure(pathTo(QStringLiteral("missing.m4a")));
    // A missing file gives default facts, which do not count as under a second, so it is not
    // confused with an empty file.
    EXPECT_EQ(missing, AudioFacts{});
    EXPECT_FALSE(missing.isUnderASecond());
}
