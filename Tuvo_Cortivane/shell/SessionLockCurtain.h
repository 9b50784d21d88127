#pragma once

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

class QWindow;

namespace quorvel {

class SessionLockWatch;

// While the session is locked no window the app keeps above others (the island, the cards hanging under it, the
// HUDs, the corner panels, tooltips) is on screen: on X11 a screen locker is just another window, and a window
// manager may keep "above" windows over it (weston's does on XWayland). They are unmapped at the server only, so
// Qt and their owners still hold them shown and nothing of the app's state changes; one shown while locked is
// unmapped as it maps. At unlock those still shown map again where they were, with the desktop and state they
// had. X11 only: a Wayland compositor keeps its lock above every client.
class SessionLockCurtain final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit SessionLockCurtain(SessionLockWatch &watch, QObject *parent = nullptr);
    ~SessionLockCurtain() override;
    // Follows the shared watch for the rest of the run.
    static void install();

    // The windows the curtain takes off the screen while locked.
    static bool covers(const QWindow &window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Covered
    {
        QPointer<QWindow> window;
        std::optional<QList<quint32>> desktop;
        std::optional<QList<quint32>> state;
    };

    void lockedChanged(bool locked);
    void cover(QWindow *window);
    void uncoverAll();

    QList<Covered> m_covered;
    bool m_locked = false;
};

} // namespace quorvel
