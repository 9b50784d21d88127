/*
 * Provides the steps and readings for driving the map's inspector by posted clicks: an anchor is
 * found by id, scrolled into view and clicked, and the state before and after is logged. Lookups
 * share one test of visibility, so a hidden anchor counts as absent throughout. The run object
 * carries model, clock, notifications and the growing report from step to step; the coroutines
 * hold it by reference, so it must outlive them. Writing the report comes last because it ends the
 * run.
 */
#include "DodorInspectorProbe.h"

#include "ProbeAnchorView.h"

#include "DodorMapViewModel.h"
#include "boards/ProjectBoard.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <chrono>

namespace quorvel {

namespace DodorInspectorProbe {

namespace {

using namespace std::chrono_literals;

constexpr qreal scrollMargin = 30;
// The counts bound loops with different pauses: 60 of 500 ms is 30 s, the 10 for the popover at
// 300 ms are 3 s, the 12 for a late click at 300 ms are 3.6 s, and the 10 for settling at 150 ms
// are 1.5 s.
constexpr int centrePolls = 60;
constexpr int popoverPolls = 10;
constexpr int lateClickPolls = 12;
constexpr int settlePolls = 10;

// Only an absent id reads as nil; one that is present but empty gives an empty text.
QString shortId(const std::optional<QString> &id)
{
    return id ? id->left(8) : QStringLiteral("nil");
}

QQuickItem *shownAnchor(const QString &id)
{
    QQuickItem *anchor = ProbeAnchorView::find(id);
    // A hidden item stays in its window here: a page left behind or a closed section reads as off screen.
    return anchor && anchor->window() && anchor->isVisible() ? anchor : nullptr;
}

// The class of a window as C++ knows it, without namespace or the suffix of a QML-made type.
QString windowClass(const QWindow *window)
{
    const QMetaObject *meta = window->metaObject();
    while (meta->superClass() && QByteArray(meta->className()).contains("_QML"))
        meta = meta->superClass();
    const QString name = QString::fromLatin1(meta->className());
    // With no colon the search gives -1 and the whole name is kept; ui::Panel becomes Panel.
    return name.mid(name.lastIndexOf(u':') + 1);
}

// Scrolls each enclosing flickable the least that shows the rectangle (in the item's coordinates).
void scrollIntoView(QQuickItem *item, const QRectF &rect)
{
    // Works from the innermost flickable outwards and maps the rectangle again for each, so an
    // outer one sees where the inner scroll has put the item.
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!ancestor->inherits("QQuickFlickable"))
            continue;
        auto *content = ancestor->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const QRectF wanted = item->mapRectToItem(content, rect);
        const qreal y = ancestor->property("contentY").toReal();
        const qreal height = ancestor->height();
        // With y 100 and height 200, a rectangle from 350 to 390 ends below 300 and gives min(350,
        // 190) = 190, just showing its bottom edge. One from 350 to 650 is taller than the view
        // and gives min(350, 450) = 350, so its top is shown.
        qreal target = y;
        if (wanted.top() < y)
            target = wanted.top();
        else if (wanted.bottom() > y + height)
            target = std::min(wanted.top(), wanted.bottom() - height);
        const qreal origin = ancestor->property("originY").toReal() - ancestor->property("topMargin").toReal();
        const qreal end = ancestor->property("originY").toReal() + ancestor->property("contentHeight").toReal()
                          + ancestor->property("bottomMargin").toReal() - height;
        // Content shorter than the view puts the end before the origin. Taking the maximum last
        // lets the origin win, so such content stays at its start.
        target = std::max(origin, std::min(target, end));
        if (target != y)
            ancestor->setProperty("contentY", target);
    }
}

// Reads the centre from the exploration rather than from the model's centre id, so it stays false
// until an exploration holding that node exists.
bool centredOn(const DodorMapViewModel *model, const QString &id)
{
    if (!model || !model->exploration())
        return false;
    const Constellation &constellation = model->exploration()->constellation;
    const std::optional<DodorMapNode> centre = constellation.node(constellation.centerId);
    return centre && centre->id == id;
}

} // namespace

bool isRequested()
{
    return dodorInspectorProbeEnabled();
}

std::optional<QRectF> anchorFrame(const QString &id)
{
    QQuickItem *anchor = shownAnchor(id);
    if (!anchor)
        return std::nullopt;
    // Scene coordinates are those of the anchor's own window, which is where the click is posted.
    return anchor->mapRectToScene(anchor->boundingRect());
}

bool isOnScreen(const QString &id)
{
    return shownAnchor(id) != nullptr;
}

QString stateLine(const DodorMapViewModel *model)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // Either kind of task row is proof enough that the section is open.
    const bool tasksOpen = isOnScreen(QStringLiteral("tasks-row")) || isOnScreen(QStringLiteral("task-with-record"));
    return QStringLiteral("centre=%1 selected=%2 tasksOpen=%3 othersOpen=%4")
        .arg(shortId(model ? model->centerId() : std::nullopt), shortId(model ? model->selectedNodeId() : std::nullopt),
             flag(tasksOpen), flag(isOnScreen(QStringLiteral("others-row"))));
}

// Gives three kinds of answer: closed without a visible title, open when the title sits inside the
// popover, and otherwise the class of the window that shows it.
QString popoverState()
{
    QQuickItem *title = shownAnchor(QStringLiteral("title"));
    if (!title)
        return QStringLiteral("closed");
    // The popover is a popup inside the main window, known by the inspector it holds.
    for (QQuickItem *item = title; item; item = item->parentItem())
        if (item->objectName() == u"popoverInspector")
            return QStringLiteral("open");
    return QStringLiteral("in ") + windowClass(title->window());
}

QString windowsSummary()
{
    QStringList shown;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        shown << windowClass(window) + (window == QGuiApplication::focusWindow() ? QStringLiteral("(key)") : QString());
    }
    return shown.join(QStringLiteral(", "));
}

QString recordVerdict(const QString &documentId, const std::optional<BoardTask> &task)
{
    // A missing task is reported as a different record too, since nothing ties the document to it.
    if (task && task->entryId == documentId)
        return QStringLiteral("its record");
    return QStringLiteral("a DIFFERENT record ") + documentId.left(8);
}

QString navigationVerdict(const QUuid &project, const QString &centredProjectId)
{
    const QString text = project.toString(QUuid::WithoutBraces);
    // The id passed in must be lower case and without braces, or a matching project would be
    // reported as another one.
    if (text.toLower() == centredProjectId)
        return QStringLiteral("yes, to the centred project");
    return QStringLiteral("yes, to ") + text.toUpper();
}

std::function<void()> &restoreWindow()
{
    // One hook for the whole process, empty until a caller assigns through the returned reference.
    static std::function<void()> hook;
    return hook;
}

ProbeRun::ProbeRun(QPointer<DodorMapViewModel> model, Clock &clock, NotificationCenter &notifications,
                   QStringList arguments)
    : model(std::move(model))
    , clock(clock)
    , notifications(notifications)
    , arguments(std::move(arguments))
    , report(QStringLiteral("🧪 [dodor-inspector-probe] "))
{
}

// Label, id and callback are taken by value because the coroutine suspends. Without a callback the
// click is given once, with neither the settling check nor the repeat.
QCoro::Task<> clickAnchor(ProbeRun &run, QString label, QString id, std::function<bool()> tookEffect)
{
    if (QQuickItem *anchor = shownAnchor(id)) {
        scrollIntoView(anchor, anchor->boundingRect().adjusted(0, -scrollMargin, 0, scrollMargin));
        co_await run.clock.sleep(500ms);
    }
    std::optional<QRectF> frame = anchorFrame(id);
    // A watched click waits for its anchor to hold still: a popup still settling would take the click outside
    // itself, and close.
    for (int check = 0; tookEffect && frame && check < settlePolls; ++check) {
        co_await run.clock.sleep(150ms);
        const std::optional<QRectF> now = anchorFrame(id);
        // Two equal readings 150 ms apart count as still. If the anchor vanishes, the empty frame
        // ends the loop and the click is logged as skipped.
        if (now == frame)
            break;
        frame = now;
    }
    // Looked up again after the pauses, since the item found earlier may have been destroyed
    // meanwhile.
    QQuickItem *anchor = shownAnchor(id);
    if (!anchor || !frame) {
        run.report.log(label + QStringLiteral(": ") + skippedLine(id + QStringLiteral(" is not on screen")));
        co_return;
    }
    const QString before = stateLine(run.model);
    // Into the anchor's own window, at the back of the queue, the window left as it is.
    postClick(anchor->window(), frame->center(), InputDelivery::posted);
    co_await run.clock.sleep(1200ms);
    // A click still without its effect is watched a while longer, then given once more: one a busy machine
    // delivers late shows in the wait, one it lost is repeated.
    for (int attempt = 0; tookEffect && attempt < 2 && !tookEffect(); ++attempt) {
        for (int check = 0; check < lateClickPolls && !tookEffect(); ++check)
            co_await run.clock.sleep(300ms);
        // Only the first attempt clicks again; the second just watches, so there are two clicks at
        // most.
        if (attempt == 0 && !tookEffect())
            if (QQuickItem *again = shownAnchor(id); again && anchorFrame(id))
                postClick(again->window(), anchorFrame(id)->center(), InputDelivery::posted);
    }
    // Logged whether or not the effect came; the two states show what changed.
    run.report.log(label + QStringLiteral(": ") + before + QStringLiteral(" → ") + stateLine(run.model));
}

QCoro::Task<bool> centreAndWait(ProbeRun &run, QString id, bool expectDetailsButton)
{
    if (run.model)
        run.model->centerOn(id, true);
    const QString shown = expectDetailsButton ? QStringLiteral("details-button") : QStringLiteral("title");
    for (int check = 0; check < centrePolls; ++check) {
        if (centredOn(run.model, id) && isOnScreen(shown))
            break;
        co_await run.clock.sleep(500ms);
    }
    // The last pause lets the view settle, and the centre is then checked afresh. The result
    // speaks only of the centre, not of whether the awaited anchor appeared.
    co_await run.clock.sleep(1500ms);
    co_return centredOn(run.model, id);
}

QCoro::Task<> openPopoverProgrammatically(ProbeRun &run)
{
    run.notifications.post(openCompactInspector);
    // Stops early once the title shows; running out of polls is not reported here.
    for (int check = 0; check < popoverPolls && !isOnScreen(QStringLiteral("title")); ++check)
        co_await run.clock.sleep(300ms);
    co_await run.clock.sleep(500ms);
}

void writeProbeReport(ProbeRun &run)
{
    // The hook runs before the quit is requested, and is tested first because calling an empty
    // function object throws.
    if (restoreWindow())
        restoreWindow()();
    quitAfterReport(run.report.lines(), reportName, run.quit);
}

} // namespace DodorInspectorProbe

} // namespace quorvel
