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
constexpr int readyPolls = 240;

QQuickWindow *mainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->objectName().startsWith(QStringLiteral("main")) && window->isVisible())
            return qobject_cast<QQuickWindow *>(window);
    return nullptr;
}

// Frames are swapped on the render thread; the stamps are read on the UI thread.
struct FrameStamps
{
    std::mutex lock;
    QList<qint64> stamps;
};

} // namespace

qint64 longestGap(const QList<qint64> &stamps)
{
    qint64 longest = 0;
    for (qsizetype i = 1; i < stamps.size(); ++i)
        longest = std::max(longest, stamps.at(i) - stamps.at(i - 1));
    return longest;
}

QString actionLine(const QString &name, const QList<qint64> &uiStamps, const QList<qint64> &frameStamps)
{
    return QStringLiteral("%1: UI thread held %2 ms, longest gap between frames %3 ms (%4 frames)")
        .arg(name)
        .arg(longestGap(uiStamps))
        .arg(longestGap(frameStamps))
        .arg(frameStamps.size());
}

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
    const std::optional<DodorMapNode> project =
        ready() ? DodorFlightProbe::chooseProject(model->network().graph.nodes) : std::nullopt;
    QPointer<QQuickWindow> window = mainWindow();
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
    const QMetaObject::Connection stamping = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [frames, since] {
            const std::lock_guard guard(frames->lock);
            frames->stamps.append(since.elapsed());
        },
        Qt::DirectConnection);

    const auto act = [&](QString name, std::function<void()> action) -> QCoro::Task<> {
        QList<qint64> uiStamps{since.elapsed()};
        {
            const std::lock_guard guard(frames->lock);
            frames->stamps.clear();
        }
        const std::unique_ptr<ClockTimer> stamper =
            clock.repeating(stampInterval, [&uiStamps, &since] { uiStamps.append(since.elapsed()); });
        action();
        co_await clock.sleep(actionSpan);
        uiStamps.append(since.elapsed());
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
