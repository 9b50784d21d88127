/*
 * Times four moves around a loaded map and reports how long each one held the UI thread and
 * delayed frames. run waits for the map, picks a project, then passes each move to one local
 * coroutine, which collects UI stamps from a repeating timer and frame stamps from the window's
 * swap signal. The pure functions above it reduce both lists to one report line. The moves depend
 * on each other: the record comes from the exploration opened by the first, and Escape is expected
 * to lead back to that project.
 */
#include "DodorActionsProbe.h"

#include "DodorFlightProbe.h"
#include "ProbeFrame.h"

#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "support/Clock.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>

#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>

namespace quorvel {

namespace DodorActionsProbe {

namespace {

using namespace std::chrono_literals;

const QString probeTag = QStringLiteral("🧪 [dodor-actions-probe] ");
const QString reportName = QStringLiteral("dodor-actions.txt");
constexpr auto stampInterval = 5ms;
constexpr auto actionSpan = 1500ms;
// At 500 ms a poll this gives the map up to two minutes to load.
constexpr int readyPolls = 240;

// Frames are swapped on the render thread; the stamps are read on the UI thread.
struct FrameStamps
{
    std::mutex lock;
    QList<qint64> stamps;
};

} // namespace

// Stamps of 0, 16 and 50 give 34, the larger of the steps 16 and 34.
qint64 longestGap(const QList<qint64> &stamps)
{
    qint64 longest = 0;
    for (qsizetype i = 1; i < stamps.size(); ++i)
        longest = std::max(longest, stamps.at(i) - stamps.at(i - 1));
    return longest;
}

// Finds the longest wall-clock interval between neighbouring stamps and returns it with the CPU
// time used in that same interval, not the largest CPU time overall. Stamps (0, 0), (5, 1) and
// (125, 11) give {120, 10}: held for 120 ms, of which the thread worked for 10. On a tie the
// earlier interval stays.
std::pair<qint64, qint64> longestHold(const QList<ThreadStamp> &stamps)
{
    std::pair<qint64, qint64> longest{0, 0};
    for (qsizetype i = 1; i < stamps.size(); ++i) {
        const qint64 wall = stamps.at(i).wallMs - stamps.at(i - 1).wallMs;
        if (wall > longest.first)
            longest = {wall, stamps.at(i).workMs - stamps.at(i - 1).workMs};
    }
    return longest;
}

QString actionLine(const QString &name, const QList<ThreadStamp> &uiStamps, const QList<qint64> &frameStamps)
{
    const auto [held, work] = longestHold(uiStamps);
    return QStringLiteral("%1: UI thread held %2 ms (%3 ms of its own work), longest gap between frames %4 ms (%5 frames)")
        .arg(name)
        .arg(held)
        .arg(work)
        .arg(longestGap(frameStamps))
        .arg(frameStamps.size());
}

// Both arguments are QPointers because the map screen may go away during any co_await, so they are
// tested again after each wait before use.
QCoro::Task<> run(QPointer<DodorMapViewModel> model, QPointer<DodorMapViewState> screen)
{
    ProbeReport report(probeTag);
    Clock &clock = Clock::system();
    // Every project's board loaded and laid out: the actions are timed on the whole map, not on its loading.
    const auto ready = [&] {
        return model && model->hasLoadedHome() && !model->isLoadingNetwork() && !model->network().graph.nodes.isEmpty();
    };
    for (int poll = 0; poll < readyPolls && !ready(); ++poll)
        co_await clock.sleep(500ms);
    // Asked once more because the loop also ends when the polls run out.
    const std::optional<DodorMapNode> project =
        ready() ? DodorFlightProbe::chooseProject(model->network().graph.nodes) : std::nullopt;
    QPointer<QQuickWindow> window = probeMainWindow();
    if (!project || !window || !screen) {
        report.log(failedLine(QStringLiteral("no loaded dodor with a project in a shown window")));
        quitAfterReport(report.lines(), reportName);
        co_return;
    }
    // The last layout and the first cards settle before the first action.
    co_await clock.sleep(2s);

    QElapsedTimer since;
    since.start();
    const auto frames = std::make_shared<FrameStamps>();
    // The direct connection runs the lambda on the thread that emits the signal. A queued one
    // would wait for the UI thread, and a stall there would distort the very times being measured.
    // The lambda shares ownership of the stamps and copies the started timer, so it uses the same
    // zero point as the UI stamps without referring to this coroutine's locals.
    const QMetaObject::Connection stamping = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [frames, since] {
            const std::lock_guard guard(frames->lock);
            frames->stamps.append(since.elapsed());
        },
        Qt::DirectConnection);

    // The CPU clock is that of the calling thread, so this must run on the UI thread. Seconds and
    // nanoseconds become whole milliseconds: 2 s and 345,678,901 ns give 2345.
    const auto stamp = [&since] {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return ThreadStamp{since.elapsed(), qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000};
    };
    // The first stamp is taken before the action. While the action blocks the thread the timer
    // cannot fire, so the block shows up as a long interval before the next stamp.
    const auto act = [&](QString name, std::function<void()> action) -> QCoro::Task<> {
        QList<ThreadStamp> uiStamps{stamp()};
        {
            const std::lock_guard guard(frames->lock);
            frames->stamps.clear();
        }
        const std::unique_ptr<ClockTimer> stamper =
            clock.repeating(stampInterval, [&uiStamps, &stamp] { uiStamps.append(stamp()); });
        action();
        co_await clock.sleep(actionSpan);
        // Closes the last interval, so a hold that reaches the end of the span is counted too.
        uiStamps.append(stamp());
        QList<qint64> frameStamps;
        {
            const std::lock_guard guard(frames->lock);
            frameStamps = frames->stamps;
        }
        report.log(actionLine(name, uiStamps, frameStamps));
    };

    QString record;
    co_await act(QStringLiteral("centring on a project"), [&] {
        if (model)
            model->centerOn(project->id, true);
    });
    if (model && model->exploration()) {
        // A project's exploration shows its folders; their records are in its catalog.
        for (const DodorMapNode &item : std::as_const(model->exploration()->catalog))
            if (item.isDocument() && item.projectId == project->id && model->canCenter(item.id)) {
                record = item.id;
                break;
            }
    }
    if (record.isEmpty() || !model || !screen) {
        report.log(failedLine(QStringLiteral("the project's exploration shows no record")));
        quitAfterReport(report.lines(), reportName);
        co_return;
    }
    co_await act(QStringLiteral("centring on a record"), [&] {
        if (model)
            model->centerOn(record, true);
    });
    co_await act(QStringLiteral("Escape back"), [&] {
        if (screen)
            screen->handleEscape();
    });
    // Read before the next action, which is expected to clear the centre.
    const bool backOnProject = model && model->centerId() == project->id;
    co_await act(QStringLiteral("the whole dodor"), [&] {
        if (model)
            model->clearSelection();
    });
    const bool whole = model && !model->centerId();
    report.log(backOnProject && whole ? passLine(QStringLiteral("four actions ran"))
                                      : failLine(QStringLiteral("Escape or the whole dodor left the wrong centre")));
    QObject::disconnect(stamping);
    quitAfterReport(report.lines(), reportName);
}

} // namespace DodorActionsProbe

} // namespace quorvel
