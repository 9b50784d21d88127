#pragma once

#include <QtCore/QByteArray>
#include <QtQuick/QQuickItem>

namespace quorvel::test {

// Makes every sheet under `item` that the app makes only the first time it shows (FirstShowSheet.qml), so a sweep
// of the popups a window holds finds it before anything has shown it. Each is made and left closed.
inline void makeFirstShowSheets(QQuickItem *item)
{
    if (!item)
        return;
    if (QByteArray(item->metaObject()->className()).startsWith("FirstShowSheet_QMLTYPE"))
        item->setProperty("active", true);
    for (QQuickItem *child : item->childItems())
        makeFirstShowSheets(child);
}

} // namespace quorvel::test
