#pragma once

#include "voiceagent/VoiceAgentClient.h"

#include "support/Clock.h"

#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace quorvel {

// The voice-agent client on Linux: one WebSocket per call to the configured agent address, JSON text
// frames for events and binary frames of 16 kHz mono s16le PCM both ways (docs/ARCHITECTURE.md has the
// wire), and the sound server's phone streams for the microphone and the agent's voice.
class WebSocketVoiceAgentClient final : public VoiceAgentClient
{
public:
    static constexpr auto connectTimeout = std::chrono::seconds(15);

    // `address` answers the configured agent address each time a call starts (none: not configured).
    WebSocketVoiceAgentClient(std::function<QString()> address, Clock &clock);

    // Over the environment and backend.conf, and the system clock.
    static WebSocketVoiceAgentClient &shared();

    QCoro::Task<bool> microphoneAvailable() override;
    QCoro::Task<std::shared_ptr<VoiceConversation>> startConversation(QString conversationToken,
                                                                      VoiceConversationConfig config) override;

private:
    std::function<QString()> m_address;
    Clock &m_clock;
};

} // namespace quorvel
