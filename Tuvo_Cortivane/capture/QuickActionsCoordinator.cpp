/*
 * Holds the island's visible flag in one process-wide object shared by C++ and QML; show and hide
 * set it and signal at each call.
 */
#include "QuickActionsCoordinator.h"

#include <QtQml/QQmlEngine>

namespace quorvel {

QuickActionsCoordinator::QuickActionsCoordinator(QObject *parent)
    : QObject(parent)
{
}

QuickActionsCoordinator &QuickActionsCoordinator::shared()
{
    static QuickActionsCoordinator *instance = new QuickActionsCoordinator(nullptr);
    return *instance;
}

QuickActionsCoordinator *QuickActionsCoordinator::create(QQmlEngine *, QJSEngine *)
{
    QuickActionsCoordinator *instance = &shared();
    // Keeps the QML engine from deleting the object that shared() goes on handing out.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void QuickActionsCoordinator::show()
{
    m_isVisible = true;
    Q_EMIT isVisibleChanged();
}

void QuickActionsCoordinator::hide()
{
    m_isVisible = false;
    Q_EMIT isVisibleChanged();
}

} // namespace quorvel
