#pragma once

#include "FocusTimerPillState.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

// The tray as the windows below the application see it: whether a tray shows our icon, and the focus pill of
// the window that drops from it. The application fills it as it learns them; without a tray the main window
// offers the pill's commands itself. Until then: a tray, and no pill.
class TrayPresence : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY trayAvailableChanged)
    // Null until the tray window's state is handed over.
    Q_PROPERTY(quorvel::FocusTimerPillState *focusPill READ focusPill NOTIFY focusPillChanged)

public:
    // Not default-constructible, so QML takes the shared one through create().
    explicit TrayPresence(QObject *parent);

    static TrayPresence &shared();
    static TrayPresence *create(QQmlEngine *, QJSEngine *);

    bool trayAvailable() const { return m_trayAvailable; }
    FocusTimerPillState *focusPill() const { return m_focusPill; }
    // Each emits only when the value changes.
    void setTrayAvailable(bool available);
    void setFocusPill(FocusTimerPillState *pill);

Q_SIGNALS:
    void trayAvailableChanged();
    void focusPillChanged();

private:
    bool m_trayAvailable = true;
    QPointer<FocusTimerPillState> m_focusPill;
};

} // namespace quorvel
