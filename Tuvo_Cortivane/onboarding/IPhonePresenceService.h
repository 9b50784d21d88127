#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

// Whether the user has the phone app. So far it knows nothing, so the phone-app pill stays hidden; its own
// issue fills it in.
class IPhonePresenceService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // No default constructor: QML would build one of its own instead of taking shared() from create().
    explicit IPhonePresenceService(QObject *parent)
        : QObject(parent)
    {
    }
    static IPhonePresenceService &shared();
    static IPhonePresenceService *create(QQmlEngine *, QJSEngine *);
};

} // namespace quorvel
