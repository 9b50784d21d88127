#pragma once

#include "assistant/MacActionsStripContent.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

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
// The pill's click target in the window, in screen coordinates (y grows downward).
std::optional<QRectF> pillScreenFrame(QQuickWindow *window);
// Scrolls the window's tallest scrolling content to its end; false when nothing could scroll.
bool scrollToEnd(QQuickWindow *window);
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
};

// Steps 2 on over one note page window.
QCoro::Task<> pageSteps(World &world, TuvoActionsDemoLog &log, Clock &clock);
// Step 2: the pill above the Ask bar; it leaves the popover open.
QCoro::Task<> pillStep(World &world, PageSession &session, TuvoActionsDemoLog &log, Clock &clock);

} // namespace TuvoActionsDemo

} // namespace quorvel
