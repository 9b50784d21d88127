/*
 * Runs a scripted series of account changes against the live coordinator and reports whether a
 * retained dictation is kept, offered again or deleted as expected. The launch function checks the
 * switch, waits on a timer, and calls run() with a fresh scratch folder. Each scenario in run()
 * installs its own made-up failure, calls accountChanged(), and then records checks on the
 * recording file and the coordinator's state. The scenarios share one recording path and one
 * coordinator, so their order matters.
 */
#include "RetainedDictationProbe.h"

#include "ProbeFrame.h"
#include "dictation/DictationCoordinator.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <chrono>

namespace quorvel {

namespace {

const QString probeTag = QStringLiteral("🎛️ [retained-dictation-probe] ");

// A failure that waits for sign-in is retained but does not count as offered, so "no retry" in the
// checks can mean either nothing retained or a sign-in still awaited.
bool offersRetry(const DictationCoordinator &coordinator)
{
    return coordinator.retainedFailure() && !coordinator.retainedFailure()->awaitsSignIn;
}

} // namespace

QStringList RetainedDictationProbe::run(DictationCoordinator &coordinator, const QString &scratchFolder)
{
    if (coordinator.retainedFailure())
        return {failedLine(QStringLiteral("a failed dictation is waiting for retry"))};
    QDir().mkpath(scratchFolder);
    const QString recording = QDir(scratchFolder).filePath(QStringLiteral("last-failed.m4a"));
    const QUuid owner = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    QStringList lines;
    int failures = 0;
    // Both the line list and the failure count are updated here, and the result line depends on
    // that count, so a check appended to `lines` directly would not affect the result.
    const auto recordCheck = [&](const QString &text, bool held) {
        lines << (held ? QStringLiteral("PASS  ") : QStringLiteral("FAIL  ")) + text;
        failures += held ? 0 : 1;
    };
    // Writes the file anew each time because an earlier scenario may have had it deleted. One byte
    // is enough, as the checks look only at whether the file exists. The owner stays the same in
    // every scenario, while the dictation key is new for each.
    const auto install = [&](bool awaitsSignIn) {
        QFile file(recording);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(1, '\0'));
        file.close();
        coordinator.installRetainedFailure(DictationCoordinator::RetainedFailure{
            .audioFile = recording, .durationMs = 1000, .target = std::nullopt, .dictationKey = QUuid::createUuid(),
            .owner = owner, .awaitsSignIn = awaitsSignIn});
    };
    const auto exists = [&] { return QFile::exists(recording); };
    const auto savedForRetry = [&] {
        return coordinator.phase() == DictationCoordinator::Phase::error
               && coordinator.failure() == DictationCoordinator::Failure::savedForRetry;
    };

    // Scenario one: the failure awaits sign-in, so the recording must outlast the sign-out, and
    // the return of the same owner must turn it into an offered retry.
    install(true);
    recordCheck(QStringLiteral("dead session: Retry is not offered"), !offersRetry(coordinator));
    coordinator.accountChanged(std::nullopt);
    recordCheck(QStringLiteral("dead session: the recording survives the sign-out"), exists() && !offersRetry(coordinator));
    coordinator.accountChanged(owner);
    recordCheck(QStringLiteral("owner signs back in: the recording is still there"), exists());
    recordCheck(QStringLiteral("owner signs back in: Retry is offered"), offersRetry(coordinator));
    recordCheck(QStringLiteral("owner signs back in: the HUD says the dictation is saved"), savedForRetry());

    // Scenario two starts from the same state, but a different account signs in after the
    // sign-out. The recording belongs to `owner`, so it must be gone.
    install(true);
    coordinator.accountChanged(std::nullopt);
    coordinator.accountChanged(other);
    recordCheck(QStringLiteral("another account signs in: the recording is deleted"), !exists());
    recordCheck(QStringLiteral("another account signs in: nothing to retry"), !offersRetry(coordinator));

    // Scenario three does not await sign-in: retry is offered at once, and the sign-out alone must
    // delete the recording. When its checks hold, the coordinator is left with no made-up failure.
    install(false);
    recordCheck(QStringLiteral("network failure: Retry is offered"), offersRetry(coordinator));
    coordinator.accountChanged(std::nullopt);
    recordCheck(QStringLiteral("network failure: signing out deletes the recording"), !exists());
    recordCheck(QStringLiteral("network failure: nothing to retry after the sign-out"), !offersRetry(coordinator));

    lines << (failures == 0 ? QStringLiteral("RESULT: PASS") : QStringLiteral("RESULT: FAIL (%1)").arg(failures));
    return lines;
}

bool runRetainedDictationProbeIfRequested(const QStringList &arguments, DictationCoordinator &coordinator)
{
    // Set only once the switch has been found, so a call without it does not use up the single
    // run.
    static bool started = false;
    if (started || !hasLaunchSwitch(arguments, QStringLiteral("--probe-dictation-retained")))
        return false;
    started = true;
    // The coordinator may be destroyed during the 1.5 s wait. The guarded pointer is then null,
    // and a failed line is reported in place of a run.
    QPointer<DictationCoordinator> target(&coordinator);
    QTimer::singleShot(std::chrono::milliseconds(1500), [target] {
        const QString scratch = QDir(QDir::tempPath()).filePath(
            QStringLiteral("retained-dictation-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        const QStringList lines = target ? RetainedDictationProbe::run(*target, scratch)
                                         : QStringList{failedLine(QStringLiteral("no dictation coordinator"))};
        for (const QString &line : lines)
            printProbeLine(probeTag + line);
        quitAfterReport(lines, QStringLiteral("dictation-retained.txt"));
        // The folder's name carries a new UUID, so the recursive removal touches nothing but this
        // run's files.
        QDir(scratch).removeRecursively();
    });
    return true;
}

} // namespace quorvel
