#pragma once

#include <atomic>

namespace quorvel {

// The latest level of each side of a call, 0 to 1. Written by the meters on the audio threads, read by
// the user-interface thread; single loads and stores, no lock on the audio path.
class CallAudioLevels
{
public:
    float agent() const { return m_agent.load(std::memory_order_relaxed); }
    float user() const { return m_user.load(std::memory_order_relaxed); }
    void setAgent(float level) { m_agent.store(level, std::memory_order_relaxed); }
    void setUser(float level) { m_user.store(level, std::memory_order_relaxed); }
    void reset()
    {
        setAgent(0);
        setUser(0);
    }

private:
    std::atomic<float> m_agent{0};
    std::atomic<float> m_user{0};
};

} // namespace quorvel
