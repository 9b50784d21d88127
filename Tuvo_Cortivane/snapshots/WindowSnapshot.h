#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <qcoro/qcorotask.h>

#include <optional>

class QQuickItem;
class QQuickWindow;
class QWindow;

namespace quorvel {

class AppAppearance;
class Clock;

// Pictures of the app's windows as PNG files in $XDG_DATA_HOME/Quorvel/snapshots, for scripts that launch the
// app in a state and collect what it shows ("--snapshot <name>", "--snapshot-delay <seconds>",
// "--snapshot-window <objectName>", "--snapshot-composite <names>", "--appearance light|dark").
// Composites are laid out by the windows' content rectangles. A window not shown is never grabbed: the
// console says so, and the demonstrations' picture line reads "(no picture …: the window is not shown)".
namespace WindowSnapshot {

// "--appearance dark|light" in any letter case forces that appearance; any other value is logged and ignored.
void applyAppearanceOverride(const QStringList &arguments, AppAppearance &appearance);

// With "--snapshot <name>", photographs the chosen window after the delay (10 s when absent or not a
// non-negative number). Nothing without the switch; the answer says whether a picture was scheduled.
bool scheduleIfRequested(QQuickWindow *mainWindow, const QStringList &arguments, Clock &clock);
QCoro::Task<> snapshotAfterDelay(QQuickWindow *mainWindow, QStringList arguments, Clock &clock);

// A demonstration still arranging the window it shows (sizing it, moving a divider) holds the picture back
// until it releases it: on a busy machine the delay can end before it is done. The picture waits at most 30 s.
void holdPicture();
void releasePicture();

double delaySeconds(const QStringList &arguments);
// Where a picture of that name goes; none for a name that would leave the folder.
std::optional<QString> picturePath(const QString &name);

// The window a single picture shows: "--snapshot-window <objectName>", else the settings window (object name
// "settingsWindow") with "--open-settings", else the main window.
QQuickWindow *chooseWindow(QQuickWindow *mainWindow, const QStringList &arguments);

// The voice spheres shown in these windows, depth first (an item before its children): visible ones with a
// width only.
QList<QQuickItem *> animatedItems(const QList<QQuickWindow *> &windows);

struct AnimatedFrames
{
    int views = 0;
    int frames = 0;
};
// With a sphere shown, its windows draw 36 frames 33 ms apart, so the picture shows the animation under way
// and not its first frame; then each sphere is asked for a frame (8 asks, 60 ms apart) and the count goes to
// standard error. Nothing (no line) without a sphere.
QCoro::Task<AnimatedFrames> warmUpAnimatedItems(QList<QQuickWindow *> windows, Clock &clock);

// The windows' content side by side as on screen, over grey; "<name>.png". Names are object names, "main"
// the main window; none found is a line and no picture.
std::optional<QString> writeComposite(QQuickWindow *mainWindow, const QStringList &names, const QString &pictureName);

// Whether a picture of the window can be taken: it is shown (not closed or hidden).
bool isShown(const QQuickWindow *window);
// Renders the window and writes "<name>.png"; answers the file written. A window not shown gets no picture,
// only a console line.
std::optional<QString> writePNG(QQuickWindow *window, const QString &name);
std::optional<QString> writeBitmapPNG(const QImage &image, const QString &name, const QString &description);

} // namespace WindowSnapshot

} // namespace quorvel
