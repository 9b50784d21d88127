#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// Quit as QML asks for it from a window other than the main one (its Ctrl+Q): the application's own quit,
// through the commands the application object fills. Holds nothing, so each engine may make its own.
class AppQuit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Without an application object (a view loaded on its own) the event loop ends at once.
    Q_INVOKABLE void quit();
};

} // namespace quorvel
