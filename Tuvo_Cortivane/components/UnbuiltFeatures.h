#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// Stands in for screens and services whose own issues come later: their actions say so in the log.
class UnbuiltFeatures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Logs "<what> is not available yet".
    Q_INVOKABLE static void report(const QString &what);
};

} // namespace quorvel
