#pragma once

#include "shortcuts/KeyboardWatch.h"

#include <QtCore/QByteArray>

#include <memory>

namespace quorvel {

// The keyboard of an X11 session through XInput 2.1 raw key events selected on the root window: every
// press and release whatever has focus, never grabbed, never consumed. Opens a display connection of its
// own while watching and closes it on stop. Only modifier identities leave it (see WatchedKey).
// UI thread only.
class X11RawKeyWatch final : public KeyboardWatch
{
public:
    // `display` names the X display ("" when the session is not X11: nothing can be watched).
    explicit X11RawKeyWatch(QByteArray display);
    ~X11RawKeyWatch() override;

    bool start(Handler handler) override;
    void stop() override;
    bool isWatching() const override;
    QList<WatchedKey> heldKeys() const override;

    // What a key symbol counts as (Alt_R and ISO_Level3_Shift are the right Alt key).
    static WatchedKey classify(quint32 keysym);

private:
    struct Connection;
    void readEvents() const;

    QByteArray m_display;
    std::unique_ptr<Connection> m_connection;
    Handler m_handler;
};

} // namespace quorvel
