#pragma once

#include "calls/CallAudioLevels.h"
#include "voiceagent/VoiceAgentClient.h"

#include <memory>
#include <optional>

namespace quorvel {

// A meter on one audio track of a call: each buffer's loudness as a level from 0 (-50 dB and below) to 1
// (-10 dB and above), stored into one side of the call's levels. Runs on the audio thread; allocates nothing.
class CallLevelTap final : public AudioRenderer
{
public:
    enum class Side { agent, user };

    CallLevelTap(std::shared_ptr<CallAudioLevels> levels, Side side);

    void render(const PcmBufferView &buffer) override;

    // The level of one buffer's first channel; none for an empty buffer or an unknown sample format.
    static std::optional<float> levelOf(const PcmBufferView &buffer);

private:
    std::shared_ptr<CallAudioLevels> m_levels;
    Side m_side;
};

} // namespace quorvel
