#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace quorvel {

// Says which key a store wrote or removed, in this process: what is bound to a preference follows a write
// made by another part of the app at once.
class PreferenceChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed(const QString &key);
};

} // namespace quorvel
