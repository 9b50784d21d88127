#pragma once

#include "GlobalShortcutRegistry.h"

#include <QtCore/QSet>

#include <memory>
#include <optional>
#include <utility>

struct xcb_connection_t;

namespace quorvel {

class X11KeyGrabber;

// The shortcut registry on an X11 display: the stored combination of each name that has a handler is
// grabbed on the root window (a name nothing answers leaves its keys to other programs), and each press runs the name's handlers as a task of its own on the user-interface thread. A combination
// another program holds is reported taken and logged; the name then has no working shortcut until it is
// given another. A Wayland session uses the desktop portal instead (XWayland hands grabs over only while
// one of our windows has focus).
// While the start holds work for the main window's first frame (FirstFrameWait), the grabs wait for it.
class X11ShortcutRegistry final : public GlobalShortcutRegistry
{
    Q_OBJECT

public:
    X11ShortcutRegistry(Preferences &preferences, xcb_connection_t *connection, quint32 rootWindow,
                        QObject *parent = nullptr);
    ~X11ShortcutRegistry() override;

    // Over the application's display when it runs on X11 (XWayland included); null otherwise, logged.
    static X11ShortcutRegistry *createForApplication(Preferences &preferences, QObject *parent = nullptr);

    // A combination another program holds.
    bool isTaken(GlobalShortcutName name) const { return m_taken.contains(name); }
    bool isGrabbed(GlobalShortcutName name) const;

    // The X keysym and modifier bits of a one-chord combination; none for keys that have no keysym here.
    static std::optional<std::pair<quint32, quint16>> x11Combination(const QKeySequence &sequence);

Q_SIGNALS:
    void shortcutTaken(quorvel::GlobalShortcutName name);

protected:
    void bindingChanged(GlobalShortcutName name) override;
    void handlersChanged(GlobalShortcutName name) override { bindingChanged(name); }

private:
    // Grabs the name's combination as it is bound now, or lets it go.
    void grabAsBound(GlobalShortcutName name);

    std::unique_ptr<X11KeyGrabber> m_grabber;
    QSet<GlobalShortcutName> m_taken;
};

} // namespace quorvel
