#pragma once

#include "shortcuts/KeyboardWatch.h"

namespace quorvel::test {

// Key events as a test types them; `available` false stands for a session without raw key events.
class ScriptedKeyboardWatch final : public KeyboardWatch
{
public:
    bool start(Handler handler) override
    {
        ++starts;
        if (!available)
            return false;
        m_handler = std::move(handler);
        return true;
    }
    void stop() override { m_handler = nullptr; }
    bool isWatching() const override { return m_handler != nullptr; }
    QList<WatchedKey> heldKeys() const override { return held; }

    void press(WatchedKey key) { send(key, true); }
    void release(WatchedKey key) { send(key, false); }

    bool available = true;
    QList<WatchedKey> held;
    int starts = 0;

private:
    void send(WatchedKey key, bool down)
    {
        if (m_handler)
            m_handler(key, down);
    }
    Handler m_handler;
};

} // namespace quorvel::test
