/*
 * One shared, never-deleted instance holds the tray's state for C++ and QML alike; its setters
 * store before they emit, so handlers read the new value.
 */
#include "TrayPresence.h"

#include <QtQml/QJSEngine>

namespace quorvel {

TrayPresence::TrayPresence(QObject *parent)
    : QObject(parent)
{
}

TrayPresence &TrayPresence::shared()
{
    static TrayPresence *const instance = new TrayPresence(nullptr);
    return *instance;
}

TrayPresence *TrayPresence::create(QQmlEngine *, QJSEngine *)
{
    TrayPresence *instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void TrayPresence::setTrayAvailable(bool available)
{
    if (available == m_trayAvailable)
        return;
    m_trayAvailable = available;
    Q_EMIT trayAvailableChanged();
}

void TrayPresence::setFocusPill(FocusTimerPillState *pill)
{
    if (pill == m_focusPill)
        return;
    // The pill is not owned here: the QPointer reads null once it is destroyed.
    m_focusPill = pill;
    Q_EMIT focusPillChanged();
}

} // namespace quorvel
