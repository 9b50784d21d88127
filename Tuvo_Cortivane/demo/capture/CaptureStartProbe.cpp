/*
 * Measures how a voice capture starts when the launch arguments ask for it, then quits with a
 * report. The argument picks memo or meeting, and the coordinator is wrapped in callbacks through
 * which the shared probe rounds start, watch and cancel it. The run is a detached coroutine, so it
 * holds the coordinator through a guarded pointer and checks it again after waiting.
 */
#include "CaptureStartProbe.h"

#include "VoiceCaptureCoordinator.h"
#include "ProbeFrame.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

namespace quorvel {

namespace {

const QString captureStartProbeTag = QStringLiteral("🎛️ [capture-probe] ");

} // namespace

std::optional<QString> CaptureStartProbe::requestedKind(const QStringList &arguments)
{
    // Any value other than these two is treated as if the argument were absent, so a misspelt kind
    // starts no probe.
    const std::optional<QString> kind = launchValue(arguments, QStringLiteral("--probe-capture-start"));
    if (kind == u"memo" || kind == u"meeting")
        return kind;
    return std::nullopt;
}

QString CaptureStartProbe::phaseText(const VoiceCaptureCoordinator &coordinator)
{
    // With no default case, compilers can warn about a state that is not listed. Only the error
    // state is meant to leave the switch, for the text that carries its message.
    switch (coordinator.phaseState()) {
    case VoiceCaptureCoordinator::PhaseState::idle:
        return QStringLiteral("idle");
    case VoiceCaptureCoordinator::PhaseState::recording:
        return QStringLiteral("recording");
    case VoiceCaptureCoordinator::PhaseState::uploading:
        return QStringLiteral("uploading");
    case VoiceCaptureCoordinator::PhaseState::error:
        break;
    }
    return QStringLiteral("error(") + coordinator.errorMessage() + u')';
}

QCoro::Task<> runCaptureStartProbe(ProbeReport &report, QString kind, VoiceCaptureCoordinator &coordinator,
                                   StartProbeTiming timing)
{
    // Taken before the first wait; after that the reference is not used, because the coordinator
    // may be destroyed while this coroutine sleeps.
    QPointer<VoiceCaptureCoordinator> target(&coordinator);
    co_await timing.clock->sleep(timing.settle);
    report.log(QStringLiteral("kind: ") + kind);
    if (!target) {
        report.log(failedLine(QStringLiteral("no capture coordinator")));
        co_return;
    }
    const bool meeting = kind == u"meeting";
    StartProbeSubject subject;
    subject.startName = QStringLiteral("the call");
    // The callbacks capture the guarded pointer by value and test it on each call, so they turn
    // into no-ops or idle answers once the coordinator is gone.
    subject.start = [target, meeting] {
        if (!target)
            return;
        // Straight to the meeting start: the hot key's path asks the recording-consent gate first.
        if (meeting)
            target->startMeeting(std::nullopt);
        else
            target->toggleCapture(true);
    };
    subject.cancel = [target] {
        if (target)
            target->cancelCapture();
    };
    subject.phaseText = [target] { return target ? CaptureStartProbe::phaseText(*target) : QStringLiteral("idle"); };
    subject.errorMessage = [target]() -> std::optional<QString> {
        if (target && target->phaseState() == VoiceCaptureCoordinator::PhaseState::error)
            return target->errorMessage();
        return std::nullopt;
    };
    // Asks the engine itself, while starting below asks the coordinator's phase, so the two can
    // differ during a start.
    subject.live = [target, meeting] {
        return target && (meeting ? target->meetingEngine()->isRecording() : target->recorder()->isRecording());
    };
    subject.recordingSeconds = [target] { return target ? target->recordingDuration() : 0.0; };
    subject.starting = [target] { return target && target->phaseState() == VoiceCaptureCoordinator::PhaseState::recording; };
    subject.liveLine = QStringLiteral("engine live");
    // The limit and the seconds printed in the line below are separate literals and must change
    // together: 12000 is reported as 12 s, 5000 as 5 s.
    subject.timeout = meeting ? Clock::Duration{12000} : Clock::Duration{5000};
    subject.neverLiveLine = QStringLiteral("engine NEVER went live within %1 s").arg(meeting ? 12 : 5);
    subject.reportsFirstAudio = true;
    // The probe's starts measure the start itself: the one-time primer does not hold them, and neither it nor
    // the first captured system audio is marked in the user's preferences.
    if (meeting)
        target->setDiagnosticStarts(true);
    co_await runStartProbeRounds(report, std::move(subject), std::move(timing));
    // The rounds have waited, so the pointer is tested again before the flag is cleared.
    if (target)
        target->setDiagnosticStarts(false);
}

bool runCaptureStartProbeIfRequested(const QStringList &arguments, VoiceCaptureCoordinator &coordinator)
{
    // Lasts for the whole process and is set only once a valid kind is accepted; later calls
    // return false and start no second run.
    static bool started = false;
    const std::optional<QString> kind = CaptureStartProbe::requestedKind(arguments);
    if (started || !kind)
        return false;
    started = true;
    fireAndForget(
        [](QString kind, VoiceCaptureCoordinator &coordinator) -> QCoro::Task<> {
            // Kind and coordinator come in as parameters, not captures: the lambda object is gone
            // after this statement, while parameters live in the coroutine's frame. The report is
            // a local there too, so it lasts until its lines are handed over.
            ProbeReport report(captureStartProbeTag);
            co_await runCaptureStartProbe(report, kind, coordinator, StartProbeTiming::system());
            quitAfterReport(report.lines(), QStringLiteral("capture-start-") + kind + QStringLiteral(".txt"));
        }(*kind, coordinator),
        QStringLiteral("CaptureStartProbe"));
    return true;
}

} // namespace quorvel
