/*
 * Drives and measures the note page for the demo steps: it shows a page, clicks the pill, closes
 * the popover, scrolls, and turns item bounds into screen rectangles. What was drawn last comes
 * from shared reports, which are compared with the model, so showing a page clears them first.
 * After a change, wait with waitForLayout before reading a rectangle.
 */
#include "TuvoActionsDemoPage.h"

#include "EntryPageDemoInput.h"
#include "EntryPageDemoWindow.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoReporters.h"
#include "TuvoActionsDemoTargets.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"

#include "assistant/TuvoActionsSignal.h"
#include "assistant/TuvoPillSummary.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel::TuvoActionsDemo {

namespace {

constexpr auto popoverSettlePause = std::chrono::milliseconds(400);

} // namespace

void showPage(std::shared_ptr<ChatDetailViewModel> page, QQuickWindow *window)
{
    resetReports();
    EntryPageDemo::showPage(std::move(page), window);
}

bool pillAgreesWithSummary(MacEntryActionsModel &model)
{
    const TuvoPillSummary summary(model.controller().state(), false);
    const std::optional<PillDrawn> &pill = lastPill();
    if (!pill)
        return false;
    return pill->text == summary.pillLine() && pill->dot == summary.needsAction()
        && pill->label == summary.accessibilityLabel();
}

bool isPopoverShowing(MacEntryActionsModel &model)
{
    return model.isPopoverOpen() && lastDrawn() && visiblePopoverWindow();
}

// Parameters by value (pointers guarded): the page may go while the script waits.
QCoro::Task<bool> openPopover(Clock &clock, MacEntryActionsModel *model, QQuickWindow *window)
{
    QPointer<MacEntryActionsModel> guarded = model;
    if (!co_await click(clock, QStringLiteral("tuvo.pill"), window))
        co_return false;
    // The condition holds the guarded pointer, so a model destroyed during the wait makes it false
    // and is not dereferenced.
    co_return co_await waitUntil(clock, 4, [guarded] { return guarded && isPopoverShowing(*guarded); });
}

QCoro::Task<> closePopover(Clock &clock, MacEntryActionsModel *model)
{
    if (model)
        model->setIsPopoverOpen(false);
    // Waits for the drawn report to go as well as the item, so a later step does not read old
    // content. The pause follows even if this times out.
    co_await waitUntil(clock, 3, [] { return !visiblePopoverWindow() && !lastDrawn(); });
    co_await clock.sleep(popoverSettlePause);
}

std::optional<QRectF> screenFrame(const QQuickItem *item)
{
    if (!item || !item->window())
        return std::nullopt;
    // Scene coordinates start at the window's corner, so its position is added: an item at 20,30
    // in a window at 100,50 gives 120,80.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).translated(item->window()->position());
}

std::optional<QRectF> pillScreenFrame(QQuickWindow *window)
{
    return screenFrame(findTarget(QStringLiteral("tuvo.pill"), window));
}

bool scrollToEnd(QQuickWindow *window)
{
    return window && scrollToEnd(window->contentItem());
}

bool scrollToEnd(QQuickItem *root)
{
    if (!root)
        return false;
    const QList<QQuickItem *> scrollers = EntryPageDemo::subviews(
        root, [](const QQuickItem *item) { return item->inherits("QQuickFlickable"); });
    // The page can hold several scrollers; the one with the most content wins, and on a tie the
    // first found.
    QQuickItem *tallest = nullptr;
    for (QQuickItem *scroller : scrollers)
        if (!tallest || scroller->property("contentHeight").toDouble() > tallest->property("contentHeight").toDouble())
            tallest = scroller;
    if (!tallest)
        return false;
    // Content of 1400 in a view of 900 gives 500, added to the origin. Content of 600 gives 0, so
    // the view goes to its start and the result is false.
    const double end = std::max(0.0, tallest->property("contentHeight").toDouble() - tallest->height());
    // Flickable content runs downward: its end is at the bottom.
    tallest->setProperty("contentY", tallest->property("originY").toDouble() + end);
    return end > 0;
}

QCoro::Task<> waitForLayout(Clock &clock, QQuickWindow *window)
{
    QPointer<QQuickWindow> guarded = window;
    if (!guarded)
        co_return;
    // Items are polished just before the frame's animations are advanced.
    auto frames = std::make_shared<int>(0);
    // Serves as the connection's context: when the coroutine ends, its destruction disconnects the
    // counter.
    QObject counting;
    QObject::connect(guarded, &QQuickWindow::afterAnimating, &counting, [frames] { ++*frames; });
    for (int asked = 0; asked < 50 && guarded && *frames < 2; ++asked) {
        // An idle window draws no frames by itself, so each turn asks for one.
        guarded->update();
        co_await clock.sleep(std::chrono::milliseconds(20));
    }
}

void postActionsChanged(const QUuid &entryId)
{
    TuvoActionsSignal::postChanged(NotificationCenter::shared(), entryId);
}

} // namespace quorvel::TuvoActionsDemo
