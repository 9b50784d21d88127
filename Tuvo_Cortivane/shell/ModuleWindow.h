#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

// Builds a window from a QML file of the app's module ("Capture/recording/RecordingPanel.qml") with its initial
// properties; the caller owns it. nullptr (and a log line) when the file does not load.
QQuickWindow *createModuleWindow(QQmlEngine &engine, const QString &file, const QVariantMap &properties = {});

// Shows a window and asks the window manager to bring it to the front with the focus.
void presentInFront(QQuickWindow *window);

} // namespace quorvel
