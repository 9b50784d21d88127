/*
 * Runs the retained-dictation probe on a real coordinator and compares the report it returns, one
 * line per check and a closing result. The three tests cover a run where all checks hold, a run
 * with one failing check, and a run the probe declines because a recording is already waiting.
 * Each uses a temporary folder, with the probe's own subfolder not yet created.
 */
#include "RetainedDictationProbe.h"

#include "dictation/DictationCoordinator.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

TEST(RetainedDictationProbeTest, TheTenChecksHoldOnTheCoordinatorAndTheResultLineCloses)
{
    QTemporaryDir scratch;
    DictationCoordinator coordinator;
    const QStringList lines = RetainedDictationProbe::run(coordinator, scratch.filePath(u"probe"_s));
    const QStringList expected = {
        u"PASS  dead session: Retry is not offered"_s,
        u"PASS  dead session: the recording survives the sign-out"_s,
        u"PASS  owner signs back in: the recording is still there"_s,
        u"PASS  owner signs back in: Retry is offered"_s,
        u"PASS  owner signs back in: the HUD says the dictation is saved"_s,
        u"PASS  another account signs in: the recording is deleted"_s,
        u"PASS  another account signs in: nothing to retry"_s,
        u"PASS  network failure: Retry is offered"_s,
        u"PASS  network failure: signing out deletes the recording"_s,
        u"PASS  network failure: nothing to retry after the sign-out"_s,
        u"RESULT: PASS"_s,
    };
    EXPECT_EQ(lines, expected);
    // The probe must leave the coordinator as it found it, with nothing to retry.
    EXPECT_FALSE(coordinator.retainedFailure());
}

TEST(RetainedDictationProbeTest, ABusyHudFailsOnlyThePhaseCheckAndTheResultCountsIt)
{
    QTemporaryDir scratch;
    DictationCoordinator coordinator;
    // A coordinator already transcribing upsets only the check on what the HUD says; the other
    // nine must still pass.
    coordinator.setPhase(DictationCoordinator::Phase::transcribing);
    const QStringList lines = RetainedDictationProbe::run(coordinator, scratch.filePath(u"probe"_s));
    // Ten checks and the result line. The assertion stops the test here if the count is off,
    // before a line is read by index.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[4], u"FAIL  owner signs back in: the HUD says the dictation is saved"_s);
    EXPECT_EQ(lines.filter(u"FAIL  "_s).size(), 1);
    EXPECT_EQ(lines.last(), u"RESULT: FAIL (1)"_s);
}

TEST(RetainedDictationProbeTest, ARealFailedDictationWaitingForRetryIsLeftAlone)
{
    QTemporaryDir scratch;
    const QString kept = scratch.filePath(u"last-failed.m4a"_s);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("real words");
    // Closing writes the buffered bytes to disk before the probe runs.
    file.close();
    DictationCoordinator coordinator;
    const QUuid owner = QUuid::createUuid();
    // With a failure already installed, the run must end in a single line, before it replaces the
    // recording or creates its folder.
    coordinator.installRetainedFailure(DictationCoordinator::RetainedFailure{.audioFile = kept, .durationMs = 4000, .owner = owner});
    const QStringList lines = RetainedDictationProbe::run(coordinator, scratch.filePath(u"probe"_s));
    EXPECT_EQ(lines, QStringList{u"FAILED \u2014 a failed dictation is waiting for retry"_s});
    // Fatal on purpose, since the next lines dereference the result.
    ASSERT_TRUE(coordinator.retainedFailure());
    EXPECT_EQ(coordinator.retainedFailure()->audioFile, kept);
    EXPECT_EQ(coordinator.retainedFailure()->owner, owner);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QDir(scratch.filePath(u"probe"_s)).exists());
}

} // namespace
} // namespace quorvel
