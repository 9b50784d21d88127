#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <qcoro/qcorotask.h>

#include <optional>

class QQuickWindow;
class QWindow;

namespace quorvel {

class AppAppearance;
class Clock;

// Pictures of the app's windows as PNG files in $XDG_DATA_HOME/Quorvel/snapshots, for scripts that launch the
// app in a state and collect what it shows ("--snapshot <name>", "--snapshot-delay <seconds>",
// "--snapshot-window <objectName>", "--snapshot-composite <names>", "--appearance light|dark").
namespace WindowSnapshot {

// "--appearance dark|light" in any letter case forces that appearance; any other value is logged and ignored.
void applyAppearanceOverride(const QStringList &arguments, AppAppearance &appearance);

// With "--snapshot <name>", photographs the chosen window after the delay (10 s when absent or not a
// non-negative number). Nothing without the switch.
void scheduleIfRequested(QQuickWindow *mainWindow, const QStringList &arguments, Clock &clock);
QCoro::Task<> snapshotAfterDelay(QQuickWindow *mainWindow, QStringList arguments, Clock &clock);

double delaySeconds(const QStringList &arguments);
// Where a picture of that name goes; none for a name that would leave the folder.
std::optional<QString> picturePath(const QString &name);

// The window a single picture shows: "--snapshot-window <objectName>", else the settings window (object name
// "settingsWindow") with "--open-settings", else the main window.
QQuickWindow *chooseWindow(QQuickWindow *mainWindow, const QStringList &arguments);

// Renders the window and writes "<name>.png"; answers the file written.
std::optional<QString> writePNG(QQuickWindow *window, const QString &name);
std::optional<QString> writeBitmapPNG(const QImage &image, const QString &name, const QString &description);

} // namespace WindowSnapshot

} // namespace quorvel
