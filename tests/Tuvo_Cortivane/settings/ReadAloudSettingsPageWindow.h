#pragma once

#include "InlineWindow.h"

#include <QtQml/QQmlContext>
#include <QtTest/QTest>

namespace quorvel::test {

// The Read Aloud page over `page` (a ReadAloudSettingsPageState) and `recorder` (a ShortcutRecorderState) in a window
// of its own, as the settings window holds it; none when it did not show.
inline QQuickWindow *showReadAloudSettingsPage(QmlHarness &harness, QObject *page, QObject *recorder)
{
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testPage"), page);
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testRecorder"), recorder);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 640; height: 960; visible: true
            ReadAloudSettingsPage { anchors.fill: parent; pageState: testPage; recorder: testRecorder }
        })");
    return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

} // namespace quorvel::test
