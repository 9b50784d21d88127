#pragma once

#include <QtCore/QObject>

namespace quorvel {

// Reports the computer waking from sleep. Main thread.
class WakeMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void woke();
};

} // namespace quorvel
