// The upload-queue probe as a user starts it: the app launched offscreen with the switch, no network and no
// backend, runs the sections, writes its report and quits by itself.
#include "AppLaunch.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel::test;
using namespace Qt::StringLiterals;

TEST(UploadQueueProbeRunTest, ReportsEveryCheckPassedAndQuits)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // The run's own temporary folder, where the probe's run folder goes.
    const QString temporary = launch.homeFile(u"tmp"_s);
    QDir().mkpath(temporary);
    ASSERT_TRUE(launch.start({u"--probe-upload-queue"_s})) << launch.problem().toStdString();
    ASSERT_TRUE(launch.waitForQuit()) << launch.output().toStdString();

    const QString report = AppLaunch::contents(launch.snapshot(u"upload-queue.txt"_s));
    const QStringList lines = report.split(u'\n');
    ASSERT_FALSE(report.isEmpty()) << launch.output().toStdString();
    EXPECT_FALSE(report.endsWith(u'\n')) << "no line feed after the last line";
    EXPECT_EQ(lines.last(), u"RESULT PASS"_s) << report.toStdString();

    const QStringList expected{
        u"— A: uploader, insert fails once offline"_s,
        u"PASS  adopt moved the 1 s m4a into the store"_s,
        u"PASS  first attempt → retryLater"_s,
        u"PASS  a fresh store (relaunch) still holds the record"_s,
        u"PASS  progress persisted: audio uploaded, row not inserted, 1 attempt, waiting"_s,
        u"PASS  second attempt from the fresh store → uploaded"_s,
        u"PASS  uploads == 1: no row inserted yet, so the retry sent only the insert, not the audio again (1)"_s,
        u"PASS  inserts 2 (one failed), transcriptions 1, none for a missing row (2, 1)"_s,
        u"PASS  record and audio gone once uploaded"_s,
        u"— B: queue (signed in as A)"_s,
        u"PASS  enqueue moved the audio into the store"_s,
        u"PASS  enqueue stamps the signed-in account"_s,
        u"PASS  the first attempt starts at enqueue"_s,
        u"PASS  …and a capture on its first attempt is not listed: no \"not uploaded yet\" row, no island line (I3)"_s,
        u"PASS  Delete is a no-op while that capture uploads"_s,
        u"PASS  record + audio were on disk before the first network call"_s,
        u"PASS  failed attempt → waiting, attempts 1"_s,
        u"PASS  …listed once that first attempt failed"_s,
        u"PASS  …offline: \"Retrying when online.\" (I2b)"_s,
        u"PASS  …next attempt scheduled about a minute out"_s,
        u"PASS  onUploaded not called for a failed attempt"_s,
        u"PASS  kick() leaves it alone until the backoff ends"_s,
        u"PASS  Retry attempts it now"_s,
        u"PASS  Retry → uploaded, onUploaded once"_s,
        u"PASS  store and items empty after the upload"_s,
        u"PASS  the audio was sent once across both attempts (1)"_s,
        u"PASS  the second capture waits while the first uploads — neither listed, both on a first attempt"_s,
        u"PASS  both uploaded, in order"_s,
        u"PASS  never two uploads at once (max in flight 1)"_s,
        u"RESULT PASS"_s,
    };
    EXPECT_EQ(lines, expected) << report.toStdString();

    // The console shows the same lines behind the tag; the file holds them bare.
    const QString output = launch.output();
    for (const QString &line : expected)
        EXPECT_TRUE(output.contains(u"⬆️ [upload-queue-probe] "_s + line + u'\n')) << line.toStdString();
    EXPECT_FALSE(report.contains(u"[upload-queue-probe]"_s));
    EXPECT_TRUE(QDir(temporary).entryList({u"upload-queue-probe-*"_s}, QDir::AllEntries | QDir::Hidden).isEmpty())
        << "the run folder is removed";
}
