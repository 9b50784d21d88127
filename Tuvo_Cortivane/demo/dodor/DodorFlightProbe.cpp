/*
 * Records the camera during one animated centring and judges from the samples whether the flight
 * was long enough, zoomed one way and faded the backdrop. The coroutine waits for a loaded map and
 * a resting camera, samples the first flight, then clears the centre and flies again only for
 * pictures, so taking them cannot slow the measured flight. The starting scale has to be read at
 * rest, before the centring begins. Analysis works on the collected samples alone, and each way
 * out of the run writes the report and quits.
 */
#include "DodorFlightProbe.h"

#include "ProbeFrame.h"

#include "DodorMapViewModel.h"
#include "dodormap/DodorMapCanvasEngine.h"
#include "WindowSnapshot.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <chrono>

namespace quorvel {

namespace DodorFlightProbe {

namespace {

using namespace std::chrono_literals;

const QString probeTag = QStringLiteral("🧪 [dodor-flight-probe] ");
const QString reportName = QStringLiteral("dodor-flight.txt");
// Changes up to this size count as standing still: 1.0000 to 1.0004 is no movement, and a drift
// that small the wrong way does not break the one-way rule.
constexpr double scaleStep = 0.0005;
// One minute of 500 ms polls for loading; the same count also caps the attempts to bring the map
// to rest.
constexpr int readyPolls = 120;
// A loaded machine draws fewer frames, and the engine moves no more than one short step a frame: a camera can
// take many times its usual time to come to rest.
constexpr qint64 restCeilingMs = 30000;

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QCoro::Task<> pause(Clock::Duration duration)
{
    co_await Clock::system().sleep(duration);
}

void snapshot(int moment, QQuickWindow *window)
{
    if (window)
        WindowSnapshot::writePNG(window, QStringLiteral("dodor-flight-%1").arg(moment));
}

// Unlike the common report, this file ends with a newline, and the console names the outcome.
void writeAndQuit(const QStringList &lines)
{
    const QString folder = probeReportFolder();
    QString error;
    if (folder.isEmpty())
        error = QStringLiteral("no data folder");
    else if (!QDir().mkpath(folder))
        error = QStringLiteral("could not create %1").arg(folder);
    else {
        QSaveFile file(QDir(folder).filePath(reportName));
        // The steps run in order and stop at the first failure, so the error text belongs to the
        // step that failed. Nothing appears under the report's name until commit succeeds.
        if (!file.open(QIODevice::WriteOnly) || file.write(reportText(lines)) < 0 || !file.commit())
            error = file.errorString();
    }
    if (error.isEmpty())
        printProbeLine(probeTag + QStringLiteral("wrote ") + QDir(folder).filePath(reportName));
    else
        printProbeLine(probeTag + QStringLiteral("report write failed: ") + error);
    // Queued rather than called directly, so the calling coroutine can finish its current turn
    // before the event loop ends.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

// The focus undoes the camera's offset and zoom: offset (-300, 120) at scale 1.5 gives (200, -80).
// The scale must not be zero.
Sample sampleAt(qint64 ms, const DodorMapCanvasEngine &engine)
{
    const double scale = engine.camera.scale;
    return Sample{ms, scale, QPointF(-engine.camera.offset.x() / scale, -engine.camera.offset.y() / scale),
                  engine.emphasisBlend};
}

// Waits until the camera and the backdrop are still, so a flight measured starts from rest rather than
// from the end of the framing before it. The screen reacts to the model a turn later: one pause first.
QCoro::Task<bool> cameraAtRest(std::shared_ptr<DodorMapCanvasEngine> engine)
{
    // The shared pointer taken by value keeps the engine alive through the pauses. The ceiling is
    // tested before each pause, so the wait can overrun it by one pause; false means the camera
    // was still moving.
    QElapsedTimer waited;
    waited.start();
    do {
        if (waited.elapsed() > restCeilingMs)
            co_return false;
        co_await pause(50ms);
    } while (engine->isCameraAnimating() || engine->emphasisAnimating);
    co_return true;
}

} // namespace

bool isRequested()
{
    // The arguments are searched on the first call only; later calls return the stored answer.
    static const bool requested = hasLaunchSwitch(QCoreApplication::arguments(), QStringLiteral("--probe-dodor-flight"));
    return requested;
}

// Compares neighbouring samples, so they must be in time order. Fewer than two samples leave the
// flight at 0 ms, which cannot pass.
Analysis analyse(const QList<Sample> &samples, double startScale, double endScale)
{
    Analysis analysis;
    std::optional<qsizetype> firstMoving;
    std::optional<qsizetype> lastMoving;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        if (std::abs(samples[i].scale - samples[i - 1].scale) > scaleStep) {
            // The first index is kept once set, while the last one moves on with every change.
            firstMoving = firstMoving.value_or(i);
            lastMoving = i;
        }
        // The direction comes from the two end scales, not from the samples; equal scales are
        // treated as zooming in.
        const bool zoomingIn = endScale >= startScale;
        const bool held = zoomingIn ? samples[i].scale >= samples[i - 1].scale - scaleStep
                                    : samples[i].scale <= samples[i - 1].scale + scaleStep;
        analysis.monotonic = analysis.monotonic && held;
    }
    // The flight begins at the sample before the first change. Scales 1.0, 1.0, 1.2, 1.5, 1.5
    // taken at 0, 50, 100, 150 and 200 ms first move at index 2 and last at index 3, which gives
    // 150 - 50 = 100 ms.
    if (firstMoving)
        analysis.flightMs = samples[*lastMoving].ms - samples[*firstMoving - 1].ms;
    // Counts samples caught mid-fade, leaving out those almost fully clear or fully dimmed. A
    // backdrop that jumps from 0 to 1 gives none and fails the test for three.
    analysis.partialDimFrames = int(std::count_if(samples.cbegin(), samples.cend(), [](const Sample &sample) {
        return sample.blend > 0.02 && sample.blend < 0.98;
    }));
    return analysis;
}

QStringList analysisLines(const QList<Sample> &samples, double startScale, double endScale)
{
    QStringList lines;
    for (const Sample &sample : samples)
        lines << QString::asprintf("%4lld ms  scale %.3f  focus (%.0f, %.0f)  dim %.2f", static_cast<long long>(sample.ms),
                                   sample.scale, sample.focus.x(), sample.focus.y(), sample.blend);
    const Analysis analysis = analyse(samples, startScale, endScale);
    lines << QStringLiteral("scale ") + QString::asprintf("%.3f → %.3f", startScale, endScale)
                 + QStringLiteral(", flight %1 ms, %2, %3 frames of partial dim")
                       .arg(analysis.flightMs)
                       .arg(analysis.monotonic ? QStringLiteral("monotonic") : QStringLiteral("NOT monotonic"))
                       .arg(analysis.partialDimFrames);
    lines << (analysis.passed() ? QStringLiteral("PASS")
                                : failedLine(QStringLiteral("expected a ≥400 ms monotonic flight with a fading backdrop")));
    return lines;
}

std::optional<DodorMapNode> chooseProject(const QList<DodorMapNode> &nodes)
{
    std::optional<DodorMapNode> chosen;
    for (const DodorMapNode &node : nodes) {
        if (node.kind.kind != DodorMapNode::Kind::Case::project || node.isUnfiled)
            continue;
        // The tie rule makes the choice independent of the list's order: with counts 12, 30, 30
        // and ids a, b, c the result is c.
        if (!chosen || node.entryCount > chosen->entryCount
            || (node.entryCount == chosen->entryCount && node.id > chosen->id))
            chosen = node;
    }
    return chosen;
}

QByteArray reportText(const QStringList &lines)
{
    // An empty list still yields a single newline.
    return (lines.join(u'\n') + u'\n').toUtf8();
}

QCoro::Task<> run(QPointer<DodorMapViewModel> model, std::shared_ptr<DodorMapCanvasEngine> engine)
{
    ProbeReport report(probeTag);
    const auto ready = [&] { return model && model->hasLoadedHome() && !model->network().graph.nodes.isEmpty(); };
    for (int poll = 0; poll < readyPolls && !ready(); ++poll)
        co_await pause(500ms);
    // A closed model also makes the readiness test false, so it is ruled out before the next
    // branch dereferences it.
    if (!model) {
        report.log(failedLine(QStringLiteral("dodor never loaded (signed in?)")));
        writeAndQuit(report.lines());
        co_return;
    }
    if (!ready()) {
        if (!model->hasLoadedHome()) {
            report.log(failedLine(QStringLiteral("dodor never loaded (signed in?)")));
            writeAndQuit(report.lines());
            co_return;
        }
        // The home board is in but the graph is still empty: one last wait, after which the
        // missing project is reported if nothing came.
        co_await pause(6s);
    }
    const std::optional<DodorMapNode> project = model ? chooseProject(model->network().graph.nodes) : std::nullopt;
    if (!project) {
        report.log(failedLine(QStringLiteral("no project to centre")));
        writeAndQuit(report.lines());
        co_return;
    }
    QQuickWindow *window = probeMainWindow();
    // A focus restored late (its board arrives after the map's first load on a busy machine) centres the map
    // again by itself: clear until the map rests with no centre, or the flight would start where it ends.
    bool rested = false;
    // Each round clears the centre, waits for stillness and then looks again, because a centre may
    // have come back during the wait. A camera that exceeds its ceiling ends the loop at once.
    for (int attempt = 0; model && !rested && attempt < readyPolls; ++attempt) {
        if (model->centerId())
            model->clearSelection();
        if (!co_await cameraAtRest(engine))
            break;
        rested = model && !model->centerId();
    }
    if (!rested || !model) {
        report.log(failedLine(QStringLiteral("the camera never came to rest before the flight")));
        writeAndQuit(report.lines());
        co_return;
    }

    const double startScale = engine->camera.scale;
    report.log(QStringLiteral("centring %1 (%2 records) from scale %3")
                   .arg(project->label)
                   .arg(project->entryCount)
                   .arg(QString::asprintf("%.3f", startScale)));
    // Reads the model at each call, so the same helper serves the lines before and after the
    // flight.
    const auto centre = [&] { return model && model->centerId() ? *model->centerId() : QStringLiteral("nil"); };
    const qsizetype recordNodes = model->recordGraph().nodes.size();
    report.log(QStringLiteral("before: active %1, key %2, graph %3 nodes, display %4 nodes, centre %5, tweening %6")
                   .arg(flag(QGuiApplication::applicationState() == Qt::ApplicationActive),
                        flag(window && window->isActive()))
                   .arg(engine->graph.nodes.size())
                   .arg(recordNodes)
                   .arg(centre(), flag(engine->isCameraAnimating())));

    QElapsedTimer sinceStart;
    sinceStart.start();
    // No suspension lies between the last test of the model and this call, so the pointer still
    // holds.
    model->centerOn(project->id, true);
    // At least 1200 ms are sampled even if the animation flags are not raised yet at the start;
    // after that, sampling goes on while something moves. At 50 ms a pause, the minimum span holds
    // about 24 samples at most.
    QList<Sample> samples;
    // The whole flight, however long a loaded machine makes it.
    while (sinceStart.elapsed() < 1200
           || ((engine->isCameraAnimating() || engine->emphasisAnimating) && sinceStart.elapsed() < restCeilingMs)) {
        samples << sampleAt(sinceStart.elapsed(), *engine);
        co_await pause(50ms);
    }
    // Read after the loop, so it can be slightly later than the last sample.
    const double endScale = engine->camera.scale;
    if (!model) {
        report.log(failedLine(QStringLiteral("the dodor map closed during the flight")));
        writeAndQuit(report.lines());
        co_return;
    }
    const QString exploration =
        model->exploration() ? model->exploration()->constellation.centerId.left(8) : QStringLiteral("nil");
    report.log(QStringLiteral("after: graph %1 nodes, display %2 nodes, centre %3, exploration %4, tweening %5, motionTime %6")
                   .arg(engine->graph.nodes.size())
                   .arg(model->recordGraph().nodes.size())
                   .arg(centre(), exploration, flag(engine->isCameraAnimating()),
                        QString::asprintf("%.1f", engine->motionTime)));
    model->clearSelection();
    // The answer is not used: the second flight goes ahead even if the camera is still moving at
    // the ceiling.
    co_await cameraAtRest(engine);

    window = probeMainWindow();
    // Taken before the centring call, as the picture of the starting view.
    snapshot(0, window);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    if (model)
        model->centerOn(project->id, true);
    QSet<int> taken;
    while (taken.size() < 3 && sinceSecond.elapsed() < 3000) {
        const qint64 elapsed = sinceSecond.elapsed();
        // Each moment is taken at the first poll that reaches it, and the picture is named after
        // the moment, not the true time. If one poll comes at 450 ms with none taken, both 150 and
        // 400 are taken in that pass.
        for (const int moment : {150, 400, 1000})
            if (elapsed >= moment && !taken.contains(moment)) {
                taken.insert(moment);
                snapshot(moment, probeMainWindow());
            }
        co_await pause(20ms);
    }

    // These are the samples of the first flight, so the pictures have no bearing on the verdict,
    // which closes the report.
    for (const QString &line : analysisLines(samples, startScale, endScale))
        report.log(line);
    writeAndQuit(report.lines());
}

} // namespace DodorFlightProbe

} // namespace quorvel
