/*
 * Measures how long the UI thread and the frame swaps stall while the map is recentred, either on
 * a loaded map or while boards still arrive. Both coroutines poll for the state they need, create
 * one ActionMeter on the main window and await its actions one at a time, logging a line for each.
 * The meter collects stamps and the free functions reduce them to the longest step. Model and
 * screen are weak pointers, tested again after suspensions because either may be gone by then.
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
const QString loadingProbeTag = QStringLiteral("🧪 [dodor-loading-probe] ");
const QString loadingReportName = QStringLiteral("dodor-loading.txt");
constexpr auto stampInterval = 5ms;
constexpr auto actionSpan = 1500ms;
// At 500 ms a poll this waits two minutes at most for the whole map.
constexpr int readyPolls = 240;
// The boards arrive within seconds of the home board: polled closely so the actions start while they do.
constexpr int loadingPolls = 6000;
constexpr auto loadingActionSpan = 700ms;
// Forty actions of 0.7 s bound the loading run to roughly 28 s even if the boards never finish.
constexpr int loadingActionCap = 40;

// Frames are swapped on the render thread; the stamps are read on the UI thread.
struct FrameStamps
{
    std::mutex lock;
    QList<qint64> stamps;
};

} // namespace

// Stamps 0, 16, 80, 96 give 64. Only the space between two stamps counts, so the time before the
// first frame and after the last one is not part of the result.
qint64 longestGap(const QList<qint64> &stamps)
{
    qint64 longest = 0;
    for (qsizetype i = 1; i < stamps.size(); ++i)
        longest = std::max(longest, stamps.at(i) - stamps.at(i - 1));
    return longest;
}

// The work returned belongs to the step with the longest wall time, not to the step with the most
// work. Stamps (0, 0), (5, 1), (65, 41), (70, 42) give {60, 40}: 60 ms held, 40 of them spent by
// the thread itself. Of equal steps the first is kept.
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

namespace {

// Stamps the UI thread every 5 ms with its processor time, and every frame the window swaps, over one action.
class ActionMeter
{
public:
    explicit ActionMeter(QQuickWindow *window)
        : m_frames(std::make_shared<FrameStamps>())
    {
        // Started before the connection is made because the lambda copies the timer: the copy
        // keeps the same start, so frame stamps and thread stamps count from one zero.
        m_since.start();
        // The direct connection runs the lambda on the thread that emits the signal. A queued one
        // would stamp a frame only when the UI thread got round to it, which would distort the
        // very gaps being measured. The lambda shares ownership of the list, so the list does not
        // depend on the meter's lifetime.
        m_stamping = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [frames = m_frames, since = m_since] {
                const std::lock_guard guard(frames->lock);
                frames->stamps.append(since.elapsed());
            },
            Qt::DirectConnection);
    }
    ~ActionMeter() { QObject::disconnect(m_stamping); }
    // A copy's destructor would cut the connection the original still relies on.
    ActionMeter(const ActionMeter &) = delete;
    ActionMeter &operator=(const ActionMeter &) = delete;

    // Runs the action, then lets it play out for `span`; the action's report line.
    QCoro::Task<QString> act(QString name, std::function<void()> action, std::chrono::milliseconds span)
    {
        Clock &clock = Clock::system();
        // One stamp before the action and one after the span enclose everything, so a hold shows
        // even if the repeating timer never got to fire.
        QList<ThreadStamp> uiStamps{stamp()};
        {
            const std::lock_guard guard(m_frames->lock);
            // Frames swapped before this action are dropped; otherwise the pause between two
            // actions would count as a gap.
            m_frames->stamps.clear();
        }
        // While the thread is busy no tick arrives, and the hold appears as a wide step between
        // two stamps. The callback refers to the local list, so the timer is declared after it and
        // is destroyed before it.
        const std::unique_ptr<ClockTimer> stamper =
            clock.repeating(stampInterval, [this, &uiStamps] { uiStamps.append(stamp()); });
        action();
        co_await clock.sleep(span);
        uiStamps.append(stamp());
        QList<qint64> frameStamps;
        {
            const std::lock_guard guard(m_frames->lock);
            // Copied under the lock because the window may go on swapping frames while the line is
            // built.
            frameStamps = m_frames->stamps;
        }
        co_return actionLine(name, uiStamps, frameStamps);
    }

private:
    // The processor clock is that of the calling thread, so this has to run on the UI thread.
    // Whole milliseconds are kept: 2 s and 345678901 ns become 2345.
    ThreadStamp stamp() const
    {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return ThreadStamp{m_since.elapsed(), qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000};
    }

    QElapsedTimer m_since;
    std::shared_ptr<FrameStamps> m_frames;
    QMetaObject::Connection m_stamping;
};

} // namespace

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
    // Asked again because the polling may have ended by running out, and because the test also
    // guards the model before it is dereferenced.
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

    ActionMeter meter(window);
    // Filled in after the first action and captured by reference later; each action is awaited to
    // its end, so the local outlives its use.
    QString record;
    report.log(co_await meter.act(
        QStringLiteral("centring on a project"),
        [&] {
            if (model)
                model->centerOn(project->id, true);
        },
        actionSpan));
    // The exploration is read only after centring on the project. The first document of that
    // project which the model can centre on is taken.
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
    report.log(co_await meter.act(
        QStringLiteral("centring on a record"),
        [&] {
            if (model)
                model->centerOn(record, true);
        },
        actionSpan));
    report.log(co_await meter.act(
        QStringLiteral("Escape back"),
        [&] {
            if (screen)
                screen->handleEscape();
        },
        actionSpan));
    // Read before the next action, which clears the centre: Escape from a record has to lead back
    // to its project.
    const bool backOnProject = model && model->centerId() == project->id;
    report.log(co_await meter.act(
        QStringLiteral("the whole dodor"),
        [&] {
            if (model)
                model->clearSelection();
        },
        actionSpan));
    const bool whole = model && !model->centerId();
    // The verdict looks only at where the map ended up; the timings are reported without a limit.
    report.log(backOnProject && whole ? passLine(QStringLiteral("four actions ran"))
                                      : failLine(QStringLiteral("Escape or the whole dodor left the wrong centre")));
    quitAfterReport(report.lines(), reportName);
}

QCoro::Task<> runWhileLoading(QPointer<DodorMapViewModel> model, QPointer<DodorMapViewState> screen)
{
    ProbeReport report(loadingProbeTag);
    Clock &clock = Clock::system();
    // The home board is in and the project boards are still arriving: the network shows the projects.
    const auto loading = [&] {
        // The optional counts as true when it holds a project, so the run starts only once there
        // is something to centre on.
        return model && model->hasLoadedHome() && model->isLoadingNetwork() &&
               DodorFlightProbe::chooseProject(model->network().graph.nodes);
    };
    for (int poll = 0; poll < loadingPolls && !loading(); ++poll)
        co_await clock.sleep(20ms);
    QPointer<QQuickWindow> window = probeMainWindow();
    // Tested anew: the boards may have finished, or the polls run out, without the loading state
    // being caught.
    if (!loading() || !window || !screen) {
        report.log(failedLine(QStringLiteral("no dodor loading its boards in a shown window")));
        quitAfterReport(report.lines(), loadingReportName);
        co_return;
    }
    ActionMeter meter(window);
    int actions = 0;
    // The state is checked between actions only, so the last action may play on after the boards
    // have arrived.
    while (model && model->isLoadingNetwork() && actions < loadingActionCap) {
        // Even counts centre and odd ones clear: 0 centres, 1 shows the whole map, 2 centres
        // again.
        const bool centre = actions % 2 == 0;
        // Chosen again each round, since boards that arrived meanwhile can change which project
        // has the most entries.
        const std::optional<DodorMapNode> project = DodorFlightProbe::chooseProject(model->network().graph.nodes);
        report.log(co_await meter.act(
            centre ? QStringLiteral("centring on a project while loading") : QStringLiteral("the whole dodor while loading"),
            [&] {
                if (!model)
                    return;
                if (centre && project)
                    model->centerOn(project->id, true);
                else
                    model->clearSelection();
            },
            loadingActionSpan));
        ++actions;
    }
    report.log(actions > 0 && model ? passLine(QStringLiteral("%1 actions ran while the boards loaded").arg(actions))
                                    : failLine(QStringLiteral("the boards finished loading before the first action")));
    quitAfterReport(report.lines(), loadingReportName);
}

} // namespace DodorActionsProbe

} // namespace quorvel
