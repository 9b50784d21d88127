/*
 * Checks the text that a list of reads is rendered into, the log's behaviour under concurrent
 * writers, and the gate that opens for a flag or a connected account. The preview cases build
 * reads by hand, render them through the static preview function and compare whole lines, so
 * wording, escaping and date forms are all fixed here. They run once per time zone, with dates
 * built in the same zone that the renderer is given, so the expected text is the same in both
 * runs. The threaded test uses a log instance instead and reads it back once its writers have
 * finished.
 */
#include "google/GoogleReadLog.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <thread>

namespace quorvel::test {
namespace {

using namespace Qt::StringLiterals;
using Read = GoogleReadLog::Read;

// Ends in a blank line, so splitting a preview on newlines yields four entries before the first
// read: heading, blank, sentence, blank. The limit test counts on that 4.
const QString previewHead = u"## What Tuvo read from Google\n\nRead-only. Nothing in your mail or calendar was sent, changed or deleted.\n\n"_s;

class GoogleReadLogPreviewTest : public testing::TestWithParam<const char *>
{
protected:
    QString zone = QString::fromLatin1(GetParam());
    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        // The zone matters: midnight on 3 March in Tokyo is still 2 March in UTC, so rendering in
        // the wrong zone would print the day before.
        return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone(zone.toLatin1()));
    }
    QString lineOf(const Read &read) const
    {
        // A missing preview turns into an empty string, and text without the expected head comes
        // back whole, so either one shows up as a failed comparison rather than a crash.
        const QString section = GoogleReadLog::preview({read}, zone).value_or(QString());
        return section.startsWith(previewHead) ? section.mid(previewHead.size()) : section;
    }
};

TEST_P(GoogleReadLogPreviewTest, WritesOneLinePerRead)
{
    using S = GoogleReadLog::Search;
    using M = GoogleReadLog::Message;
    using T = GoogleReadLog::Thread;
    using E = GoogleReadLog::Events;
    const QString a = u"ann@example.com"_s;
    // 60 + 3 + 89 characters. The newline and spaces collapse to one space, and the expected line
    // keeps 60 + 1 + 39 = 100 characters before the ellipsis.
    const QString longSubject = QString(60, u'x') + u"\n  "_s + QString(89, u'y');
    // The end of a calendar range is exclusive: 3 to 10 March prints as 3 to 9 March, and 3 to 4
    // March as a single day. Equal start and end still print that day. The first date carries its
    // year only when the two years differ. Square brackets become round and double quotes become
    // single, and blank subjects or calendar names count as absent.
    const struct
    {
        Read read;
        QString line;
    } cases[] = {
        {S{a, u"from:[bob] \"x\""_s, 0}, u"- Gmail search in ann@example.com for \"from:(bob) 'x'\": no emails found"_s},
        {S{a, u"  "_s, 1}, u"- Gmail search in ann@example.com for \"\": 1 email found"_s},
        {S{u"<b*o`b>"_s, u"q"_s, 12}, u"- Gmail search in bob for \"q\": 12 emails found"_s},
        {M{a, u"Hi"_s, u"\"Bob Stone\" <bob@x.org>"_s, at(2025, 3, 3, 12)},
         u"- Email read in ann@example.com: \"Hi\" from Bob Stone, 3 Mar 2025"_s},
        {M{a, u"Hi"_s, u"<bob@x.org>"_s, std::nullopt}, u"- Email read in ann@example.com: \"Hi\" from bob@x.org"_s},
        {M{a, std::nullopt, u"Bob"_s, std::nullopt}, u"- Email read in ann@example.com: no subject, from Bob"_s},
        {M{a, u" "_s, std::nullopt, std::nullopt}, u"- Email read in ann@example.com: no subject"_s},
        {M{a, longSubject, std::nullopt, std::nullopt},
         u"- Email read in ann@example.com: \""_s + QString(60, u'x') + u' ' + QString(39, u'y') + QChar(0x2026) + u'"'},
        {T{a, u"Plans"_s, 1}, u"- Email thread read in ann@example.com: \"Plans\", 1 email"_s},
        {T{a, std::nullopt, 0}, u"- Email thread read in ann@example.com: no subject, no emails"_s},
        {E{a, {}, std::nullopt, at(2024, 12, 28), at(2025, 1, 4), 2},
         u"- Calendar in ann@example.com, 28 Dec 2024 to 3 Jan 2025: 2 events"_s},
        {E{a, {u"Work"_s, u" "_s, u"[Home]"_s}, u" lunch "_s, at(2025, 3, 3), at(2025, 3, 10), 1},
         u"- Calendar in ann@example.com, 3 Mar to 9 Mar 2025, matching \"lunch\": 1 event on Work, (Home)"_s},
        {E{a, {u"Work"_s}, std::nullopt, at(2025, 3, 3), at(2025, 3, 4), 0},
         u"- Calendar in ann@example.com, 3 Mar 2025: no events on Work"_s},
        {E{a, {}, std::nullopt, at(2025, 3, 3, 10), at(2025, 3, 3, 10), 0},
         u"- Calendar in ann@example.com, 3 Mar 2025: no events"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lineOf(c.read), c.line);
}

TEST_P(GoogleReadLogPreviewTest, DropsRepeatsAndCountsWhatIsBeyondTheLimit)
{
    EXPECT_FALSE(GoogleReadLog::preview({}, zone));
    const Read once = GoogleReadLog::Thread{u"a"_s, u"s"_s, 2};
    EXPECT_EQ(GoogleReadLog::preview({once, once}, zone),
              previewHead + u"- Email thread read in a: \"s\", 2 emails"_s);

    for (const auto &[count, last] : {std::pair{26, "- and 1 more read"}, std::pair{30, "- and 5 more reads"}}) {
        QList<Read> reads;
        // The index goes into the query to make each read distinct; equal reads would collapse
        // into one line and never reach the limit.
        for (int i = 0; i < count; ++i)
            reads.append(GoogleReadLog::Search{u"a"_s, QString::number(i), i});
        const QStringList lines = GoogleReadLog::preview(reads, zone)->split(u'\n');
        // Four head lines, 25 reads and one closing line. With 26 reads the closing line counts 26
        // - 25 = 1, with 30 it counts 5.
        ASSERT_EQ(lines.size(), 4 + 25 + 1);
        EXPECT_EQ(lines.at(4 + 24), u"- Gmail search in a for \"24\": 24 emails found"_s);
        EXPECT_EQ(lines.last(), QString::fromLatin1(last));
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, GoogleReadLogPreviewTest, testing::Values("UTC", "Asia/Tokyo"));

TEST(GoogleReadLogTest, RecordsFromSeveralThreadsAtOnce)
{
    GoogleReadLog log;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // The log is shared by reference, but t is copied because the loop changes it while the
        // threads run.
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i)
                log.record(GoogleReadLog::Search{QString::number(t), QString(), i});
        });
    }
    // Joining first guarantees that all 2000 records are in before the log is read, and destroying
    // a thread that is still joinable would end the process.
    for (std::thread &writer : writers)
        writer.join();
    const QList<Read> reads = log.reads();
    ASSERT_EQ(reads.size(), 2000);
    // Writers may interleave in any way, but one writer's own reads must stay in order. Following
    // account 0 from -1 upwards fails on a lost, repeated or swapped read.
    int lastOfFirst = -1;
    for (const Read &read : reads) {
        const auto &search = std::get<GoogleReadLog::Search>(read);
        if (search.account == u"0") {
            EXPECT_EQ(search.found, lastOfFirst + 1);
            lastOfFirst = search.found;
        }
    }
}

TEST(GoogleConnectGateTest, OpensForTheFlagOrAConnectedAccount)
{
    EXPECT_FALSE(GoogleConnectGate::isOpen(false, false));
    EXPECT_TRUE(GoogleConnectGate::isOpen(true, false));
    EXPECT_TRUE(GoogleConnectGate::isOpen(false, true));
}

} // namespace
} // namespace quorvel::test
