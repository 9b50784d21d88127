#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace quorvel {

// Qt Quick hands a new window palette only to the popups open at that moment, and an ApplicationWindow only to
// the popups among its own objects: a closed menu in a plain window or in a list's row keeps the palette it was
// made with. A window followed here brings, at each change of its palette, every popup its items hold (and the
// tooltips they show) back to the window's palette: a popup's own roles go, its items' stay.
class PopupPalettes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static void followWindow(QQuickWindow *window);
    Q_INVOKABLE void follow(QQuickWindow *window) { followWindow(window); }
};

} // namespace quorvel
