/*
 * Gives C++ and QML the same instance, marked C++-owned before QML receives it so that the engine
 * never deletes it.
 */
#include "IPhonePresenceService.h"

#include <QtQml/QQmlEngine>

namespace quorvel {

IPhonePresenceService &IPhonePresenceService::shared()
{
    static auto *service = new IPhonePresenceService(nullptr);
    return *service;
}

IPhonePresenceService *IPhonePresenceService::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

} // namespace quorvel
