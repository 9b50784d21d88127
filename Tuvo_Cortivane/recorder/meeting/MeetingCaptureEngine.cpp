/*
 * Records a meeting into one file while the audio devices under it may change. start() makes the
 * writer and capture graph on a worker thread, then installs timers and device listeners. Device
 * events lead to scheduleGraphRebuild, which swaps the graph but keeps the writer. stop(),
 * cancel() and terminate() first detach the session through endSession, then release it. The
 * session number changes at every start and end, and resumed coroutines and queued events compare
 * it before touching the engine's state.
 */
#include "MeetingCaptureEngine.h"

#include "DeviceEventCheck.h"
#include "EngineError.h"
#include "MeetingTapWriter.h"
#include "audio/CaptureGraphHost.h"
#include "support/AsyncSettle.h"
#include "LivePace.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/OffThread.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <qcoro/qcorofuture.h>

#include <cmath>

namespace quorvel {

namespace {

const Logger &engineLog()
{
    static const Logger logger(QStringLiteral("MeetingCaptureEngine"));
    return logger;
}

void logLine(const QString &message)
{
    engineLog().info({}, message);
}

QString deviceText(std::optional<quint32> device)
{
    return device ? QString::number(*device) : QStringLiteral("none");
}

// What a worker thread hands back: the value, or the error it threw.
template<typename Value>
struct Outcome
{
    std::optional<Value> value;
    // Held as a pointer so the concrete type survives the change of thread: QtConcurrent delivers
    // an exception that is not a QException as QUnhandledException, and the EngineError would be
    // hidden inside it.
    std::exception_ptr error;
};

bool isServerMissing(const std::exception_ptr &error)
{
    // Rethrowing is the way to get the type back out of the pointer, which must not be null here.
    // Errors other than EngineError count as a server that is still there.
    try {
        std::rethrow_exception(error);
    } catch (const EngineError &failure) {
        return failure.isSoundServerMissing();
    } catch (...) {
        return false;
    }
}

// The graph of an ended recording goes away where it cannot block anyone.
void tearDownQuietly(const CaptureGraph &graph)
{
    // Nothing may escape: terminate() gets here from the destructor, where a throw would end the
    // program, and the callers still have a writer to close or a new graph to build.
    try {
        graph.tearDown();
    } catch (...) {
    }
}

} // namespace

// What start's worker step made: the writer over the new file and the running graph.
struct MeetingCaptureEngine::Started
{
    std::shared_ptr<MeetingTapWriter> writer;
    QString path;
    CaptureGraph graph;
};

// All that is needed to release a session, taken out of the engine so that a new recording can
// fill the members while this one is still closing. The graph is empty when the session ends
// during a rebuild.
struct MeetingCaptureEngine::EndedSession
{
    std::shared_ptr<MeetingTapWriter> writer;
    QString cafURL;
    std::optional<CaptureGraph> graph;
    std::shared_ptr<RebuildTask> rebuild;
};

// One requested rebuild: cancelled by the next request, finished once it has cleaned up.
struct MeetingCaptureEngine::RebuildTask
{
    explicit RebuildTask(quint64 number)
        : number(number)
    {
    }

    void cancel()
    {
        // The flag is set before the sleeper is woken, so it is already visible when the coroutine
        // resumes. Cancelling does not settle `finished`; runRebuild does that once its work has
        // really ended, which is what waiters depend on.
        cancelled = true;
        timer.reset();
        if (wake)
            wake->succeed(false);
    }

    quint64 number;
    bool cancelled = false;
    std::shared_ptr<Settlement<bool>> finished = std::make_shared<Settlement<bool>>();
    // Set while the task sleeps in a debounce or retry delay; before the first sleep it is null
    // and cancelling only sets the flag.
    std::shared_ptr<Settlement<bool>> wake;
    std::unique_ptr<ClockTimer> timer;
};

MeetingCaptureEngine::MeetingCaptureEngine(CaptureGraphHost &host, Clock &clock, QString workingFolder,
                                           std::optional<double> advertisedRateOverride, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_clock(clock)
    , m_workingFolder(std::move(workingFolder))
    , m_levelSent(std::make_unique<PacedSignal>([this] { Q_EMIT audioLevelChanged(); }))
    , m_durationSent(std::make_unique<PacedSignal>([this] { Q_EMIT recordingDurationChanged(); }))
    , m_advertisedRateOverride(advertisedRateOverride)
{
}

MeetingCaptureEngine::~MeetingCaptureEngine()
{
    // A destructor cannot await stop(), so the file is finished synchronously here. terminate()
    // does not touch the timers, hence the separate call.
    terminate();
    stopTimers();
    if (m_rebuildTask)
        m_rebuildTask->cancel();
}

QCoro::Task<> MeetingCaptureEngine::start()
{
    // Starting while already recording is not an error and changes nothing.
    if (m_isRecording)
        co_return;
    QPointer<MeetingCaptureEngine> self(this);
    if (m_starting) {
        // A start is already on its way: its outcome is this one's.
        std::shared_ptr<Settlement<bool>> starting = m_starting;
        co_await Settlement<bool>::result(starting);
        co_return;
    }
    auto starting = std::make_shared<Settlement<bool>>();
    // Published before the first suspension, so a second caller finds it and waits instead of
    // building another graph. The local copy keeps it alive to be settled even if the engine is
    // destroyed meanwhile.
    m_starting = starting;
    try {
        co_await runStart();
    } catch (...) {
        // Cleared before the waiters are told, so one that calls start() again at once begins a
        // new attempt rather than joining the failed one. Both the first caller and the waiters
        // receive the same exception.
        if (self)
            m_starting.reset();
        starting->fail(std::current_exception());
        throw;
    }
    if (self)
        m_starting.reset();
    starting->succeed(true);
}

namespace {

QString meetingFilePath(const QString &workingFolder, qint64 milliseconds)
{
    const QString folder = QDir(workingFolder).filePath(QStringLiteral("meetings"));
    // mkpath also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(folder))
        throw EngineError::startFailed(QStringLiteral("could not create output file: Couldn't create the folder ") + folder
                                       + QStringLiteral("."));
    return QDir(folder).filePath(QStringLiteral("meeting_%1.m4a").arg(milliseconds));
}

} // namespace

QCoro::Task<> MeetingCaptureEngine::runStart()
{
    QPointer<MeetingCaptureEngine> self(this);
    // Linux has no per-application microphone permission: a microphone that cannot be opened is
    // refused while the graph is built.
    CaptureGraphHost *host = &m_host;
    // What the worker needs is copied out here because the engine may be destroyed while it runs.
    // The host is only pointed to and must outlive that work.
    const QString folder = m_workingFolder;
    const qint64 milliseconds = m_clock.now().toMSecsSinceEpoch();
    const std::optional<double> rateOverride = m_advertisedRateOverride;

    QFuture<Outcome<Started>> making = QtConcurrent::run([host, folder, milliseconds, rateOverride] {
        Outcome<Started> outcome;
        try {
            // The file's rate is the override, else the default output's nominal rate, else
            // fallbackSampleRate. The graph is given only the override, not the rate found here.
            std::optional<double> fileRate = rateOverride;
            if (!fileRate) {
                if (const std::optional<quint32> output = host->defaultDevice(CaptureDeviceRole::output))
                    fileRate = host->audioDeviceNominalSampleRate(*output);
            }
            const QString path = meetingFilePath(folder, milliseconds);
            std::shared_ptr<MeetingTapWriter> writer;
            try {
                writer = std::make_shared<MeetingTapWriter>(path, bitRate, fileRate.value_or(fallbackSampleRate));
            } catch (const QuorvelError &error) {
                QFile::remove(path);
                throw EngineError::startFailed(QStringLiteral("could not create output file: ") + error.sentence());
            }
            try {
                CaptureGraph graph = CaptureGraph::build(*host, writer, rateOverride);
                outcome.value = Started{writer, path, graph};
            } catch (...) {
                // The writer is closed before its file is removed, so a graph that fails to build
                // leaves no stray recording. The rethrow ends in the outer catch and travels back
                // in outcome.error.
                writer->close();
                QFile::remove(path);
                throw;
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome<Started> made = co_await std::move(making);
    if (made.error)
        std::rethrow_exception(made.error);
    Started started = std::move(*made.value);
    if (!self) {
        // Nobody is left to record for: the new graph and file go again.
        [[maybe_unused]] QFuture<void> dropping = QtConcurrent::run([started] {
            tearDownQuietly(started.graph);
            started.writer->close();
            QFile::remove(started.path);
        });
        co_return;
    }

    m_writer = started.writer;
    m_cafURL = started.path;
    // Must change before the listeners are installed below, since they capture it. An event still
    // queued from an earlier session then no longer matches and is dropped.
    ++m_session;
    setRecording(true);
    setPausedFlag(false);
    setReconnecting(false);
    setSilent(false);
    m_silenceRule.reset();
    setDuration(0);
    setLevel(0);
    m_graphRebuilds = 0;
    m_serverMissingAttempts = 0;
    m_keepAliveRestarts = 0;
    m_recentRebuilds.clear();

    installGraph(started.graph);
    startTimers(m_writer);
    installDefaultDeviceListeners();
    // No listener was in place while the worker built the graph, so a device switched in that time
    // would go unnoticed without this comparison.
    fireAndForget(checkDevicesAfterStart(self, m_session, started.graph), QStringLiteral("MeetingCaptureEngine"));
}

QCoro::Task<QString> MeetingCaptureEngine::stop()
{
    // Detaching comes first, so a call without a session throws before any state has changed. This
    // includes a call during start(), as the writer is not set until the graph is running.
    std::optional<EndedSession> ended = endSession();
    if (!ended)
        throw EngineError::notRecording();
    stopTimers();
    removeDeviceListeners();
    setRecording(false);
    setPausedFlag(false);
    setReconnecting(false);
    setSilent(false);
    setWaitingForDisk(false);
    setLevel(0);
    // The flags are already cleared at this point, so the interface shows an ended recording while
    // the file is being closed. The path is returned only after the writer has closed; the last
    // duration is left standing.
    QCoro::Task<QString> finishing = finishSession(std::move(*ended));
    const QString path = co_await std::move(finishing);
    co_return path;
}

// Does nothing without a session. Otherwise it returns at once and the file is deleted in the
// background, so it may still exist for a moment. Unlike stop(), it sets the duration back to
// zero.
void MeetingCaptureEngine::cancel()
{
    std::optional<EndedSession> ended = endSession();
    if (!ended)
        return;
    stopTimers();
    removeDeviceListeners();
    setRecording(false);
    setPausedFlag(false);
    setReconnecting(false);
    setSilent(false);
    setWaitingForDisk(false);
    setDuration(0);
    setLevel(0);
    fireAndForget(discardSession(std::move(*ended)), QStringLiteral("MeetingCaptureEngine"));
}

void MeetingCaptureEngine::setPaused(bool paused)
{
    if (!m_isRecording || m_isPaused == paused)
        return;
    setPausedFlag(paused);
    if (m_writer)
        m_writer->setPaused(paused);
    // Paused, nothing is written: the meter stays silent and the time stands where it is now, so their ticks stop
    // with it.
    if (paused) {
        // One last reading after the writer has paused, so the frozen time includes the frames
        // written since the previous tick.
        if (m_writer)
            durationTick(*m_writer);
        stopTimers();
        setLevel(0);
    } else if (m_writer) {
        startTimers(m_writer);
    }
    // Quiet heard before the pause must not count towards a warning after it.
    m_silenceRule.reset();
    setSilent(false);
}

std::optional<MeetingCaptureEngine::EndedSession> MeetingCaptureEngine::endSession()
{
    // The one gate for ending a session: whoever comes first gets the resources, and a later call
    // gets nothing, so the writer is not closed twice when quitting follows a stop.
    if (!m_writer || !m_cafURL)
        return std::nullopt;
    EndedSession ended{std::move(m_writer), *m_cafURL, std::nullopt, std::move(m_rebuildTask)};
    m_writer.reset();
    m_cafURL.reset();
    m_rebuildTask.reset();
    // Raised before the rebuild is cancelled, so a rebuild that resumes sees a foreign session and
    // drops its graph instead of installing it.
    ++m_session;
    if (ended.rebuild)
        ended.rebuild->cancel();
    ended.graph = takeGraph();
    return ended;
}

// Waits for a cancelled rebuild, then tears the graph down and closes the writer on a worker thread.
QCoro::Task<> MeetingCaptureEngine::teardown(EndedSession ended)
{
    // A cancelled rebuild may still be building a graph that feeds this same writer. It tears that
    // graph down before settling `finished`, so the wait keeps the writer open until then.
    if (ended.rebuild)
        co_await Settlement<bool>::result(ended.rebuild->finished);
    QFuture<void> closing = QtConcurrent::run([ended] {
        // The graph stops before the writer closes, so no capture is left delivering into a closed
        // file.
        if (ended.graph)
            tearDownQuietly(*ended.graph);
        ended.writer->close();
    });
    co_await std::move(closing);
}

// The working file is the delivered m4a: closing the writer finished it in place.
QCoro::Task<QString> MeetingCaptureEngine::finishSession(EndedSession ended)
{
    const QString path = ended.cafURL;
    co_await teardown(std::move(ended));
    co_return path;
}

QCoro::Task<> MeetingCaptureEngine::discardSession(EndedSession ended)
{
    // Copied first because `ended` is moved away on the next line. The file is removed only after
    // teardown has closed it.
    const QString path = ended.cafURL;
    co_await teardown(std::move(ended));
    co_await resultInALaterTurn(QtConcurrent::run([path] { QFile::remove(path); }));
}

// The application is quitting: the graph stops and the file is finished here and now, to be found by
// the upload queue at the next launch.
void MeetingCaptureEngine::terminate()
{
    // Everything here blocks the calling thread, because a quitting application may have no event
    // loop left to resume a coroutine. When the destructor calls it after a quit, endSession
    // returns nothing and the work is not repeated.
    std::optional<EndedSession> ended = endSession();
    if (!ended)
        return;
    removeDeviceListeners();
    if (ended->graph)
        tearDownQuietly(*ended->graph);
    ended->writer->close();
}

void MeetingCaptureEngine::startTimers(std::shared_ptr<MeetingTapWriter> writer)
{
    // Dropping the old timers first means that a repeated call does not leave two sets ticking.
    // The callbacks share ownership of the writer, so it stays valid for as long as they exist.
    stopTimers();
    QPointer<MeetingCaptureEngine> self(this);
    m_durationTimer = m_clock.repeating(durationInterval, [self, writer] {
        if (self && self->m_isRecording)
            self->durationTick(*writer);
    });
    m_levelTimer = m_clock.repeating(levelInterval, [self, writer] {
        if (self && self->m_isRecording)
            self->levelTick(*writer);
    });
}

void MeetingCaptureEngine::stopTimers()
{
    m_durationTimer.reset();
    m_levelTimer.reset();
}

void MeetingCaptureEngine::durationTick(const MeetingTapWriter &writer)
{
    const double rate = writer.sampleRate();
    // Time is counted in written frames, not on a clock, so pauses add nothing: 96000 frames at
    // 48000 give 2.0 seconds. A rate of zero gives 0 instead of a division by zero.
    setDuration(rate > 0 ? double(writer.framesWritten()) / rate : 0);
    if (writer.isWaitingForSpace() != m_isWaitingForDisk)
        setWaitingForDisk(!m_isWaitingForDisk);
}

void MeetingCaptureEngine::levelTick(MeetingTapWriter &writer)
{
    const float peak = writer.takePeak();
    // Converts the peak to decibels: 1.0 is 0 dB and 0.1 is -20 dB. The floor of 0.000001 limits
    // silence to -120 dB, since the logarithm of zero is infinite.
    const double level = 20.0 * std::log10(std::max(double(peak), 0.000001));
    // Maps -55 dB to 0 and -10 dB or louder to 0.6, linearly between: -20 dB gives 35 / 45 * 0.6,
    // about 0.47.
    const double target = level < -10.0 ? (std::max(level, -55.0) + 55.0) / 45.0 * 0.6 : 0.6;
    // Adding 0.4 of the previous level smooths the meter. A steady target settles at target / 0.6,
    // so 0.6 approaches 1.0 and 0.47 about 0.78; in silence each tick leaves 0.4 of the level.
    setLevel(float(target + 0.4 * double(m_audioLevel)));
    if (m_isPaused)
        return;
    // The rule gets the raw peak, not the smoothed level, which would still carry earlier sound
    // into a quiet stretch.
    const bool silent = m_silenceRule.observe(peak, monotonicSeconds());
    if (silent != m_isSilent)
        setSilent(silent);
}

void MeetingCaptureEngine::installGraph(CaptureGraph graph)
{
    m_graph = graph;
    const quint64 session = m_session;
    const quint64 aggregate = graph.aggregateID;
    auto watch = [&](CaptureDeviceRole role, quint32 device) {
        // Called on the sound system's thread: only hand the event to the UI thread.
        MeetingCaptureEngine *engine = this;
        std::unique_ptr<DeviceListener> listener = m_host.listenForDeviceAlive(role, device, [engine, session, aggregate] {
            QMetaObject::invokeMethod(
                engine,
                [engine, session, aggregate] {
                    // Checked on the UI thread, so the members need no lock. The graph's number
                    // matters besides the session's: a device of a graph already replaced may
                    // still report its end, which must not disturb the new one.
                    if (engine->m_session != session || !engine->m_graph || engine->m_graph->aggregateID != aggregate)
                        return;
                    logLine(QStringLiteral("a capture device went away"));
                    engine->scheduleGraphRebuild(false);
                },
                Qt::QueuedConnection);
        });
        // The host may return no listener; that device is then simply not watched.
        if (listener)
            m_aliveListeners.append(std::move(listener));
    };
    watch(CaptureDeviceRole::output, graph.outputDeviceID);
    if (graph.inputDeviceID)
        watch(CaptureDeviceRole::input, *graph.inputDeviceID);
}

std::optional<CaptureGraph> MeetingCaptureEngine::takeGraph()
{
    // The listeners go first, so that taking down our own graph is not reported as a lost device.
    // Emptying m_graph also makes alive events that are already queued fail their check.
    m_aliveListeners.clear();
    return std::exchange(m_graph, std::nullopt);
}

void MeetingCaptureEngine::installDefaultDeviceListeners()
{
    const quint64 session = m_session;
    MeetingCaptureEngine *engine = this;
    // Removed before the engine goes, and a queued call dies with its receiver.
    m_defaultDeviceListener = m_host.listenForDefaultDevices([engine, session] {
        QMetaObject::invokeMethod(
            engine,
            [engine, session] {
                // Only the session is compared, not the graph: a new default device matters even
                // while no graph is installed, as between the attempts of a rebuild.
                if (engine->m_session != session)
                    return;
                logLine(QStringLiteral("default device changed"));
                engine->scheduleGraphRebuild(false);
            },
            Qt::QueuedConnection);
    });
    // Connected for each session and disconnected by removeDeviceListeners, so repeated recordings
    // do not pile up quit handlers.
    if (QCoreApplication *application = QCoreApplication::instance())
        m_terminateObserver = connect(application, &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
}

void MeetingCaptureEngine::removeDeviceListeners()
{
    m_defaultDeviceListener.reset();
    disconnect(m_terminateObserver);
    m_terminateObserver = {};
}

QCoro::Task<> MeetingCaptureEngine::checkDevicesAfterStart(QPointer<MeetingCaptureEngine> self, quint64 session,
                                                           CaptureGraph built)
{
    CaptureGraphHost *host = &self->m_host;
    QFuture<std::pair<std::optional<quint32>, std::optional<quint32>>> reading = QtConcurrent::run([host] {
        return std::pair(host->defaultDevice(CaptureDeviceRole::input), host->defaultDevice(CaptureDeviceRole::output));
    });
    const auto [input, output] = co_await std::move(reading);
    if (!self || self->m_session != session)
        co_return;
    // A missing output also counts as a change. The rebuild asked for is the delayed kind, which
    // compares the devices once more before replacing anything.
    if (!output || *output != built.outputDeviceID || input != built.inputDeviceID) {
        logLine(QStringLiteral("default device changed during start"));
        self->scheduleGraphRebuild(false);
    }
}

void MeetingCaptureEngine::scheduleGraphRebuild(bool immediate)
{
    if (!m_isRecording || !m_writer)
        return;
    const quint64 number = ++m_rebuildRequest;
    const quint64 session = m_session;
    // Each request cancels the one before and starts the delay anew, so a burst of events ends in
    // one rebuild. The previous task is handed on because the new one must wait until it has
    // ended.
    std::shared_ptr<RebuildTask> previous = std::move(m_rebuildTask);
    if (previous)
        previous->cancel();
    auto task = std::make_shared<RebuildTask>(number);
    m_rebuildTask = task;
    fireAndForget(runRebuild(QPointer<MeetingCaptureEngine>(this), task, previous, immediate, session),
                  QStringLiteral("MeetingCaptureEngine"));
}

QCoro::Task<> MeetingCaptureEngine::runRebuild(QPointer<MeetingCaptureEngine> self, std::shared_ptr<RebuildTask> task,
                                               std::shared_ptr<RebuildTask> previous, bool immediate, quint64 session)
{
    try {
        // Rebuilds never overlap: the one before ends first.
        if (previous)
            co_await Settlement<bool>::result(previous->finished);
        // Read after the wait, since a newer request may have cancelled this task while it stood
        // in line.
        bool proceed = !task->cancelled;
        if (proceed && !immediate && self) {
            Clock &clock = self->m_clock;
            proceed = co_await sleepUnlessCancelled(clock, task, self->nextRebuildDebounce());
        }
        if (proceed && !task->cancelled && self)
            co_await rebuildGraph(self, task, session, immediate);
    } catch (...) {
        // Only the latest request may clear the member; an older task ending late would otherwise
        // drop its successor, and endSession could no longer cancel it.
        if (self && self->m_rebuildRequest == task->number)
            self->m_rebuildTask.reset();
        // `finished` has to be settled on the failing path too, or the next rebuild and teardown
        // would wait on it forever.
        task->finished->succeed(true);
        throw;
    }
    if (self && self->m_rebuildRequest == task->number)
        self->m_rebuildTask.reset();
    task->finished->succeed(true);
}

QCoro::Task<bool> MeetingCaptureEngine::sleepUnlessCancelled(Clock &clock, std::shared_ptr<RebuildTask> task,
                                                             std::chrono::milliseconds duration)
{
    // A cancel that came before this point found no `wake` to settle, so without this test the
    // task would sleep through the whole delay.
    if (task->cancelled)
        co_return false;
    auto wake = std::make_shared<Settlement<bool>>();
    task->wake = wake;
    // The callback holds only `wake`. Capturing the task, which owns the timer, would make a cycle
    // that keeps both alive.
    task->timer = clock.singleShot(duration, [wake] { wake->succeed(true); });
    const bool passed = co_await Settlement<bool>::result(wake);
    // The timer may fire just before a cancel arrives, so the flag is read again after waking.
    co_return passed && !task->cancelled;
}

std::chrono::milliseconds MeetingCaptureEngine::nextRebuildDebounce()
{
    const double now = monotonicSeconds();
    // A sliding window of one minute. With rebuilds at 10, 20 and 30 s, a request at 40 s gets the
    // long delay; at 70 s the first is exactly 60 s old and drops out, and the normal delay
    // returns.
    m_recentRebuilds.removeIf([now](double at) { return now - at >= 60.0; });
    if (m_recentRebuilds.size() < 3)
        return rebuildDebounce;
    logLine(QString::number(m_recentRebuilds.size()) + QStringLiteral(" graph rebuilds in the last minute — debounce stretched to ")
            + QString::number(stretchedRebuildDebounce.count() / 1000) + QStringLiteral(" s"));
    return stretchedRebuildDebounce;
}

QCoro::Task<> MeetingCaptureEngine::rebuildGraph(QPointer<MeetingCaptureEngine> self, std::shared_ptr<RebuildTask> task,
                                                 quint64 session, bool immediate)
{
    CaptureGraphHost *host = &self->m_host;
    // An immediate request skips the check, and so does one that finds no graph, as after a failed
    // rebuild, where there is nothing to compare.
    if (!immediate && self->m_graph) {
        const CaptureGraph checked = *self->m_graph;
        QFuture<DeviceEventCheck> checking = QtConcurrent::run([host, checked] {
            return DeviceEventCheck::run(*host, *checked.live, checked.inputDeviceID, checked.outputDeviceID);
        });
        const DeviceEventCheck check = co_await std::move(checking);
        if (!self || self->m_session != session || task->cancelled)
            co_return;
        // The verdict holds only for the graph that was examined. If it is no longer the installed
        // one, the verdict is ignored and the rebuild goes ahead.
        if (self->m_graph && self->m_graph->aggregateID == checked.aggregateID) {
            switch (check.outcome) {
            case DeviceEventCheck::Outcome::unchanged:
                logLine(QStringLiteral("device event, nothing changed"));
                co_return;
            case DeviceEventCheck::Outcome::keepAliveRestarted:
                ++self->m_keepAliveRestarts;
                logLine(QStringLiteral("device event, same devices; the keep-alive had stopped — restarted it alone, graph kept"));
                co_return;
            case DeviceEventCheck::Outcome::keepAliveRestartFailed:
                logLine(QStringLiteral("device event, same devices; the keep-alive had stopped and won't restart (") + check.reason
                        + QStringLiteral(") — rebuilding the graph"));
                break;
            case DeviceEventCheck::Outcome::devicesChanged:
                break;
            }
        }
    }

    // Noted only once a rebuild is really needed, so harmless events do not stretch the delay. The
    // retries in the loop below add no further entries.
    self->m_recentRebuilds.append(self->monotonicSeconds());
    const std::optional<double> rateOverride = self->m_advertisedRateOverride;
    for (;;) {
        if (self->m_session != session || !self->m_writer)
            co_return;
        // Holds a graph on the first pass; on a retry it is empty, as the old one is already gone.
        std::optional<CaptureGraph> old = self->takeGraph();
        std::shared_ptr<MeetingTapWriter> writer = self->m_writer;
        QElapsedTimer elapsed;
        elapsed.start();
        QFuture<Outcome<CaptureGraph>> building = QtConcurrent::run([host, old, writer, rateOverride] {
            Outcome<CaptureGraph> outcome;
            // The old graph goes before the new one is built, in the same worker step, so the two
            // do not feed the shared writer at once.
            if (old)
                tearDownQuietly(*old);
            try {
                // A microphone that fails now must not stop the other side of the call being recorded.
                outcome.value = CaptureGraph::build(*host, writer, rateOverride, true);
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
        Outcome<CaptureGraph> built = co_await std::move(building);
        // A cancelled task is deliberately not turned away here: in the same session its finished
        // graph is still installed, and the newer request, waiting for this one to end, examines
        // it afterwards.
        if (!self || self->m_session != session) {
            // The recording ended meanwhile: its new graph goes again.
            if (built.value) {
                QFuture<void> dropping = QtConcurrent::run([graph = *built.value] { tearDownQuietly(graph); });
                // Awaited, because teardown waits for this task before it closes the writer that
                // the new graph feeds.
                co_await std::move(dropping);
            }
            co_return;
        }
        const qint64 milliseconds = elapsed.elapsed();
        if (built.value) {
            const CaptureGraph graph = *built.value;
            self->installGraph(graph);
            ++self->m_graphRebuilds;
            self->m_serverMissingAttempts = 0;
            self->setReconnecting(false);
            self->m_silenceRule.reset();
            self->setSilent(false);
            logLine(QStringLiteral("graph rebuilt in ") + QString::number(milliseconds) + QStringLiteral(" ms — input ")
                    + deviceText(graph.inputDeviceID) + QStringLiteral(", output ") + QString::number(graph.outputDeviceID));
            co_return;
        }
        // Stays set through all retries and is cleared by a successful rebuild or the end of the
        // session.
        self->setReconnecting(true);
        if (isServerMissing(built.error)) {
            // Counts failures in a row: a different error or a success sets it back to zero.
            // Giving up only emits the signal; the writer and session stay open until the
            // recording is ended.
            if (++self->m_serverMissingAttempts >= serverLostAttempts) {
                logLine(QStringLiteral("graph rebuild failed after ") + QString::number(milliseconds)
                        + QStringLiteral(" ms: ") + describeError(built.error) + QStringLiteral(" — the sound server is gone, giving up after ")
                        + QString::number(self->m_serverMissingAttempts) + QStringLiteral(" attempts"));
                Q_EMIT self->gaveUp(serverLostSentence);
                co_return;
            }
        } else {
            self->m_serverMissingAttempts = 0;
        }
        logLine(QStringLiteral("graph rebuild failed after ") + QString::number(milliseconds) + QStringLiteral(" ms: ")
                + describeError(built.error) + QStringLiteral(" — retrying in ")
                + QString::number(rebuildRetryDelay.count() / 1000) + QStringLiteral(" s"));
        Clock &clock = self->m_clock;
        const bool waited = co_await sleepUnlessCancelled(clock, task, rebuildRetryDelay);
        // False means cancelled, by a newer request or the end of the session. After a full wait
        // the session is tested again at the top of the loop.
        if (!waited || !self)
            co_return;
    }
}

double MeetingCaptureEngine::monotonicSeconds() const
{
    // Spans only: a wall clock set back or forward must not start or hide a warning or a stretched debounce.
    return double(m_clock.monotonic().count()) / 1000.0;
}

// The flag setters store first and then emit, so a handler reads the new value. They emit even
// when nothing changed, which is why the ticks compare before calling them.
void MeetingCaptureEngine::setRecording(bool value)
{
    m_isRecording = value;
    Q_EMIT isRecordingChanged();
}

void MeetingCaptureEngine::setDuration(double value)
{
    m_recordingDuration = value;
    // Duration and level change with every tick, so their signals go through PacedSignal instead
    // of being emitted directly.
    m_durationSent->changed();
}

void MeetingCaptureEngine::setLevel(float value)
{
    m_audioLevel = value;
    m_levelSent->changed();
}

void MeetingCaptureEngine::setPausedFlag(bool value)
{
    m_isPaused = value;
    Q_EMIT isPausedChanged();
}

void MeetingCaptureEngine::setReconnecting(bool value)
{
    m_isReconnecting = value;
    Q_EMIT isReconnectingChanged();
}

void MeetingCaptureEngine::setWaitingForDisk(bool value)
{
    m_isWaitingForDisk = value;
    Q_EMIT isWaitingForDiskChanged();
}

void MeetingCaptureEngine::setSilent(bool value)
{
    m_isSilent = value;
    Q_EMIT isSilentChanged();
}

} // namespace quorvel
