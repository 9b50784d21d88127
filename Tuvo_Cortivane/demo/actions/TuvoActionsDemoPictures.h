#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>

class QQuickWindow;

namespace quorvel {

class TuvoActionsDemoLog;

namespace TuvoActionsDemo {

// A picture of the window as "<name>[-dark].png" in the snapshots folder, and its report line. Nothing
// for a window without content.
void snapshotWindow(QQuickWindow *window, const QString &name, TuvoActionsDemoLog &log);
// The window with the open actions popover on a grey canvas, the popover on a rounded card where it stood;
// with no popover open, the plain picture under the same name and a line that says so.
void snapshotWithPopover(QQuickWindow *window, const QString &name, TuvoActionsDemoLog &log);

// The canvas of a picture with its popover: the page and the popover with 12 px around it (screen rects).
QRectF popoverCanvas(const QRectF &page, const QRectF &popover);
// Whole pixels of a rect at a scale, rounded up.
QSize canvasPixels(const QRectF &rect, double scale);

} // namespace TuvoActionsDemo

} // namespace quorvel
