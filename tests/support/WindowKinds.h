#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QQuickWindow;

namespace quorvel::test {

// The kinds of window the app can make, each named by the app's QML file it comes from, as a path under
// Tuvo_Cortivane/ ("settings/SettingsWindow.qml").
namespace WindowKinds {

// Every kind the sources under `appRoot` (the Tuvo_Cortivane folder) can make, read from the code: each QML file
// whose root is a window (Window, ApplicationWindow, or a file of the app whose root is one) and that no other file
// takes as its own root type; each file that declares such a window inside it; and each QML file that C++ loads
// into a window it makes itself (a class derived from QQuickWindow, constructed in the same source file).
QStringList inSources(const QString &appRoot);

// The kind of `window` as the running app shows it: the file it is declared in, or for a window made in C++, the
// file of the content it holds; empty for a window no file of the app declares (a test's own host).
QString of(const QQuickWindow *window);

} // namespace WindowKinds
} // namespace quorvel::test
