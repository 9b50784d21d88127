#pragma once

#include "MacActionsStripContent.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class MacEntryActionsModel;
class TuvoActionsDemoLog;

namespace TuvoActionsDemo {

class World;

// Puts the real note page for `page` into the window, with the reported pill and popover forgotten first.
void showPage(std::shared_ptr<ChatDetailViewModel> page, QQuickWindow *window);
// The pill last drawn says what Core's pill summary of the model's strip says: line, dot and label.
bool pillAgreesWithSummary(MacEntryActionsModel &model);

// The model says open, the popover drew and it is on screen.
bool isPopoverShowing(MacEntryActionsModel &model);
// Clicks the pill in the window and waits up to 4 s for the popover; false at once without a pill.
QCoro::Task<bool> openPopover(Clock &clock, MacEntryActionsModel *model, QQuickWindow *window);
// Closes the popover through the model, waits up to 3 s for it to go, then 0.4 s more.
QCoro::Task<> closePopover(Clock &clock, MacEntryActionsModel *model);
// An item's bounds in screen coordinates (y grows downward); none for an item without a window.
std::optional<QRectF> screenFrame(const QQuickItem *item);
// The pill's click target in the window, in screen coordinates (y grows downward).
std::optional<QRectF> pillScreenFrame(QQuickWindow *window);
// Scrolls the window's tallest scrolling content to its end; false when nothing could scroll.
bool scrollToEnd(QQuickWindow *window);
// The same within an item, as the popover's list.
bool scrollToEnd(QQuickItem *root);
// Waits (up to 1 s) until the window has laid out and drawn two frames: Qt places items at the next frame,
// so a frame read right after a change may still be the old place.
QCoro::Task<> waitForLayout(Clock &clock, QQuickWindow *window);
// Announces a change of the note's actions on the app's notification centre, as Core does.
void postActionsChanged(const QUuid &entryId);

// The note page of the world's note, kept from step 2 on for the later page steps.
struct PageSession
{
    QPointer<QQuickWindow> window;
    std::shared_ptr<ChatDetailViewModel> page;
    QPointer<MacEntryActionsModel> actions;
    // The popover's content as Core makes it when the page opens.
    MacActionsStripContent expected;
    // What the later page steps made and a page may still use.
    std::vector<std::shared_ptr<void>> kept;
};

// Steps 2 on over one note page window.
QCoro::Task<> pageSteps(World &world, TuvoActionsDemoLog &log, Clock &clock);
// Step 2: the pill above the Ask bar; it leaves the popover open.
QCoro::Task<> pillStep(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock);
// Steps 3 to 9: approve, skip, undo, a changed-since undo, an offline failure, dismiss and newly arrived
// actions, clicked in the popover step 2 left open.
QCoro::Task<> answerSteps(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock);
// Steps 10 to 14: approve all, answers the phone gave first, a refusal that stands, a note shared with
// the user (shown in the same window when somebody is signed in).
QCoro::Task<> approveAllToSharedSteps(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock);
// Step 14c: the answered pill and a long note scrolled to its end in the window, and between them the
// hand-off pill in the hand-off demonstration's own window, which is ordered out afterwards.
QCoro::Task<> everyPillState(World &world, QQuickWindow *window, TuvoActionsDemoLog &log, Clock &clock);
// The hand-off stage of step 14c.
QCoro::Task<> handoffPill(TuvoActionsDemoLog &log, Clock &clock);
// Step 14d: the popover over a long list, then the pill scenes; the window ends showing the pill widths.
QCoro::Task<> longPopover(World &world, QQuickWindow *window, TuvoActionsDemoLog &log, Clock &clock);

// The click-target key of an action's button: the prefix and the id in upper case.
QString targetKey(const QString &prefix, const QUuid &id);
// The rectangle of the newest target with the key in the open popover, in screen coordinates; none
// without one.
std::optional<QRectF> targetScreenFrame(const QString &key);
// The popover's last drawn done line with that id.
const MacActionsStripContent::Row *drawnLine(const QUuid &id);
// The popover drew exactly so many lines and waiting items, or so many waiting items.
bool drawnShows(qsizetype lines, qsizetype waiting);
bool drawnWaiting(qsizetype waiting);
// No popover drawn, or one without the waiting card.
bool noWaitingCard();
// The long note's 2,276-character summary: nine sections of one paragraph, then its last line.
QString longNoteSummary();

} // namespace TuvoActionsDemo

} // namespace quorvel
