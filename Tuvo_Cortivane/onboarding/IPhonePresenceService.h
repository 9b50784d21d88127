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
    using QObject::QObject;
    static IPhonePresenceService &shared();
    static IPhonePresenceService *create(QQmlEngine *, QJSEngine *);
};

} // namespace quorvel
