/*
 * Records the microphone and the default output's monitor together for a set time and logs each
 * step, so that a person can tell whether system audio can be captured on this machine. A run sets
 * this app's own playback aside, builds the capture graph, and passes its cycles through a sink to
 * the capture state, which writes a CAF file. What it makes is gathered in one struct, and each
 * early return goes through the same teardown and gives an empty path. The launch switch starts it
 * after 2 s on a worker thread, and the process exits when it ends.
 */
#include "SystemAudioTapSpike.h"

#include "SpikeCaptureState.h"
#include "audio/CafFileWriter.h"
#include "audio/DefaultDevices.h"
#include "audio/OwnPlaybackDetour.h"
#include "audio/PulseCaptureGraphHost.h"
#include "audio/PulseStatusText.h"
#include "audio/SilentOutputStream.h"
#include "ProbeFrame.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

namespace quorvel {

namespace {

const QString tapName = QStringLiteral("Quorvel Spike Tap");

// Lets the capture state write to a CAF file without knowing the format. It owns the writer, so
// dropping the recording destroys the writer too.
class CafRecording final : public SpikeRecordingFile
{
public:
    explicit CafRecording(std::unique_ptr<CafFileWriter> writer)
        : m_writer(std::move(writer))
    {
    }
    bool write(const float *samples, qsizetype frames, QString *error) override
    {
        return m_writer->write(samples, frames, error);
    }

private:
    std::unique_ptr<CafFileWriter> m_writer;
};

// Hands the graph's cycles to the capture state once there is one; before that, and after the recording
// ends, they go nowhere.
class SpikeCycleSink final : public CaptureCycleSink
{
public:
    // One sink serves one graph here and handleInput() ignores the number, so a constant will do.
    quint64 beginGraph(quint32, double) override { return 1; }
    void handleInput(std::span<const CaptureBuffer> buffers, const CaptureTimestamp &, quint64) override
    {
        // Held while the state handles the cycle, so attach() waits for a cycle in progress. Once
        // attach(nullptr) returns, no cycle reaches the old state through this sink.
        std::lock_guard guard(m_mutex);
        if (m_state)
            m_state->handleInput(buffers);
    }
    void attach(std::shared_ptr<SpikeCaptureState> state)
    {
        std::lock_guard guard(m_mutex);
        m_state = std::move(state);
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<SpikeCaptureState> m_state;
};

// 48000 prints as "48000.0", while a rate with a fraction such as 44100.5 prints as it is.
QString rateText(double rate)
{
    // A double's default form: whole rates keep their ".0".
    return rate == double(qint64(rate)) ? QString::number(qint64(rate)) + QStringLiteral(".0") : QString::number(rate);
}

void printLine(const QString &line)
{
    printProbeLine(line);
}

// Everything the run made, undone in this order: keep-alive, capture, the own-playback sink.
struct SpikeObjects
{
    std::unique_ptr<SilentOutputStream> keepAlive;
    std::shared_ptr<OwnPlaybackDetour> detour;
    // Kept apart from `detour`, which exists from step 1 on: only a successful divert() leaves
    // something to restore.
    bool diverted = false;
    QMetaObject::Connection quitWatch;
    std::unique_ptr<LiveCaptureGraph> graph;
};

// The default device's name (its UID on this server); none, with the reason logged, when there is none.
std::optional<DefaultDeviceFacts> defaultDeviceUID(const QString &folder, CaptureDeviceRole role)
{
    const DefaultDeviceLookup lookup = lookUpDefaultDevice(role);
    // The log line tells the roles apart as source and sink and carries the lookup's status text;
    // the caller adds its own failure line.
    if (!lookup.facts)
        SystemAudioTapSpike::spikeLog(folder, (role == CaptureDeviceRole::input ? QStringLiteral("defaultDevice(source) → ")
                                                                                 : QStringLiteral("defaultDevice(sink) → "))
                                                  + osStatusText(lookup.status));
    return lookup.facts;
}

// The channels of each stream a cycle of the graph carries, in order: the microphone's, then the monitor's.
QList<int> inputStreamChannelCounts(LiveCaptureGraph &graph, const DefaultDeviceFacts &output)
{
    // The microphone is listed as one channel and the output as at least one, so a microphone with
    // a stereo output is logged as "1ch+2ch".
    QList<int> counts;
    if (graph.inputDevice())
        counts << 1;
    counts << std::max(output.channels, 1);
    return counts;
}

// Works from any stage of a run, since each object is undone only if it was made. After a full
// recording run() has already torn the graph down, so the graph's tearDown() has to accept a
// second call.
void tearDown(const QString &folder, SpikeObjects &objects)
{
    QObject::disconnect(objects.quitWatch);
    objects.keepAlive.reset();
    if (objects.graph) {
        objects.graph->tearDown();
        objects.graph.reset();
        SystemAudioTapSpike::spikeLog(folder, QStringLiteral("teardown: destroy aggregate → ") + osStatusText(0));
    }
    // Restoring comes after the graph is gone, so this app's playback does not return to the
    // default sink while its monitor is still being captured.
    if (objects.detour && objects.diverted)
        SystemAudioTapSpike::spikeLog(folder, QStringLiteral("teardown: destroy tap → ") + osStatusText(objects.detour->restore()));
    objects.detour.reset();
    SystemAudioTapSpike::spikeLog(folder, QStringLiteral("DONE — exiting"));
}

} // namespace

// An empty result means there is no data folder: the log then goes to the printed output only, and
// the run fails at step 7.
QString SystemAudioTapSpike::spikeFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Quorvel/spike");
}

void SystemAudioTapSpike::spikeLog(const QString &folder, const QString &message)
{
    // Printed first, so the message is seen even when the log file cannot be opened.
    printLine(QStringLiteral("[spike] ") + message);
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Opened for appending and closed again for each message, so earlier runs' lines are kept and
    // none of this run's is left unwritten when the process exits abruptly.
    QFile log(folder + QStringLiteral("/spike.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    log.write((u'[' + QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QStringLiteral("] ") + message + u'\n').toUtf8());
}

// Blocks its thread for the whole recording, so it belongs on a worker. Returns the recording's
// path after a full run, and an empty string when a step failed.
QString SystemAudioTapSpike::run(const Run &run)
{
    const QString &folder = run.spikeFolder;
    const auto log = [&folder](const QString &message) { spikeLog(folder, message); };
    SpikeObjects objects;
    // A quit ends the recording early, so the run still reports and tears down (the own-playback sink would
    // otherwise stay on the server) before the app is gone; the app waits for its worker threads.
    struct QuitFlag
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool quitting = false;
    };
    // Shared with the quit handler, so the flag stays alive for as long as either side can use it.
    auto quit = std::make_shared<QuitFlag>();
    // The direct connection runs the handler inside aboutToQuit itself, since a queued call might
    // not be delivered by an event loop that is ending.
    if (QCoreApplication *app = QCoreApplication::instance())
        objects.quitWatch = QObject::connect(
            app, &QCoreApplication::aboutToQuit, app,
            [quit] {
                {
                    // Set under the mutex, so the change cannot fall between the waiter's check of
                    // the flag and its going to sleep, where the notification would be lost.
                    std::lock_guard guard(quit->mutex);
                    quit->quitting = true;
                }
                quit->changed.notify_all();
            },
            Qt::DirectConnection);

    // A keep-alive that fails to start is only logged, and the run goes on without it.
    try {
        objects.keepAlive = SilentOutputStream::start();
        log(QStringLiteral("keep-alive: silent output stream running"));
    } catch (const CaptureGraphError &failure) {
        log(QStringLiteral("keep-alive: failed to start silent output — ") + failure.detail() + QStringLiteral(" (")
            + osStatusText(failure.status()) + u')');
    }

    // Step 1: this process as the sound server knows it.
    int status = 0;
    // Either call can come back empty, and `status` then holds the reason that is logged.
    objects.detour = OwnPlaybackDetour::connect(&status);
    const std::optional<quint32> ownClient = objects.detour ? objects.detour->ownClient(&status) : std::nullopt;
    if (!ownClient) {
        log(QStringLiteral("translatePIDToProcessObject → ") + osStatusText(status));
        log(QStringLiteral("FAIL step 1: could not translate own PID to process object"));
        tearDown(folder, objects);
        return {};
    }
    log(QStringLiteral("step 1 OK: own process object = ") + QString::number(*ownClient));

    // Step 2: what the tap leaves out (this process's playback), under a fresh identifier.
    const QString tapUuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Step 3 adds this identifier to the sink's name, so the null sinks of two runs can be told
    // apart.
    log(QStringLiteral("step 2 OK: tap description uuid = ") + tapUuid);

    // Step 3: this process's playback goes to a null sink of its own, out of the default sink's monitor.
    const std::optional<quint32> module = objects.detour->divert(run.ownProcess, tapName + u' ' + tapUuid, &status);
    if (!module) {
        log(QStringLiteral("FAIL step 3: load-module module-null-sink → ") + osStatusText(status)
            + QStringLiteral(" (no sound server, or it refused the null sink — this is the NO-GO signal)"));
        tearDown(folder, objects);
        return {};
    }
    // From here on tearDown() has to restore the playback; set any earlier, it would try to undo a
    // divert that never happened.
    objects.diverted = true;
    log(QStringLiteral("step 3 OK: process tap created, id = ") + QString::number(*module)
        + QStringLiteral(" (this app's playback set aside: ") + QString::number(objects.detour->movedStreams())
        + QStringLiteral(" stream(s) so far)"));

    // Step 4: the default microphone and output.
    const std::optional<DefaultDeviceFacts> microphone = defaultDeviceUID(folder, CaptureDeviceRole::input);
    if (!microphone) {
        log(QStringLiteral("FAIL step 4: no default input device UID"));
        tearDown(folder, objects);
        return {};
    }
    const std::optional<DefaultDeviceFacts> output = defaultDeviceUID(folder, CaptureDeviceRole::output);
    if (!output) {
        log(QStringLiteral("FAIL step 4: no default output device UID"));
        tearDown(folder, objects);
        return {};
    }
    log(QStringLiteral("step 4 OK: mic UID = ") + microphone->name + QStringLiteral(", output UID = ") + output->name);

    // Step 5: the microphone and the monitor joined on one capture thread, paced by the monitor: the meeting
    // recorder's own graph.
    static PulseCaptureGraphHost host;
    // The sink has no state yet, so cycles that arrive before step 7 are dropped. That lets the
    // graph run before the file exists.
    auto sink = std::make_shared<SpikeCycleSink>();
    try {
        objects.graph = host.buildGraph(sink, std::nullopt, MicrophoneNeed::required);
    } catch (const CaptureGraphError &failure) {
        // These two kinds mean that the monitor or the server itself cannot be used; other
        // failures are logged without the NO-GO text.
        const bool noGo = failure.kind() == CaptureGraphFailure::systemAudioRefused
            || failure.kind() == CaptureGraphFailure::serverUnavailable;
        log(QStringLiteral("FAIL step 5: capture graph (") + failure.sentence() + QStringLiteral(") → ")
            + osStatusText(failure.status())
            + (noGo ? QStringLiteral(" (the default sink's monitor cannot be opened — this is the NO-GO signal)") : QString()));
        tearDown(folder, objects);
        return {};
    }
    log(QStringLiteral("step 5 OK: aggregate device id = ") + QString::number(objects.graph->outputDevice()) + QStringLiteral(" (")
        + output->name + QStringLiteral(".monitor")
        + (objects.graph->inputDevice() ? QStringLiteral(" with the microphone") : QStringLiteral(" without a microphone"))
        + QStringLiteral(" on one capture thread)"));

    // Step 6: the rate and the streams, for the person watching.
    const double rate = host.audioDeviceNominalSampleRate(objects.graph->outputDevice()).value_or(48000.0);
    QStringList counts;
    for (const int channels : inputStreamChannelCounts(*objects.graph, *output))
        counts << QString::number(channels) + QStringLiteral("ch");
    log(QStringLiteral("step 6 OK: aggregate rate=") + rateText(rate) + QStringLiteral("Hz input buffers=")
        + counts.join(u'+') + QStringLiteral(" (expect mic first, tap 2ch last)"));

    // Step 7: the file and the capture.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        // The run gets this far without a folder because everything before it only logs; the
        // recording is the first thing that needs one.
        log(QStringLiteral("FAIL step 7: could not create spike directory: ")
            + (folder.isEmpty() ? QStringLiteral("no data folder on this computer") : folder));
        tearDown(folder, objects);
        return {};
    }
    // The name carries the time in whole seconds, so runs started in different seconds keep
    // separate files.
    const QString path = folder + QStringLiteral("/spike_") + QString::number(QDateTime::currentSecsSinceEpoch())
        + QStringLiteral(".caf");
    QString error;
    // The file is created with the rate logged in step 6, 48,000 when the host gave none. The
    // duration in step 8 divides by the same figure.
    std::unique_ptr<CafFileWriter> writer = CafFileWriter::create(path, rate, &error);
    if (!writer) {
        log(QStringLiteral("FAIL step 7: CAF file create: ") + error);
        tearDown(folder, objects);
        return {};
    }
    // The state dates callbacks from its own making, so "lastAt" counts from about the start of
    // the recording, not from the start of the run.
    auto state = std::make_shared<SpikeCaptureState>(std::make_unique<CafRecording>(std::move(writer)), Clock::system(),
                                                     &printLine);
    // Recording begins here: the next cycle goes to the file.
    sink->attach(state);
    log(QStringLiteral("step 7 OK: recording ") + QString::number(run.recording.count()) + QStringLiteral("s → ") + path);
    log(QStringLiteral("           SPEAK and PLAY MUSIC now (headphones on = the real test)"));
    {
        std::unique_lock lock(quit->mutex);
        // Ends when the time is up or a quit is flagged. The flag is checked before the first
        // wait, so a quit during an earlier step ends the recording at once, and a spurious
        // wake-up does not.
        quit->changed.wait_for(lock, run.recording, [&quit] { return quit->quitting; });
    }
    // The order matters: the graph stops, the sink lets go of the state, the figures are read, and
    // then the file is closed. They are therefore final when read, and the file is closed before
    // the log suggests opening it.
    objects.graph->tearDown();
    sink->attach(nullptr);

    const SpikeCaptureState::FramesAndPeaks written = state->framesAndPeaks();
    const SpikeCaptureState::Callbacks callbacks = state->callbacks();
    state->closeFile();

    // Step 8: what arrived.
    const double duration = double(written.frames) / rate;
    // Callbacks that came without frames point to a stream that ran but carried nothing, while a
    // small "lastAt" shows that cycles stopped early.
    log(QStringLiteral("step 8: callbacks=") + QString::number(callbacks.total) + QStringLiteral(" zeroFrame=")
        + QString::number(callbacks.zeroFrame) + QStringLiteral(" lastAt=+") + QString::asprintf("%.1f", callbacks.lastAt) + u's');
    QStringList peaks;
    // Numbered in stream order, so with a microphone buf0 is the microphone and the last one the
    // monitor.
    for (qsizetype i = 0; i < written.peaks.size(); ++i)
        peaks << QStringLiteral("buf") + QString::number(i) + u'=' + QString::asprintf("%.3f", double(written.peaks[i]));
    log(QStringLiteral("step 8: wrote ") + QString::number(written.frames) + QStringLiteral(" frames (")
        + QString::asprintf("%.1f", duration) + QStringLiteral("s), per-stream peaks: ") + peaks.join(u' '));
    log(QStringLiteral("step 8: verify with: ffprobe \"") + path + QStringLiteral("\" && xdg-open \"") + folder + u'"');
    // Allows a shortfall of 1 s: a 10 s recording warns below 9.0 s. A recording cut short by a
    // quit can set it off too.
    if (duration < double(run.recording.count()) - 1.0)
        log(QStringLiteral("WARN: fewer frames than expected — IOProc stalled or device dropped"));
    // Nothing here compares the peaks with 0.01; that is left to the reader, who knows whether
    // music was playing.
    log(QStringLiteral("PASS if: duration ≈ ") + QString::number(run.recording.count())
        + QStringLiteral("s AND the LAST stream peak > 0.01 while system audio played"));
    tearDown(folder, objects);
    return path;
}

bool SystemAudioTapSpike::runIfRequested(const QStringList &arguments)
{
    // The flag holds for the life of the process, so repeated calls cannot arm a second recording.
    static bool started = false;
    if (started || !hasLaunchSwitch(arguments, QStringLiteral("--spike-system-audio")))
        return false;
    started = true;
    const QString folder = spikeFolder();
    spikeLog(folder, QStringLiteral("armed — starting in 2s (play music or a video and get ready to speak)"));
    // The head start runs on the event loop's clock: no worker is held asleep for it.
    static std::unique_ptr<ClockTimer> headStart = Clock::system().singleShot(std::chrono::seconds(2), [folder] {
        // The timer's callback only hands the work over, because run() blocks until the recording
        // ends and the event loop has to stay free to notice a quit. Letting go of the future does
        // not wait for the job.
        [[maybe_unused]] QFuture<void> running = QtConcurrent::run([folder] {
            run(Run{folder, qint64(::getpid())});
            // Status 0 whatever the outcome: the log is the verdict. A quick exit: the app's objects stay as they
            // are rather than being destroyed under its running threads.
            std::fflush(nullptr);
            // quick_exit() skips static destructors and is not bound to flush C streams, so the
            // printed lines are flushed first.
            std::quick_exit(0);
        });
    });
    return true;
}

} // namespace quorvel
