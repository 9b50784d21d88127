/*
 * Takes the demo's pictures and logs a line for them. A plain picture is left to the snapshot
 * tool; with an open popover, the window's grab is painted on a grey canvas and the popover's part
 * is cut out and painted again on a rounded card. Rectangles stay in screen points until they are
 * scaled to canvas or grab pixels. If there is no popover to show, the plain picture is taken
 * under the same name.
 */
#include "TuvoActionsDemoPictures.h"

#include "EntryPageDemoReport.h"
#include "TuvoActionsDemo.h"
#include "TuvoActionsDemoLog.h"
#include "TuvoActionsDemoTargets.h"

#include "WindowSnapshot.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cmath>

namespace quorvel::TuvoActionsDemo {

namespace {

constexpr double popoverCanvasMargin = 12;
constexpr double popoverCardRadius = 10;

QString demoPictureFile(const QString &name)
{
    return isDarkAppearance() ? name + QStringLiteral("-dark") : name;
}

QRectF popoverScreenRect(const QQuickItem *item)
{
    // The item must be in a window; the caller tests that before it gets here.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).translated(item->window()->position());
}

QColor canvasGrey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

} // namespace

QRectF popoverCanvas(const QRectF &page, const QRectF &popover)
{
    // A popover well inside the page leaves the canvas equal to the page. One that ends at the
    // page's right edge, at 1000, widens the canvas to 1012.
    return page.united(popover.adjusted(-popoverCanvasMargin, -popoverCanvasMargin, popoverCanvasMargin, popoverCanvasMargin));
}

QSize canvasPixels(const QRectF &rect, double scale)
{
    // Rounding down would cut off a part-covered last row or column: 450.3 at scale 2 is 900.6, so
    // 901 pixels.
    return QSize(int(std::ceil(rect.width() * scale)), int(std::ceil(rect.height() * scale)));
}

void snapshotWindow(QQuickWindow *window, const QString &name, TuvoActionsDemoLog &log)
{
    if (!window || !window->contentItem())
        return;
    const QString file = demoPictureFile(name);
    WindowSnapshot::writePNG(window, file);
    // Said whether or not the file was written: the snapshot tool reports its own failures.
    log.line(EntryPageDemo::pictureLine(file, window));
}

void snapshotWithPopover(QQuickWindow *window, const QString &name, TuvoActionsDemoLog &log)
{
    QQuickItem *popover = visiblePopoverWindow();
    // The popover is drawn inside its page's window: only a popover of this window is in its picture.
    if (!WindowSnapshot::isShown(window)) {
        snapshotWindow(window, name, log);
        return;
    }
    // A popover of another window, or one with no content yet, counts as none, and the log says so
    // under the plain picture.
    if (!window->contentItem() || !popover || popover->window() != window || popover->childItems().isEmpty()) {
        snapshotWindow(window, name, log);
        log.line(QStringLiteral("  (no popover was open for that picture)"));
        return;
    }
    const QRectF page(window->position(), window->size());
    const QRectF card = popoverScreenRect(popover);
    const QRectF canvasRect = popoverCanvas(page, card);
    const double scale = window->devicePixelRatio();
    const QImage grab = window->grabWindow();
    QImage canvas(canvasPixels(canvasRect, scale), QImage::Format_ARGB32_Premultiplied);
    // Stops before a painter is opened on an empty image.
    if (grab.isNull() || canvas.isNull())
        return;
    const auto toCanvas = [&](const QRectF &r) {
        // Moves a screen rectangle to the canvas's origin, then scales it: with the canvas at
        // 100,100 and scale 2, a 200×300 rectangle at 150,120 becomes 400×600 at 100,40.
        return QRectF((r.x() - canvasRect.x()) * scale, (r.y() - canvasRect.y()) * scale, r.width() * scale,
                      r.height() * scale);
    };
    const bool dark = isDarkAppearance();
    // The area of the grab the popover covers (all of it: the popup stays inside its window).
    const QRectF shown = card.intersected(page);
    // Taken from the image itself, not the window's ratio, so the cut-out matches the pixels
    // really grabbed: 1800 over 900 gives 2. The lower bound of 1 avoids dividing by zero.
    const double grabScale = grab.width() / std::max(1.0, page.width());
    const QRectF shownPixels((shown.x() - page.x()) * grabScale, (shown.y() - page.y()) * grabScale,
                             shown.width() * grabScale, shown.height() * grabScale);
    const QImage popoverImage = grab.copy(shownPixels.toAlignedRect());
    {
        // The enclosing braces end the painter before the canvas is written out below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A new QImage starts with undefined pixels, so the fill must cover all of it.
        painter.fillRect(QRectF(0, 0, canvas.width(), canvas.height()), canvasGrey(0.45));
        painter.drawImage(toCanvas(page), grab);
        // The order counts: the card hides the popover already in the grab, and the cut-out then
        // goes on top of the card.
        QPainterPath path;
        path.addRoundedRect(toCanvas(card), popoverCardRadius * scale, popoverCardRadius * scale);
        painter.fillPath(path, canvasGrey(dark ? 0.17 : 0.99));
        painter.strokePath(path, QPen(canvasGrey(dark ? 0.32 : 0.82), 1 * scale));
        painter.drawImage(toCanvas(shown), popoverImage);
    }
    const QString file = demoPictureFile(name);
    WindowSnapshot::writeBitmapPNG(canvas, file,
                                   QStringLiteral("%1x%2 page with its popover").arg(canvas.width()).arg(canvas.height()));
    log.line(QStringLiteral("  (picture: snapshots/%1.png, the popover open)").arg(file));
}

} // namespace quorvel::TuvoActionsDemo
