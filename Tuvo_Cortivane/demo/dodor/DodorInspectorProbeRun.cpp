/*
 * Drives one scripted walk over the map screen and logs what each step did. It waits for the home
 * data, sizes the main window, centres a project and then clicks through the inspector, either
 * docked (regularWalk) or in its popover (compactWalk). Steps share one ProbeRun, whose model
 * pointer can clear during a wait and is tested again before use. What the screen asks the app to
 * open lands in a shared Recorded, filled by a notification observer and by the model's document
 * handler, so both must be in place before the first click. Failed runs and finished ones alike
 * end in writeProbeReport.
 */
#include "DodorInspectorProbe.h"

#include "ProbeAnchorView.h"

#include "DodorMapViewModel.h"
#include "MainWindowRequests.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <chrono>
#include <memory>

namespace quorvel {

namespace DodorInspectorProbe {

namespace {

using namespace std::chrono_literals;

// Checks are 500 ms apart, so loading gets at most 60 s.
constexpr int loadPolls = 120;
constexpr int windowHeight = 940;
constexpr double regularWidth = 1900;
constexpr double compactWidth = 1512;
constexpr double widestWindow = 3000;
// Below this map width, in pixels, a regular run widens its window; widenedWidth applies it
// together with the two limits beside it.
constexpr double narrowestMap = 1000;
constexpr int mostWidenings = 3;

const QString canvasAnchor = QStringLiteral("canvas");
const QString titleAnchor = QStringLiteral("title");
const QString detailsAnchor = QStringLiteral("details-button");

// Cuts the fraction off, so 812.7 reads "812pt"; "?" means the canvas anchor has no frame to
// measure.
QString mapWidth()
{
    const std::optional<QRectF> canvas = anchorFrame(canvasAnchor);
    return canvas ? QString::number(qint64(canvas->width())) + QStringLiteral("pt") : QStringLiteral("?");
}

// The width of the window holding the inspector's title (or, with no title at all, the details button).
qint64 inspectorWindowWidth()
{
    // The title comes first because it may sit in a popover window of its own; 0 stands for no
    // view or a view without a window.
    QQuickItem *view = ProbeAnchorView::find(titleAnchor);
    if (!view)
        view = ProbeAnchorView::find(detailsAnchor);
    return view && view->window() ? qint64(view->window()->width()) : 0;
}

QString onScreenWord(const QString &id, const QString &shown, const QString &hidden)
{
    return isOnScreen(id) ? shown : hidden;
}

// What the screen asked the app to open during the walk.
struct Recorded
{
    // Both stay empty until a request arrives, and a later request replaces the earlier one.
    std::optional<QString> document;
    std::optional<QUuid> project;
};

// Holds the run by reference, so it must not outlive it. The record is shared instead, because the
// model's document handler keeps its own hold on it after the walk ends.
struct Walk
{
    ProbeRun &run;
    DodorMapNode project;
    std::optional<BoardTask> taskWithRecord;
    std::shared_ptr<Recorded> recorded;
};

// Keeps the found position and sets a fixed height, then waits 1.5 s so that the layout can follow
// before anything is measured. The rectangle and the clock are held by reference across that wait,
// so callers have to await the task at once.
QCoro::Task<> sizeWindow(QQuickWindow *window, const QRect &found, double width, Clock &clock)
{
    window->setGeometry(found.x(), found.y(), int(width), windowHeight);
    co_await clock.sleep(1500ms);
}

// Logs the verdict on the recorded project first; the pause after it gives the page time to change
// before the caller looks at what is still on screen.
QCoro::Task<> navigationLines(Walk &walk)
{
    walk.run.report.log(QStringLiteral("  Open project posted navigation: ")
                        + (walk.recorded->project ? navigationVerdict(*walk.recorded->project, walk.project.id)
                                                  : QStringLiteral("NO")));
    co_await walk.run.clock.sleep(1500ms);
}

QCoro::Task<> regularWalk(Walk &walk)
{
    ProbeRun &run = walk.run;
    co_await clickAnchor(run, QStringLiteral("control: a category row (explores it)"), QStringLiteral("item-row"));
    // Exploring a category moves the centre, and the steps below are about the walk's project, so
    // the map is brought back first.
    if (!run.model || run.model->centerId() != walk.project.id)
        co_await centreAndWait(run, walk.project.id, false);
    co_await clickAnchor(run, QStringLiteral("Open tasks header"), QStringLiteral("tasks-header"));
    co_await clickAnchor(run, QStringLiteral("Open tasks header again"), QStringLiteral("tasks-header"));
    // With a header that toggles its list, two clicks only return it to where it began; the third
    // leaves it changed for the task click that follows.
    co_await clickAnchor(run, QStringLiteral("Open tasks header a third time"), QStringLiteral("tasks-header"));
    co_await clickAnchor(run, QStringLiteral("a task that came from a record"), QStringLiteral("task-with-record"));
    run.report.log(QStringLiteral("  task asked to open ")
                   + (walk.recorded->document ? recordVerdict(*walk.recorded->document, walk.taskWithRecord)
                                              : QStringLiteral("NOTHING")));
    co_await clickAnchor(run, QStringLiteral("Other projects header"), QStringLiteral("others-header"));
    co_await clickAnchor(run, QStringLiteral("Other projects header again"), QStringLiteral("others-header"));

    // Holds a copy of the node, since the model's network may change during the waits below.
    std::optional<DodorMapNode> unfiled;
    if (run.model)
        for (const DodorMapNode &node : run.model->network().graph.nodes)
            if (node.isTheme() && node.kind.parentId == u"unfiled") {
                unfiled = node;
                break;
            }
    if (unfiled) {
        if (co_await centreAndWait(run, unfiled->id, false))
            run.report.log(QStringLiteral("Unfiled category %1 centred: Open project button %2")
                               .arg(unfiled->id.left(8), onScreenWord(QStringLiteral("open-project"),
                                                                      QStringLiteral("SHOWN (it can only no-op)"),
                                                                      QStringLiteral("withheld"))));
        // Runs whether or not the category was reached, so that the Open project click below is
        // made on the walk's project.
        co_await centreAndWait(run, walk.project.id, false);
    } else {
        run.report.log(QStringLiteral("no Unfiled category in this dodor — withheld-button check not run"));
    }

    // Comes last because it may navigate away from the page that holds the other anchors.
    co_await clickAnchor(run, QStringLiteral("Open project"), QStringLiteral("open-project"));
    co_await navigationLines(walk);
    run.report.log(QStringLiteral("  after it the Dodor page is ")
                   + onScreenWord(titleAnchor, QStringLiteral("STILL ON SCREEN"), QStringLiteral("gone (navigated)")));
}

// Walks the narrow layout, where the details button opens the inspector. Words in capitals in the
// log mark the outcome that is not expected.
QCoro::Task<> compactWalk(Walk &walk)
{
    ProbeRun &run = walk.run;
    run.report.log(QStringLiteral("compact (1512pt window): docked panel %1, details button %2")
                       .arg(onScreenWord(titleAnchor, QStringLiteral("PRESENT"), QStringLiteral("absent")),
                            onScreenWord(detailsAnchor, QStringLiteral("present"), QStringLiteral("ABSENT"))));
    co_await clickAnchor(run, QStringLiteral("details button (posted click)"), detailsAnchor);
    // Read once before the fallback, so the first popover line tells what the click alone achieved
    // and the second what the fallback left.
    const bool registered = isOnScreen(titleAnchor);
    run.report.log(QStringLiteral("  popover ") + popoverState()
                   + (registered ? QString()
                                 : QStringLiteral(" — the posted click did not register; opening it programmatically")));
    if (!registered)
        co_await openPopoverProgrammatically(run);
    run.report.log(QStringLiteral("  popover ") + popoverState());
    // The header counts as opened once a task row with a record is on screen, which is also what
    // the next click needs.
    co_await clickAnchor(run, QStringLiteral("Open tasks header inside the popover"), QStringLiteral("tasks-header"),
                         [] { return isOnScreen(QStringLiteral("task-with-record")); });
    co_await clickAnchor(run, QStringLiteral("a task inside the popover"), QStringLiteral("task-with-record"));
    co_await run.clock.sleep(500ms);
    run.report.log(QStringLiteral("  task asked to open ")
                   + (walk.recorded->document ? QStringLiteral("its record") : QStringLiteral("NOTHING"))
                   + QStringLiteral("; popover ") + popoverState());
    // Opening a task may have closed the popover, and the Open project button is clicked inside
    // it.
    co_await openPopoverProgrammatically(run);
    co_await clickAnchor(run, QStringLiteral("Open project inside the popover"), QStringLiteral("open-project"));
    co_await navigationLines(walk);
    // Tests the details button, not the title: the title can vanish with the popover while the
    // page itself stays.
    run.report.log(QStringLiteral("  after it: Dodor page ")
                   + onScreenWord(detailsAnchor, QStringLiteral("STILL ON SCREEN"), QStringLiteral("gone (navigated)"))
                   + QStringLiteral("; windows: ") + windowsSummary());
}

// Ends the run with its reason as the last line; callers must return right after it, since the
// report is written here.
void fail(ProbeRun &run, const QString &reason)
{
    run.report.log(failedLine(reason));
    writeProbeReport(run);
}

} // namespace

// Unfiled projects are skipped before the focus is compared, so even a focus on one cannot choose
// it. A focus that matches nothing falls back to the busiest project. With open counts 3, 5 and 5
// for ids "a", "b" and "c", "c" wins whatever the order of the nodes; no project at all gives
// none.
std::optional<DodorMapNode> chooseProject(const QList<DodorMapNode> &nodes, const std::optional<QString> &focus)
{
    std::optional<DodorMapNode> chosen;
    for (const DodorMapNode &node : nodes) {
        if (!node.isProject() || node.isUnfiled)
            continue;
        if (focus && node.id == *focus)
            return node;
        if (!chosen || node.openTaskCount > chosen->openTaskCount
            || (node.openTaskCount == chosen->openTaskCount && node.id > chosen->id))
            chosen = node;
    }
    return chosen;
}

std::optional<double> widenedWidth(double targetWidth, std::optional<double> canvasWidth, int widenings, bool compact)
{
    if (compact || !canvasWidth || *canvasWidth >= narrowestMap || targetWidth >= widestWindow
        || widenings >= mostWidenings)
        return std::nullopt;
    // Grows by 2.5 times the missing map width, as the map gets only part of the window. A 1900
    // window with a 900 map goes to 1900 + 100 × 2.5 = 2150; with a 400 map the sum is 3400 and is
    // capped at 3000.
    return std::min(widestWindow, targetWidth + (narrowestMap - *canvasWidth) * 2.5);
}

QCoro::Task<> run(ProbeRun &run)
{
    const auto loaded = [&run] {
        return run.model && run.model->hasLoadedHome() && !run.model->isLoadingNetwork()
               && !run.model->network().graph.nodes.isEmpty();
    };
    for (int check = 0; check < loadPolls && !loaded(); ++check)
        co_await run.clock.sleep(500ms);
    // Asks less than the wait above: a home that loaded with an empty network passes here and ends
    // as "no project to centre" instead.
    if (!run.model || !run.model->hasLoadedHome()) {
        fail(run, QStringLiteral("dodor never loaded (signed in?)"));
        co_return;
    }
    const bool compact = hasLaunchSwitch(run.arguments, QStringLiteral("--probe-compact"));

    if (QPointer<QQuickWindow> window = probeMainWindow()) {
        const QRect found = window->geometry();
        // Set before the first resize, so a run that fails later still gives the window its old
        // frame back. The guarded pointer makes it do nothing once the window is gone.
        restoreWindow() = [window, found] {
            if (window)
                window->setGeometry(found);
        };
        double width = compact ? compactWidth : regularWidth;
        co_await sizeWindow(window, found, width, run.clock);
        // Measures again after each resize, because the new map width decides whether another step
        // is needed. A window that closes during the wait ends the loop.
        for (int widenings = 0; window;) {
            const std::optional<QRectF> canvas = anchorFrame(canvasAnchor);
            const std::optional<double> wider =
                widenedWidth(width, canvas ? std::optional<double>(canvas->width()) : std::nullopt, widenings, compact);
            if (!wider)
                break;
            width = *wider;
            ++widenings;
            co_await sizeWindow(window, found, width, run.clock);
        }
        if (window)
            run.report.log(QStringLiteral("window %1×%2, map %3").arg(window->width()).arg(window->height()).arg(mapWidth()));
    }

    const std::optional<QString> focus = launchValue(run.arguments, QStringLiteral("--focus-project"));
    const std::optional<DodorMapNode> project =
        run.model ? chooseProject(run.model->network().graph.nodes, focus) : std::nullopt;
    if (!project) {
        fail(run, QStringLiteral("no project to centre"));
        co_return;
    }
    const bool centred = co_await centreAndWait(run, project->id, compact);
    // The model may have gone during the wait, so it is tested again before its exploration is
    // read below.
    if (!centred || !run.model || !run.model->exploration()) {
        fail(run, QStringLiteral("constellation never opened"));
        co_return;
    }

    // The title is tested first: only when it is absent does a visible details button mean that
    // the inspector is folded away.
    const QString placement = isOnScreen(titleAnchor)     ? QStringLiteral("docked")
                              : isOnScreen(detailsAnchor) ? QStringLiteral("folded behind the details button (map under 980pt)")
                                                          : QStringLiteral("NOT FOUND");
    run.report.log(QStringLiteral("inspector: %1, map %2, in a %3pt window").arg(placement, mapWidth()).arg(inspectorWindowWidth()));

    // This reference into the model is used only up to the next wait; the tasks, and the one kept
    // for the walk, are copies.
    const DodorMapExploration &exploration = *run.model->exploration();
    const QList<BoardTask> tasks = exploration.tasks;
    std::optional<BoardTask> taskWithRecord;
    qsizetype fromRecords = 0;
    for (const BoardTask &task : tasks) {
        if (!task.entryId)
            continue;
        ++fromRecords;
        // Keeps the first task that has an entry id, which recordVerdict later compares with the
        // document the click asked for.
        if (!taskWithRecord)
            taskWithRecord = task;
    }
    run.report.log(QStringLiteral("centred project %1: %2 open tasks (%3 from records), %4 other projects, %5 categories")
                       .arg(project->id.left(8))
                       .arg(tasks.size())
                       .arg(fromRecords)
                       .arg(exploration.externalProjects.size())
                       .arg(exploration.items.size()));

    auto recorded = std::make_shared<Recorded>();
    QObject observing;
    const NotificationCenter::ObserverId observer =
        run.notifications.addObserver(MainWindowRequests::openProject, &observing, [recorded](const Notification &note) {
            // A payload that is not a QUuid clears the record, so navigationLines then logs "NO"
            // rather than an earlier project.
            const QVariant payload = MainWindowRequests::payload(note);
            recorded->project = payload.metaType() == QMetaType::fromType<QUuid>() ? std::optional(payload.value<QUuid>())
                                                                                   : std::nullopt;
        });
    // The screen's own handler is dropped: during the walk a request to open a record opens nothing.
    run.model->onOpenDocument = [recorded](const QString &id) { recorded->document = id; };

    Walk walk{run, *project, taskWithRecord, recorded};
    if (compact)
        co_await compactWalk(walk);
    else
        co_await regularWalk(walk);
    writeProbeReport(run);
    run.notifications.removeObserver(observer);
}

QCoro::Task<> run(QPointer<DodorMapViewModel> model)
{
    // Lives in this coroutine's frame, so the reference handed on stays valid until the awaited
    // run has finished.
    ProbeRun probe(std::move(model), Clock::system(), NotificationCenter::shared(), QCoreApplication::arguments());
    co_await run(probe);
}

} // namespace DodorInspectorProbe

} // namespace quorvel
