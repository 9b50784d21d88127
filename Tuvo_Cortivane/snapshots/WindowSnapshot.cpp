/*
 * Photographs the app's windows after a delay and writes the result as a PNG. scheduleIfRequested
 * starts the coroutine snapshotAfterDelay, which waits out the delay and any holds, lets the main
 * window's content reach its size, warms up the animated spheres, and then takes either a
 * composite or one window. Both ways end in writeBitmapPNG, where the file name is checked and the
 * file written. Windows and items can go away during the waits, so what is kept across them is
 * held in QPointers. A picture that fails is logged and answered with no path.
 */
#include "WindowSnapshot.h"
#include "ProbeFrame.h"

#include "AppAppearance.h"
#include "EchoSphereCapture.h"
#include "EchoSphereRenderer.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <qcoro/qcorotimer.h>

#include <cmath>
#include <cstdio>

namespace quorvel::WindowSnapshot {

namespace {

const Logger &snapshotLog()
{
    static const Logger log(QStringLiteral("WindowSnapshot"));
    return log;
}

void snapshotSay(const QString &message)
{
    snapshotLog().info(u"📸", message);
}

// A count and not a flag, so that overlapping holds keep the picture back until the last one is
// released. It is a plain int without a lock: holding, releasing and waiting belong on one thread.
int &pictureHolds()
{
    static int holds = 0;
    return holds;
}

// How often the wait looks at the holds, and how long it puts up with them: 30000 / 50 makes 600
// looks.
constexpr Clock::Duration holdLook{50};
constexpr Clock::Duration holdCeiling{30000};

// The first match in Qt's window order wins when several windows share a name. With `visibleOnly`
// false a hidden window is found as well, and writePNG then reports it as not shown.
QQuickWindow *snapshotWindowNamed(const QString &name, bool visibleOnly)
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->objectName() == name
                                                                && (!visibleOnly || quick->isVisible()))
            return quick;
    return nullptr;
}

} // namespace

QQuickWindow *chooseWindow(QQuickWindow *mainWindow, const QStringList &arguments)
{
    if (hasLaunchSwitch(arguments, QStringLiteral("--snapshot-sheet")))
        // Sheets are items inside their window here, so the window's own picture holds them.
        snapshotSay(QStringLiteral("--snapshot-sheet passed but no sheet is attached"));
    // A named window goes before "--open-settings". A name that matches no window is not an error:
    // the choice falls through to the settings window and then to the main one.
    if (const std::optional<QString> name = launchValue(arguments, QStringLiteral("--snapshot-window"))) {
        if (QQuickWindow *window = snapshotWindowNamed(*name, false)) {
            window->raise();
            return window;
        }
    }
    if (hasLaunchSwitch(arguments, QStringLiteral("--open-settings"))) {
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->objectName().contains(u"settings", Qt::CaseInsensitive)) {
                quick->resize(820, 760);
                quick->raise();
                return quick;
            }
    }
    return mainWindow;
}

namespace {

// For the log line: the names main and notes become ["main", "notes"].
QString quotedWindowNames(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << u'"' + name + u'"';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

void collectAnimatedItems(QQuickItem *item, QList<QQuickItem *> &into)
{
    // isVisible() is the effective visibility: a hidden ancestor hides the whole branch.
    if (!item || !item->isVisible())
        return;
    // A sphere without width is left out, but the walk still goes on into its children.
    if (qobject_cast<EchoSphereRenderer *>(item) && item->width() > 0)
        into.append(item);
    for (QQuickItem *child : item->childItems())
        collectAnimatedItems(child, into);
}

void sayOnStandardError(const QString &line)
{
    // Written as counted UTF-8 bytes and not as a format string, so a percent sign in the text
    // comes out unchanged.
    const QByteArray out = (QStringLiteral("📸 [WindowSnapshot] ") + line + u'\n').toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QList<QQuickItem *> animatedItems(const QList<QQuickWindow *> &windows)
{
    QList<QQuickItem *> items;
    for (QQuickWindow *window : windows)
        if (window && window->isVisible())
            collectAnimatedItems(window->contentItem(), items);
    return items;
}

QCoro::Task<AnimatedFrames> warmUpAnimatedItems(QList<QQuickWindow *> windows, Clock &clock)
{
    // The windows are read only here, before the first wait, so plain pointers do for them. The
    // items are used again after each sleep and may be deleted meanwhile, which clears their
    // QPointer.
    QList<QPointer<QQuickItem>> items;
    for (QQuickItem *item : animatedItems(windows))
        items.append(item);
    if (items.isEmpty())
        co_return AnimatedFrames{};
    constexpr int warmUpFrames = 36;
    constexpr auto frameGap = std::chrono::milliseconds(33);
    // 36 frames at 33 ms make about 1.2 s of animation. Each round asks every item that still
    // exists to redraw.
    for (int frame = 0; frame < warmUpFrames; ++frame) {
        for (const QPointer<QQuickItem> &item : items)
            if (item)
                item->update();
        co_await clock.sleep(frameGap);
    }
    // The views are counted before the asking starts, so a sphere that disappears later still
    // counts as a view but adds no frame.
    AnimatedFrames counted{int(items.size()), 0};
    constexpr int asks = 8;
    constexpr auto askGap = std::chrono::milliseconds(60);
    for (const QPointer<QQuickItem> &item : items) {
        // The first image ends the asking, so a sphere adds at most one frame. After the eighth
        // ask there is no sleep, which leaves at most seven gaps, 420 ms, for a sphere that never
        // answers.
        for (int ask = 0; ask < asks && item; ++ask) {
            if (co_await EchoSphereCapture::image(item, clock)) {
                ++counted.frames;
                break;
            }
            if (ask + 1 < asks)
                co_await clock.sleep(askGap);
        }
    }
    sayOnStandardError(QStringLiteral("Metal: %1 view(s), %2 frame(s)").arg(counted.views).arg(counted.frames));
    co_return counted;
}

std::optional<QString> writeComposite(QQuickWindow *mainWindow, const QStringList &names, const QString &pictureName)
{
    QList<QQuickWindow *> chosen;
    for (const QString &name : names) {
        // "main" stands for the window passed in, whatever its object name; other names must
        // belong to a visible window. Names without a window are passed over, and the composite
        // goes on with the rest.
        QQuickWindow *window = name == u"main" ? mainWindow : snapshotWindowNamed(name, true);
        if (window)
            chosen.append(window);
    }
    if (chosen.isEmpty()) {
        snapshotSay(QStringLiteral("--snapshot-composite found none of ") + quotedWindowNames(names));
        return std::nullopt;
    }
    // The pictures are the windows' content, so the area and every offset come from the content rectangles:
    // frames would shift each picture by its title bar.
    QRect area;
    // Uniting with the empty starting rectangle gives the first window's own. Contents of 400x300
    // at (100, 100) and 200x200 at (600, 150) unite to 700x300 at (100, 100).
    for (QQuickWindow *window : chosen)
        area = area.united(window->geometry());
    // One scale, that of the first window found, applies to the canvas and to every offset.
    const qreal scale = chosen.constFirst()->devicePixelRatio();
    // Rounded up so that a fractional scale cuts off no edge: 701 at 1.25 is 876.25 and gives 877
    // pixels.
    QImage canvas(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)), QImage::Format_ARGB32);
    if (canvas.isNull()) {
        snapshotSay(QStringLiteral("could not allocate the composite canvas"));
        return std::nullopt;
    }
    canvas.fill(QColor::fromRgbF(0.45f, 0.45f, 0.45f, 1.0f));
    QPainter painter(&canvas);
    // Painted in the order the names were given, so where windows overlap the later name lies on
    // top.
    for (QQuickWindow *window : chosen) {
        if (!isShown(window))
            continue;
        const QImage picture = window->grabWindow();
        if (picture.isNull())
            continue;
        // Measured from the area's corner because screen coordinates may start anywhere, even
        // below zero. In the example above the second window lies at (500, 50) before scaling.
        const QPoint offset = window->geometry().topLeft() - area.topLeft();
        painter.drawImage(QPointF(offset.x() * scale, offset.y() * scale), picture);
    }
    // Painting has to be finished before the canvas is read for encoding.
    painter.end();
    return writeBitmapPNG(canvas, pictureName,
                          QStringLiteral("%1x%2 composite of %3 windows").arg(canvas.width()).arg(canvas.height()).arg(chosen.size()));
}


void holdPicture()
{
    ++pictureHolds();
}

void releasePicture()
{
    // A release without a hold is ignored. A count below zero would swallow the next hold.
    if (pictureHolds() > 0)
        --pictureHolds();
}

double delaySeconds(const QStringList &arguments)
{
    const std::optional<double> seconds = launchNumber(arguments, QStringLiteral("--snapshot-delay"));
    // A negative or non-finite wait cannot be slept: the default.
    return seconds && std::isfinite(*seconds) && *seconds >= 0 ? *seconds : 10.0;
}

void applyAppearanceOverride(const QStringList &arguments, AppAppearance &appearance)
{
    const std::optional<QString> value = launchValue(arguments, QStringLiteral("--appearance"));
    if (!value)
        return;
    const QString lower = value->toLower();
    if (lower == u"dark")
        appearance.setForced(ColorAppearance::dark);
    else if (lower == u"light")
        appearance.setForced(ColorAppearance::light);
    else
        snapshotSay(QStringLiteral("unknown --appearance \"") + *value + u'"');
}

bool scheduleIfRequested(QQuickWindow *mainWindow, const QStringList &arguments, Clock &clock)
{
    if (!launchValue(arguments, QStringLiteral("--snapshot")))
        return false;
    // Nobody awaits the task, and it keeps a reference to `clock`, so the clock has to outlive the
    // picture.
    fireAndForget(snapshotAfterDelay(mainWindow, arguments, clock), QStringLiteral("WindowSnapshot"));
    return true;
}

// `arguments` is taken by value because the coroutine still reads it after its caller has
// returned.
QCoro::Task<> snapshotAfterDelay(QQuickWindow *mainWindow, QStringList arguments, Clock &clock)
{
    const std::optional<QString> name = launchValue(arguments, QStringLiteral("--snapshot"));
    if (!name)
        co_return;
    QPointer<QQuickWindow> main = mainWindow;
    // Rounded to whole milliseconds: 2.5 s becomes 2500.
    const auto delay = std::chrono::milliseconds(qint64(std::llround(delaySeconds(arguments) * 1000.0)));
    co_await clock.sleep(delay);
    // The holds are looked at only after the delay, so one released during it costs no extra time.
    // `waited` adds up the sleeps, and the ceiling is tested before each of them.
    for (Clock::Duration waited{}; pictureHolds() > 0; waited += holdLook) {
        if (waited >= holdCeiling) {
            snapshotSay(QStringLiteral("the window was still being arranged after 30 s: taking the picture as it is"));
            break;
        }
        co_await clock.sleep(holdLook);
    }
    // A window presented a moment ago gets its new size a few turns later: let its content catch up first.
    for (int turns = 0; turns < 50 && main && main->contentItem()
                        && main->contentItem()->size() != QSizeF(main->size());
         ++turns) {
        // A zero timer fires once the event loop has handled what is pending, so each pass gives
        // the resize one turn. The limit of 50 keeps a size that never matches from stalling the
        // picture.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
    }
    if (main)
        main->contentItem()->polish();
    // Gathered after the waits, so windows opened or closed during the delay are counted as they
    // are now.
    QList<QQuickWindow *> visible;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
            visible.append(quick);
    co_await warmUpAnimatedItems(visible, clock);
    // A composite replaces the single picture, and the switches that choose one window are then
    // not read. Empty parts are dropped: "main,,notes" names two windows.
    if (const std::optional<QString> composite = launchValue(arguments, QStringLiteral("--snapshot-composite"))) {
        writeComposite(main, composite->split(u',', Qt::SkipEmptyParts), *name);
        co_return;
    }
    // Null when the main window was closed during the waits and no switch picked another.
    QQuickWindow *window = chooseWindow(main, arguments);
    if (!window) {
        snapshotSay(QStringLiteral("window has no content view"));
        co_return;
    }
    writePNG(window, *name);
}

std::optional<QString> picturePath(const QString &name)
{
    // The name comes from the command line: it names a file in the folder, never a path elsewhere.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u".."
        || name.contains(QChar(0)))
        return std::nullopt;
    // The ending is compared with its case: "start" and "start.png" both give start.png, while
    // "start.PNG" becomes start.PNG.png.
    return probeReportFolder() + u'/' + (name.endsWith(QStringLiteral(".png")) ? name : name + QStringLiteral(".png"));
}

bool isShown(const QQuickWindow *window)
{
    return window && window->isVisible();
}

std::optional<QString> writePNG(QQuickWindow *window, const QString &name)
{
    // A closed or hidden window has no scene to render: grabbing it brings the render thread down.
    if (window && !isShown(window)) {
        snapshotSay(QStringLiteral("window is not shown: no picture ") + name);
        return std::nullopt;
    }
    // A null window passes the check above and ends, through the null picture, in the same branch
    // as a failed grab.
    const QImage picture = window ? window->grabWindow() : QImage();
    if (picture.isNull()) {
        const QSize size = window ? window->size() : QSize();
        snapshotSay(QStringLiteral("could not allocate a bitmap for (0.0, 0.0, %1, %2)")
                .arg(QString::number(double(size.width()), 'f', 1), QString::number(double(size.height()), 'f', 1)));
        return std::nullopt;
    }
    return writeBitmapPNG(picture, name, QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()));
}

std::optional<QString> writeBitmapPNG(const QImage &image, const QString &name, const QString &description)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encoded in memory first, so a picture that cannot be encoded creates no folder and no file.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        snapshotSay(QStringLiteral("PNG encoding failed"));
        return std::nullopt;
    }
    const std::optional<QString> path = picturePath(name);
    if (!path) {
        snapshotSay(QStringLiteral("write failed: the picture name must be a plain file name"));
        return std::nullopt;
    }
    // mkpath also succeeds when the folder is already there, so only the first picture has to
    // create it.
    if (!QDir().mkpath(QFileInfo(*path).absolutePath())) {
        snapshotSay(QStringLiteral("write failed: could not create ") + QFileInfo(*path).absolutePath());
        return std::nullopt;
    }
    // Written whole or not at all: whoever waits for the picture never reads half of it.
    QSaveFile file(*path);
    // The steps run in order and stop at the first failure. Without a commit QSaveFile throws its
    // temporary file away, and an earlier picture of that name stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        snapshotSay(QStringLiteral("write failed: ") + file.errorString());
        return std::nullopt;
    }
    snapshotSay(QStringLiteral("wrote ") + description + QStringLiteral(" → ") + *path);
    return path;
}

} // namespace quorvel::WindowSnapshot
