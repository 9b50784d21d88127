#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The one tooltip delay of the whole application: every view's ToolTip.delay binds to AppToolTip.delay.
// Start-up registers its default (500 ms); it is not stored.
class AppToolTip : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int delay READ delay CONSTANT)

public:
    using QObject::QObject;

    static void registerDefaultDelay(int milliseconds);
    static int registeredDelay();
    int delay() const { return registeredDelay(); }
};

} // namespace quorvel
