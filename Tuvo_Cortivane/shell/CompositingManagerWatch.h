#pragma once

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QObject>

namespace quorvel {

// Whether a compositing manager runs on the X display: someone owns the _NET_WM_CM_S<screen> selection.
// Followed live (XFixes tells when the owner changes or goes away). Without one, the translucent pixels
// of a window show black or a stale copy of the screen instead of what lies behind. Away from X11
// (Wayland, offscreen) windows are always composited.
class CompositingManagerWatch final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Over the application's X connection, watching its first screen.
    static CompositingManagerWatch &shared();

    bool isPresent() const { return m_present; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void presenceChanged(bool present);

private:
    CompositingManagerWatch();
    void update();

    bool m_present = true;
    quint32 m_selection = 0;
    quint8 m_selectionNotify = 0;
};

} // namespace quorvel
