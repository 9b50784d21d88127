/*
 * Measures how long a press of the dictation key holds the calling thread, using a coordinator and
 * recorder built for this run alone. The entry point creates a scratch folder, builds the pair
 * over it and starts a detached coroutine. That coroutine waits for the settle, checks the sign-in
 * and logs the microphone permission, then wraps the coordinator in a set of callbacks for the
 * shared round loop. When the rounds end it waits for the recorder's file work and then hands the
 * lines to the report, which quits the app.
 */
#include "DictationStartProbe.h"

#include "audio/PulseAudioInput.h"
#include "MacVoiceRecorder.h"
#include "ProbeFrame.h"
#include "AppDictation.h"
#include "DemoScratchFolders.h"
#include "gateway/SupabaseService.h"
#include "support/FireAndForget.h"
#include "support/OffThread.h"
#include "support/UuidSource.h"

#include <QtCore/QPointer>

namespace quorvel {

namespace {

const QString dictationStartProbeTag = QStringLiteral("🎛️ [dictation-probe] ");

// Opening the default source can block on the sound server: off the UI thread.
QCoro::Task<int> defaultSourcePermission()
{
    // The try block sits inside the worker's function, so an input that cannot be constructed
    // counts as "does not open" and gives 2 rather than an exception at the co_await.
    const bool opens = co_await runOffThread([] {
        try {
            PulseAudioInput microphone;
            return microphone.microphoneAvailable();
        } catch (...) {
            return false;
        }
    });
    co_return opens ? 3 : 2;
}

// The probe's own dictation: a coordinator over a recorder of its own, as the app's is wired but with no
// transcription, warm-up, history, card or preferences, so a press reaches nothing of the account.
struct OwnDictation
{
    explicit OwnDictation(const QString &folder)
        : recorder(QStringLiteral("dictations"), 48000, microphone, Clock::system(), folder)
    {
        DictationCoordinator::Services services;
        services.recorder = &dictationRecorder;
        // The coordinator is told it is signed in; the real sign-in is tested in
        // runDictationStartProbe before the first press.
        services.isAuthenticated = [] { return true; };
        services.clock = &Clock::system();
        services.uuids = &UuidSource::system();
        coordinator.configure(std::move(services));
    }

    // Members are built in declaration order: the microphone must precede the recorder that is
    // constructed with it, and the recorder must precede its dictation adapter. The services carry
    // the adapter's address, so the object must stay where it was built.
    PulseAudioInput microphone;
    MacVoiceRecorder recorder;
    VoiceRecorderForDictation dictationRecorder{recorder};
    DictationCoordinator coordinator;
};

} // namespace

QString dictationPhaseText(DictationCoordinator::Phase phase, const QString &failureMessage)
{
    using Phase = DictationCoordinator::Phase;
    switch (phase) {
    case Phase::success: return QStringLiteral("success");
    case Phase::copiedFallback: return QStringLiteral("copiedFallback");
    case Phase::error: return QStringLiteral("error(") + failureMessage + u')';
    case Phase::idle: return QStringLiteral("idle");
    case Phase::listening: return QStringLiteral("listening");
    case Phase::transcribing: return QStringLiteral("transcribing");
    case Phase::inserting: return QStringLiteral("inserting");
    }
    return QStringLiteral("idle");
}

QCoro::Task<> runDictationStartProbe(ProbeReport &report, DictationStartProbeSetup setup, StartProbeTiming timing)
{
    // The settle suspends, and the coordinator may be destroyed meanwhile; the guarded pointer
    // then reads null, as it does when none was passed in.
    QPointer<DictationCoordinator> target(setup.coordinator);
    co_await timing.clock->sleep(timing.settle);
    if (!target) {
        report.log(failedLine(QStringLiteral("no dictation coordinator")));
        co_return;
    }
    // A missing sign-in function counts as signed out. The test comes before the permission, so a
    // signed-out run does not open the microphone either.
    if (!setup.isAuthenticated || !setup.isAuthenticated()) {
        report.log(QStringLiteral("NOT SIGNED IN \u2014 begin() would refuse; nothing measured"));
        co_return;
    }
    // The number is only logged: the rounds run with 2 as well, and a microphone that fails then
    // shows up in their lines.
    const int permission = setup.microphonePermission ? co_await setup.microphonePermission() : 2;
    report.log(QStringLiteral("mic permission: %1 (3 = authorized)").arg(permission));

    StartProbeSubject subject;
    subject.startName = QStringLiteral("toggle()");
    // Each callback holds its own guarded pointer and tests it again, because the rounds suspend
    // between calls.
    subject.start = [target] {
        if (target)
            target->toggle();
    };
    subject.cancel = [target] {
        if (target)
            target->cancel();
    };
    subject.phaseText = [target] {
        return target ? dictationPhaseText(target->phase(), target->failureMessage()) : QStringLiteral("idle");
    };
    subject.errorMessage = [target]() -> std::optional<QString> {
        if (target && target->phase() == DictationCoordinator::Phase::error)
            return target->failureMessage();
        return std::nullopt;
    };
    // Unlike the callbacks above, these two are passed on unchecked and the rounds call them
    // directly, so the setup must fill both: calling an empty std::function throws.
    subject.live = setup.recorderIsRecording;
    subject.recordingSeconds = setup.recordingSeconds;
    subject.starting = [target] { return target && target->phase() == DictationCoordinator::Phase::listening; };
    subject.liveLine = QStringLiteral("mic live (recorder.isRecording)");
    subject.neverLiveLine = QStringLiteral("mic NEVER went live within 5 s");
    // Without a first-audio line, a round ends once the microphone is live and the recording has
    // reached 0.9 s.
    subject.reportsFirstAudio = false;
    subject.timeout = Clock::Duration{5000};
    co_await runStartProbeRounds(report, std::move(subject), std::move(timing));
}

bool runDictationStartProbeIfRequested(const QStringList &arguments)
{
    static bool started = false;
    if (started || !hasLaunchSwitch(arguments, QStringLiteral("--probe-dictation-start")))
        return false;
    // Set only after the switch was found, so a call without it does not use up the single start.
    started = true;
    // Kept for the process: the run's scratch folder goes at the quit.
    const QString folder = DemoScratchFolders::create(DemoScratchFolders::dictationStartProbe);
    // Without a folder there is no coordinator; the run still starts, logs that as its failure,
    // writes the report and quits.
    OwnDictation *const own = folder.isEmpty() ? nullptr : new OwnDictation(folder);
    DictationStartProbeSetup setup;
    setup.coordinator = own ? &own->coordinator : nullptr;
    setup.isAuthenticated = [] { return SupabaseService::shared().isAuthenticated(); };
    setup.recorderIsRecording = [own] { return own && own->recorder.isRecording(); };
    setup.recordingSeconds = [own] { return own ? own->recorder.recordingDuration() : 0.0; };
    setup.microphonePermission = &defaultSourcePermission;
    // The lambda captures nothing and takes its data as parameters: those are moved into the
    // coroutine's frame, whereas captures would vanish with the temporary lambda at the first
    // suspension.
    fireAndForget(
        [](DictationStartProbeSetup setup, OwnDictation *own) -> QCoro::Task<> {
            ProbeReport report(dictationStartProbeTag);
            co_await runDictationStartProbe(report, std::move(setup), StartProbeTiming::system());
            // The last cancelled dictation's file is removed on a worker, before the scratch folder goes.
            if (own)
                co_await own->recorder.fileWorkSettled();
            quitAfterReport(report.lines(), QStringLiteral("dictation-start.txt"));
        }(std::move(setup), own),
        QStringLiteral("DictationStartProbe"));
    return true;
}

} // namespace quorvel
