#pragma once

#include "ClickTargetView.h"

#include <QtCore/QString>
#include <QtQuick/QQuickItem>
#include <qcoro/qcorotask.h>

class QQuickWindow;

namespace quorvel {

class Clock;

namespace TuvoActionsDemo {

// The actions popover on screen in any window (the visible popup "actionsPopup"), as the item it draws in;
// none while it is closed.
QQuickItem *visiblePopoverWindow();
// The popover the item is drawn in, if any.
QQuickItem *enclosingPopover(const QQuickItem *item);

// The newest live target with the key in a visible window: in `window` outside any popover when a window
// is given, else inside a popover that is open.
ClickTargetView *findTarget(const QString &key, QQuickWindow *window = nullptr);
// After 0.4 s, clicks the centre of that target in its window; false (and no event) without one.
QCoro::Task<bool> click(Clock &clock, QString key, QQuickWindow *window = nullptr);

} // namespace TuvoActionsDemo

} // namespace quorvel
