#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The key-cap split of a shortcut's display text, for views that draw shortcuts as keys, and whether a label is
// an `--action` command to run rather than keys to press (where no key reaches the app).
class ShortcutLabels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QStringList keyCaps(const QString &label);
    Q_INVOKABLE static bool isCommand(const QString &label);
};

} // namespace quorvel
