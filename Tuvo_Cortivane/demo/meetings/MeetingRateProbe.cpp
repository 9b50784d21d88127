/*
 * Measures recordings made by fresh recorders against the monotonic clock and turns the figures
 * into report lines and verdicts. A rate, pause or reconnect run starts a recorder, dates its
 * first frame, lets time pass while it disturbs the capture or leaves it alone, then stops and
 * decodes the file to get its length. The runs await one another, so they share one report and one
 * rig without overlapping. The keep-alive run differs: it judges by the recorder's own duration
 * and deletes the file unread. The launch-switch functions at the end start a probe detached and
 * hand its lines to the report writer, which ends the app.
 */
#include "MeetingRateProbe.h"

#include "MeetingProbeRecorders.h"
#include "MeetingProbeVerdicts.h"
#include "audio/AudioFileReader.h"
#include "audio/CaptureGraphHost.h"
#include "MeetingCaptureEngine.h"
#include "ProbeFrame.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/OffThread.h"
#include "support/QuorvelError.h"

#include <QtCore/QFile>

#include <memory>

namespace quorvel {

namespace {

using namespace std::chrono_literals;
using namespace MeetingProbeVerdicts;

// noFramesLine() spells this limit out in its text, so the two have to change together.
constexpr auto firstAudioLimit = 10s;
// The reconnect watch and the keep-alive wait poll at this step too, so the times they report can
// be about 20 ms late.
constexpr auto firstAudioPoll = 20ms;

// A clock duration counts milliseconds: 1,500 becomes 1.5.
double seconds(Clock::Duration span)
{
    return double(span.count()) / 1000.0;
}

// When the recorder's first frame was written (on the monotonic clock), estimated from what it holds once
// audio shows; none when no audio came within the limit.
QCoro::Task<std::optional<Clock::Duration>> waitForFirstAudio(MeetingCaptureEngine *engine, Clock &clock)
{
    // The limit runs from this call, after the recorder's start has returned, so a slow start does
    // not use it up.
    const Clock::Duration began = clock.monotonic();
    double held = engine->recordingDuration();
    while (held == 0 && clock.monotonic() - began < firstAudioLimit) {
        co_await clock.sleep(firstAudioPoll);
        held = engine->recordingDuration();
    }
    // Reached with audio in hand or with the time used up; only a positive duration counts as
    // audio.
    if (!(held > 0))
        co_return std::nullopt;
    // Counting back by the audio already held takes the polling delay out of the result. If the
    // clock reads 5,020 ms when 0.06 s is held, the first frame is dated 4,960 ms, and wall time
    // starts there rather than at the poll that noticed it.
    co_return clock.monotonic() - Clock::Duration(qint64(held * 1000));
}

// What decoding the file itself gave, as opposed to what the recorder said while running.
struct FinishedFile
{
    int sampleRate = 0;
    double seconds = 0;
};

// The finished recording's length, read off the UI thread; the file goes either way.
QCoro::Task<std::optional<FinishedFile>> measureAndDelete(QString path)
{
    // The path is captured by value because the job runs on another thread.
    co_return co_await runOffThread([path] {
        std::optional<FinishedFile> measured;
        if (const std::optional<DecodedAudio> audio = AudioFileReader::decode(path); audio && audio->sampleRate > 0)
            measured = FinishedFile{audio->sampleRate, audio->seconds()};
        // Deleted in the same job, after the decode, so the reader is done with the file; an
        // unreadable file is deleted as well and the result stays empty.
        QFile::remove(path);
        return measured;
    });
}

// A run's start; false (its line logged) when the recorder threw.
QCoro::Task<bool> startRecorder(MeetingCaptureEngine *engine, QString prefix, ProbeReport *report)
{
    std::exception_ptr failure;
    try {
        co_await engine->start();
    } catch (...) {
        failure = std::current_exception();
    }
    // A start that did not throw leaves `failure` null, which is also what makes the result below
    // true.
    if (failure)
        report->log(prefix + QStringLiteral("startRecording threw: ") + describeError(failure));
    co_return !failure;
}

// endRun() hands this out only with `file` filled in, which is why its callers read `ending->file`
// without a check of their own.
struct Ending
{
    double wallSeconds = 0;
    std::optional<FinishedFile> file;
};

// The common end of a run: the wall time, the stop, and the file's length; none (its line logged) when the
// stop threw or the file could not be read.
QCoro::Task<std::optional<Ending>> endRun(MeetingCaptureEngine *engine, Clock &clock, Clock::Duration firstAudio,
                                          QString prefix, ProbeReport *report)
{
    Ending ending;
    // Taken before the stop, so the time the recorder spends finishing its file is not counted as
    // recorded time.
    ending.wallSeconds = seconds(clock.monotonic() - firstAudio);
    QString path;
    std::exception_ptr failure;
    try {
        path = co_await engine->stop();
    } catch (...) {
        failure = std::current_exception();
    }
    // A stop that threw gave no path, so there is nothing to measure or delete.
    if (failure) {
        report->log(prefix + QStringLiteral("stopRecording threw: ") + describeError(failure));
        co_return std::nullopt;
    }
    ending.file = co_await measureAndDelete(path);
    if (!ending.file) {
        report->log(prefix + QStringLiteral("could not read the finished file"));
        co_return std::nullopt;
    }
    co_return ending;
}

// Each run gets a recorder of its own, so duration and rebuild counts start afresh; host, clock
// and scratch folder are shared through the rig.
std::unique_ptr<MeetingCaptureEngine> makeRecorder(const MeetingRateProbe::Rig &rig,
                                                   std::optional<double> rateOverride = std::nullopt)
{
    return std::make_unique<MeetingCaptureEngine>(*rig.host, *rig.clock, rig.scratchFolder, rateOverride);
}

QString noFramesLine(const QString &prefix)
{
    return prefix + QStringLiteral("no frames within 10 s — capture never ran");
}

// One undisturbed recording, with or without a rate override. Label and rig are taken by value
// because the coroutine keeps its parameters across every suspension.
QCoro::Task<bool> measureRateRun(QString label, std::optional<double> rateOverride, MeetingRateProbe::Rig rig,
                                 ProbeReport *report)
{
    Clock *clock = rig.clock;
    const QString prefix = label + QStringLiteral(": ");
    auto engine = makeRecorder(rig, rateOverride);
    if (!co_await startRecorder(engine.get(), prefix, report))
        co_return false;
    const std::optional<Clock::Duration> firstAudio = co_await waitForFirstAudio(engine.get(), *clock);
    if (!firstAudio) {
        report->log(noFramesLine(prefix));
        // No file length is wanted here, so the recorder is cancelled rather than stopped through
        // endRun().
        engine->cancel();
        co_return false;
    }
    // With 20 s on the clock, the 2 % rule lets the file be about 0.4 s short or long, so 19.7 s
    // passes and 19.5 s fails.
    co_await clock->sleep(20s);
    const std::optional<Ending> ending = co_await endRun(engine.get(), *clock, *firstAudio, prefix, report);
    if (!ending)
        co_return false;
    report->log(rateLine(label, ending->file->sampleRate, ending->wallSeconds, ending->file->seconds));
    co_return rateHolds(ending->file->seconds, ending->wallSeconds);
}

// Records 6 s, pauses for 6 s and records 6 s more: about 18 s on the clock should leave about 12
// s in the file, and 11.5 to 12.5 s passes.
QCoro::Task<bool> measurePauseRun(MeetingRateProbe::Rig rig, ProbeReport *report)
{
    Clock *clock = rig.clock;
    const QString prefix = QStringLiteral("pause: ");
    auto engine = makeRecorder(rig);
    if (!co_await startRecorder(engine.get(), prefix, report))
        co_return false;
    const std::optional<Clock::Duration> firstAudio = co_await waitForFirstAudio(engine.get(), *clock);
    if (!firstAudio) {
        report->log(noFramesLine(prefix));
        engine->cancel();
        co_return false;
    }
    co_await clock->sleep(6s);
    // The sleep between the two setPaused() calls has to match `pausedSeconds`, the pause the
    // verdict takes off the wall time.
    engine->setPaused(true);
    co_await clock->sleep(6s);
    engine->setPaused(false);
    co_await clock->sleep(6s);
    const std::optional<Ending> ending = co_await endRun(engine.get(), *clock, *firstAudio, prefix, report);
    if (!ending)
        co_return false;
    report->log(pauseLine(ending->wallSeconds, ending->file->seconds));
    co_return pauseHolds(ending->file->seconds, ending->wallSeconds);
}

// Forces a rebuild 8 s into a recording, watches it for 8 s, then compares the whole file with the
// clock to see how much audio the rebuild cost.
QCoro::Task<bool> measureReconnectRun(MeetingRateProbe::Rig rig, ProbeReport *report)
{
    Clock *clock = rig.clock;
    const QString prefix = QStringLiteral("reconnect: ");
    auto engine = makeRecorder(rig);
    if (!co_await startRecorder(engine.get(), prefix, report))
        co_return false;
    const std::optional<Clock::Duration> firstAudio = co_await waitForFirstAudio(engine.get(), *clock);
    if (!firstAudio) {
        report->log(noFramesLine(prefix));
        engine->cancel();
        co_return false;
    }
    co_await clock->sleep(8s);
    // Audio held and time are both noted before the request, so the growth and the rebuild time
    // include everything the request sets off.
    const double atRebuild = engine->recordingDuration();
    const Clock::Duration rebuildStart = clock->monotonic();
    engine->scheduleGraphRebuild(true);

    // Filled in two stages: the watch supplies the rebuild's figures, and the end of the run the
    // wall and file lengths.
    ReconnectRun run;
    // The watch lasts 8 s; a rebuild first seen ended at its last look still counts, so a late one shows.
    do {
        co_await clock->sleep(firstAudioPoll);
        if (engine->isReconnecting())
            run.reconnectSeen = true;
        // Only the first look that finds no rebuild running is kept: seen at 1,240 ms, it reads
        // 1.24 whatever later looks find. If a rebuild is still running at every look, the value
        // stays empty.
        if (!run.graphUpAfter && !engine->isRebuilding())
            run.graphUpAfter = seconds(clock->monotonic() - rebuildStart);
    } while (clock->monotonic() - rebuildStart < 8s);
    // Read before the stop, so the growth covers the watch alone: about 8 s if nothing was lost,
    // against the 6 s the verdict asks for.
    run.grewSeconds = engine->recordingDuration() - atRebuild;
    run.rebuilds = engine->graphRebuilds();

    const std::optional<Ending> ending = co_await endRun(engine.get(), *clock, *firstAudio, prefix, report);
    if (!ending)
        co_return false;
    run.wallSeconds = ending->wallSeconds;
    run.fileSeconds = ending->file->seconds;
    report->log(reconnectLine(run));
    co_return reconnectHolds(run);
}

} // namespace

// Runs the four measurements in turn. A run that fails logs its own line and counts as false
// without stopping the next, so the RESULT line always has four verdicts. The report lives in this
// coroutine's frame, so the pointers to it stay valid while each run is awaited.
QCoro::Task<QStringList> MeetingRateProbe::run(Rig rig)
{
    ProbeReport report(QStringLiteral("🎛️ [rate-probe] "));
    const bool control = co_await measureRateRun(QStringLiteral("control"), std::nullopt, rig, &report);
    const bool mismatch = co_await measureRateRun(QStringLiteral("mismatch"), 44100.0, rig, &report);
    const bool pause = co_await measurePauseRun(rig, &report);
    const bool reconnect = co_await measureReconnectRun(rig, &report);
    report.log(QStringLiteral("RESULT control=") + verdictWord(control) + QStringLiteral(" mismatch=") + verdictWord(mismatch)
               + QStringLiteral(" pause=") + verdictWord(pause) + QStringLiteral(" reconnect=") + verdictWord(reconnect));
    co_return report.lines();
}

namespace {

// Whether the graph's keep-alive runs; read off the UI thread (a round trip to the server).
QCoro::Task<bool> keepAliveRuns(std::shared_ptr<LiveCaptureGraph> graph)
{
    if (!graph)
        co_return false;
    // The job holds its own share of the graph, which keeps it alive during the round trip even if
    // the recorder swaps it for another.
    co_return co_await runOffThread([graph] { return graph->keepAliveRunning(); });
}

} // namespace

// Stops the keep-alive behind the recorder's back, signals a device event and counts what the
// recorder does about it. An early failure still ends with a RESULT line, so the report has a
// verdict either way.
QCoro::Task<QStringList> MeetingRateProbe::runKeepAliveRestart(Rig rig)
{
    Clock *clock = rig.clock;
    ProbeReport report(QStringLiteral("🎛️ [keepalive-probe] "));
    auto engine = makeRecorder(rig);
    if (!co_await startRecorder(engine.get(), QString(), &report)) {
        report.log(QStringLiteral("RESULT FAIL"));
        co_return report.lines();
    }
    if (!co_await waitForFirstAudio(engine.get(), *clock)) {
        report.log(noFramesLine(QString()));
        engine->cancel();
        co_await clock->sleep(1s);
        report.log(QStringLiteral("RESULT FAIL"));
        co_return report.lines();
    }
    co_await clock->sleep(3s);

    KeepAliveRun run;
    // Audio held and time are noted together, and again together at the end, so their differences
    // span the same stretch. With 5.0 s elapsed and 4.2 s grown, 0.8 s was lost, which is within
    // the 2 s allowed.
    const double before = engine->recordingDuration();
    const Clock::Duration t0 = clock->monotonic();
    std::shared_ptr<LiveCaptureGraph> stoppedGraph = engine->graph() ? engine->graph()->live : nullptr;
    // Without a live graph nothing is stopped or scheduled, and `stopped` stays false.
    if (engine->isRecording() && stoppedGraph) {
        co_await runOffThread([stoppedGraph] { stoppedGraph->stopKeepAlive(); });
        engine->scheduleGraphRebuild(false);
        // Asks the graph whose keep-alive was stopped, not the one the recorder may hold by now.
        run.stopped = !co_await keepAliveRuns(stoppedGraph);
    }
    // Either answer ends the wait, the hoped-for restart or an unwanted rebuild. If neither comes,
    // `answeredAfter` reads about 6 s instead of staying empty.
    while (engine->keepAliveRestarts() == 0 && engine->graphRebuilds() == 0 && clock->monotonic() - t0 < 6s)
        co_await clock->sleep(firstAudioPoll);
    run.answeredAfter = seconds(clock->monotonic() - t0);
    // The counts are read only after these 4 s, so a second restart or a late rebuild still shows
    // up in them.
    co_await clock->sleep(4s);

    run.elapsedSeconds = seconds(clock->monotonic() - t0);
    const double after = engine->recordingDuration();
    // This time the recorder's current graph is asked, since a rebuild may have replaced the one
    // stopped above.
    run.running = co_await keepAliveRuns(engine->graph() ? engine->graph()->live : nullptr);
    run.restarts = engine->keepAliveRestarts();
    run.rebuilds = engine->graphRebuilds();
    QString path;
    try {
        path = co_await engine->stop();
    } catch (...) {
        // A stop that throws leaves no file to delete; the verdict stands on what was measured.
    }
    if (!path.isEmpty())
        QFile::remove(path);
    run.grewSeconds = after - before;
    report.log(keepAliveLine(run));
    report.log(QStringLiteral("RESULT ") + verdictWord(keepAliveHolds(run)));
    co_return report.lines();
}

namespace {

// Takes the probe's task by value, so the task lives in this frame until its lines are ready.
QCoro::Task<> runAndQuit(QCoro::Task<QStringList> probe, QString fileName)
{
    const QStringList lines = co_await std::move(probe);
    quitAfterReport(lines, fileName);
}

} // namespace

bool runMeetingRateProbeIfRequested(const QStringList &arguments)
{
    // Set only once the switch is found, so a call without it does not use up the single start.
    static bool started = false;
    if (started || !hasLaunchSwitch(arguments, QStringLiteral("--probe-meeting-rate")))
        return false;
    started = true;
    fireAndForget(runAndQuit(MeetingRateProbe::run(appMeetingProbeRig()), QStringLiteral("meeting-rate.txt")), QStringLiteral("rate-probe"));
    return true;
}

bool runKeepAliveRestartProbeIfRequested(const QStringList &arguments)
{
    static bool started = false;
    if (started || !hasLaunchSwitch(arguments, QStringLiteral("--probe-keepalive-restart")))
        return false;
    started = true;
    fireAndForget(runAndQuit(MeetingRateProbe::runKeepAliveRestart(appMeetingProbeRig()), QStringLiteral("keepalive-restart.txt")),
                  QStringLiteral("keepalive-probe"));
    return true;
}

} // namespace quorvel
