#pragma once

#include <QtCore/QList>

#include <functional>

namespace quorvel {

// What a keyboard watch tells of a key: the modifier keys one by one, everything else as `other`. Caps
// Lock and Num Lock are `lock`.
enum class WatchedKey { leftSuper, rightSuper, leftAlt, rightAlt, leftControl, rightControl, shift, altGr, lock, other };

// Every key press and release of the session, whatever window has focus, observed and never grabbed or
// consumed. Only key identities pass through it: no text, no key codes beyond this list.
class KeyboardWatch
{
public:
    using Handler = std::function<void(WatchedKey key, bool down)>;

    virtual ~KeyboardWatch() = default;
    // Starts delivering to `handler`; false (and nothing watched) when the session gives no such events.
    virtual bool start(Handler handler) = 0;
    virtual void stop() = 0;
    virtual bool isWatching() const = 0;
    // The keys held right now, read from the server (used when watching begins).
    virtual QList<WatchedKey> heldKeys() const = 0;
};

} // namespace quorvel
