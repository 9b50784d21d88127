#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace quorvel {

// Loads the main window from the app's QML module; nullptr (and a log line) when it fails.
QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine);

} // namespace quorvel
