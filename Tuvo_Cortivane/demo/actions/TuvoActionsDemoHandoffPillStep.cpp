// Step 14c's hand-off stage: the hand-off demonstration's note, whose only action is a finished brief,
// shows "✦ 1", and its popover line's Open closes the popover and selects the Hand-off tab.
#include "TuvoActionsDemoPage.h"

#include "HandoffDemo.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoFixturePage.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoPictures.h"
#include "TuvoActionsDemoReporters.h"
#include "TuvoActionsDemoTargets.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"

#include "support/Clock.h"

#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::TuvoActionsDemo {

namespace {

// Returns a copy of the first line that opens a hand-off, so the caller can go on using its id and
// text after the popover has drawn again or closed. Empty when nothing is drawn or no line
// qualifies.
std::optional<MacActionsStripContent::Row> openLine()
{
    if (!lastDrawn())
        return std::nullopt;
    for (const MacActionsStripContent::Row &row : lastDrawn()->content.done)
        if (row.opensHandoff)
            return row;
    return std::nullopt;
}

} // namespace

QCoro::Task<> handoffPill(TuvoActionsDemoLog &log, Clock &clock)
{
    const std::shared_ptr<HandoffDemo::World> world = co_await HandoffDemo::makeWorld(1, false, clock);
    // Window and model are watched through QPointer because this coroutine is suspended many
    // times: if either is destroyed meanwhile, the pointer turns null and the tests further down
    // see it.
    QPointer<QQuickWindow> window = world->window;
    QPointer<MacEntryActionsModel> model = world->model;
    showPage(world->page, window);
    // The outcome of the wait is ignored, since the check below asks pillReady() again. That call
    // also has to stand before *model there, as it is false for a null model.
    co_await waitUntil(clock, 8, [model] { return pillReady(model); });
    co_await waitForLayout(clock, window);
    const std::optional<PillDrawn> pill = lastPill();
    log.check(pill && pillReady(model) && pill->text == u"✦ 1"_s && pillAgreesWithSummary(*model),
              u"a hand-off brief: “"_s + (pill ? pill->text : u"nothing"_s) + u"”"_s);
    snapshotWindow(window, u"entry-actions-pill-handoff"_s, log);

    const bool opened = co_await openPopover(clock, model, window);
    const std::optional<MacActionsStripContent::Row> line = openLine();
    log.check(opened && line && line->text.startsWith(u"Brief ready for your AI"_s),
              u"its line, “"_s + (line ? line->text : u"none"_s) + u"”, offers Open"_s);
    co_await clock.sleep(400ms);
    snapshotWithPopover(window, u"entry-actions-pill-handoff-popover"_s, log);
    if (line) {
        // Moves to the Summary tab first. If the Hand-off tab were already selected, the check
        // after Open could pass without Open having selected anything.
        world->page->setSelectedTab(MacNoteTab::summary());
        co_await clock.sleep(300ms);
        log.check(co_await click(clock, targetKey(u"tuvo.open."_s, line->id)), u"clicked Open"_s);
        const std::shared_ptr<ChatDetailViewModel> page = world->page;
        const bool shown = co_await waitUntil(clock, 4, [model, page] {
            return model && !model->isPopoverOpen() && page->selectedTab() == MacNoteTab::artifact(ArtifactKind::handoff);
        });
        log.check(shown, u"Open closes the popover and selects the Hand-off tab"_s);
        co_await clock.sleep(600ms);
        snapshotWindow(window, u"entry-actions-pill-handoff-open"_s, log);
    }
    // Also covers the run in which no line was found and Open was never clicked, which would leave
    // the popover open.
    if (model)
        model->setIsPopoverOpen(false);
    if (window)
        window->hide();
}

} // namespace quorvel::TuvoActionsDemo
