#pragma once

#include "EventWait.h"
#include "QmlHarness.h"

namespace quorvel::test {

// Loads inline QML whose root is a window; its imports may finish a few turns of the event loop later.
inline QQuickWindow *loadInlineWindow(QmlHarness &harness, const QByteArray &qml)
{
    harness.engine().addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow *window = harness.loadInline(qml);
    if (!window && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }))
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    return window;
}

// The controls take a new application palette from posted events: let them arrive before a picture.
inline void settlePalette()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

} // namespace quorvel::test
