/*
 * Runs the polish probe with a scripted edit function and a hand-driven clock, so its report can
 * be compared to the hundredth of a second without real waiting. The samples are edited one after
 * another, and a failed one gets its own line without stopping the report.
 */
#include "ManualClock.h"
#include "TaskRunner.h"

#include "PolishProbe.h"

#include "ai/OpenAIError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The first sample's edit answers after 1.25 s of the clock, the second fails: one paragraph each, in order.
TEST(PolishProbeTest, TheReportHasAParagraphASampleTimedOnTheClock)
{
    ManualClock clock;
    QStringList sent;
    PolishCoordinator::CopyEdit copyEdit = [&](QString text) -> QCoro::Task<QString> {
        sent << text;
        // The current text is already in the list, so the first call goes on and the second
        // throws.
        if (sent.size() > 1)
            throw OpenAIError::networkError();
        co_await clock.sleep(1250ms);
        co_return u"Hi, following up on yesterday's call."_s;
    };
    QTemporaryDir folder;
    const QString file = folder.filePath(u"snapshots/polish.txt"_s);
    QCoro::Task<> writing = PolishProbe::writeReport(copyEdit, &clock, file);
    // Releases the first edit's sleep; the probe reads the same clock, hence exactly 1.25 seconds
    // in the report.
    clock.advance(1250ms);
    QCoreApplication::processEvents();
    ASSERT_TRUE(writing.isReady());

    QFile report(file);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(report.readAll()).split(u'\n');
    // A heading, the edited text and a blank line for the first sample, then the failure line; the
    // fifth element is the empty rest after the last newline.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(u"OK en-email seconds=1.25 in="_s)) << lines[0].toStdString();
    // The length of the edited text in characters.
    EXPECT_TRUE(lines[0].endsWith(u" out=37"_s)) << lines[0].toStdString();
    EXPECT_EQ(lines[1], u"Hi, following up on yesterday's call."_s);
    EXPECT_EQ(lines[2], QString());
    EXPECT_TRUE(lines[3].startsWith(u"FAIL bg-note "_s)) << lines[3].toStdString();
    EXPECT_EQ(lines[4], QString());
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], sent[0].trimmed());
}

TEST(PolishProbeTest, WithoutACopyEditEverySampleFails)
{
    // No edit function and no clock: the report must fail each sample and not call either.
    const QString text = runTask(PolishProbe::report({}, nullptr));
    EXPECT_TRUE(text.startsWith(u"FAIL en-email "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\nFAIL bg-note "_s)) << text.toStdString();
}

} // namespace
} // namespace quorvel::test
