/*
 * Times how long a recorder takes to start and to deliver its first frame, and writes the result
 * as a short text report. The steps run in one coroutine: name the default devices off the UI
 * thread, start a recorder, poll until it holds audio, read its duration 2 s later and cancel it.
 * Times are taken from two points, just before the start call and just after it returns. The
 * launch-switch function runs this detached, and the writer asks the app to quit afterwards.
 */
#include "MeetingStartProbe.h"

#include "MeetingProbeRecorders.h"
#include "audio/DefaultDevices.h"
#include "MeetingCaptureEngine.h"
#include "ProbeFrame.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/OffThread.h"
#include "support/QuorvelError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

namespace quorvel {

namespace {

using namespace std::chrono_literals;

// The failure line prints this limit in whole seconds, so it follows a change here.
constexpr auto firstFrameLimit = 25s;
constexpr auto firstFramePoll = 50ms;

// The count is already in milliseconds, so 1,234 prints as "1234ms".
QString milliseconds(Clock::Duration span)
{
    return QString::asprintf("%.0fms", double(span.count()));
}

// This probe's writer: straight into the data folder, which it does not make; a failed write is ignored.
void writeMeetingStartReport(const QStringList &lines)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!base.isEmpty()) {
        // QSaveFile writes to a temporary file and puts it in place on commit(), so an earlier
        // report is replaced whole or not at all.
        QSaveFile file(base + QStringLiteral("/Quorvel/meeting-probe.txt"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(lines.join(u'\n').toUtf8());
            file.commit();
        }
    }
    // Asked for even when nothing could be written, or the app would stay open after the probe.
    // Being queued, the quit waits for the event loop instead of running inside this call.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

QCoro::Task<> runAndWriteMeetingStartReport()
{
    const QStringList lines = co_await MeetingStartProbe::run(appMeetingProbeRig(), &describeDefaultDevice);
    writeMeetingStartReport(lines);
}

} // namespace

QCoro::Task<QStringList> MeetingStartProbe::run(MeetingProbeRig rig, std::function<QString(CaptureDeviceRole)> describe)
{
    Clock &clock = *rig.clock;
    ProbeReport report(QStringLiteral("🎛️ [meeting-probe] "));
    QString input = co_await runOffThread([describe] { return describe(CaptureDeviceRole::input); });
    QString output = co_await runOffThread([describe] { return describe(CaptureDeviceRole::output); });
    report.log(QStringLiteral("default input:  ") + input);
    report.log(QStringLiteral("default output: ") + output);

    MeetingCaptureEngine engine(*rig.host, clock, rig.scratchFolder);
    // Stands in for the moment a user presses the record button.
    const Clock::Duration button = clock.monotonic();
    std::exception_ptr failure;
    try {
        co_await engine.start();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        report.log(QStringLiteral("startRecording THREW after ") + milliseconds(clock.monotonic() - button)
                   + QStringLiteral(": ") + describeError(failure));
        co_return report.lines();
    }
    const Clock::Duration returned = clock.monotonic();
    report.log(QStringLiteral("startRecording returned after ") + milliseconds(returned - button)
               + QStringLiteral(" (graph build + capture start)"));

    bool sawFrame = false;
    // Sleeps before each look, so the first-frame time is at least one 50 ms step and can be late
    // by about as much. A frame found on the last look still counts.
    do {
        co_await clock.sleep(firstFramePoll);
        sawFrame = engine.recordingDuration() > 0;
    } while (!sawFrame && clock.monotonic() - returned < firstFrameLimit);
    if (sawFrame) {
        const Clock::Duration now = clock.monotonic();
        report.log(QStringLiteral("FIRST FRAME after ") + milliseconds(now - returned) + QStringLiteral(" from the capture start, ")
                   + milliseconds(now - button) + QStringLiteral(" from the button"));
    } else {
        report.log(QStringLiteral("NO FRAMES within %1s — the capture never ran: the default sink's monitor delivered nothing.")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(firstFrameLimit).count()));
    }
    // Also runs when no frame came, so the report then shows whether audio turned up late.
    co_await clock.sleep(2s);
    report.log(QStringLiteral("duration after +2s: ") + QString::asprintf("%.2f", engine.recordingDuration()) + u's');
    engine.cancel();
    report.log(QStringLiteral("cancelled, partial file discarded"));
    co_return report.lines();
}

bool runMeetingStartProbeIfRequested(const QStringList &arguments)
{
    static bool started = false;
    if (started || !hasLaunchSwitch(arguments, QStringLiteral("--probe-meeting-start")))
        return false;
    started = true;
    fireAndForget(runAndWriteMeetingStartReport(), QStringLiteral("meeting-probe"));
    return true;
}

} // namespace quorvel
