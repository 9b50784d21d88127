#pragma once

#include "QmlHarness.h"

#include "ScriptedNotePlayer.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>


namespace quorvel::test {

// Loads a QML host (a window importing TuvoCortivane) from a local file, as the app's module is found
// through its qmldir in the resources; waits until the window is on screen.
inline QQuickWindow *loadNoteViewHost(QmlHarness &harness, QTemporaryDir &folder, const QByteArray &qml)
{
    harness.engine().addImportPath(QStringLiteral("qrc:/"));
    QFile file(folder.filePath(QStringLiteral("Host.qml")));
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(qml);
    file.close();
    QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

// Finds an item by objectName through the visual tree as well, where list delegates live (they have no
// QObject parent).
inline QQuickItem *findVisualItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findVisualItem(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem *findVisualItem(QQuickWindow *window, const QString &name)
{
    return window ? findVisualItem(window->contentItem(), name) : nullptr;
}

} // namespace quorvel::test
