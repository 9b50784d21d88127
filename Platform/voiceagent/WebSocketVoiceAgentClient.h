#pragma once

#include "voiceagent/VoiceAgentClient.h"

#include "support/Clock.h"

#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace quorvel {

// The voice-agent client on Linux: one WebSocket per call to the configured agent address, JSON text
// frames for events and binary frames of 16 kHz mono s16le PCM both ways, and the sound server's phone streams
// for the microphone and the agent's voice.
//
// The wire: wss to the configured address (ws only to loopback). The client's first text frame is
// {"type":"start","conversation_token":…,"dynamic_variables":{…},"first_message":…} (the voice token travels only
// there, as "secret__tuvo_token"); then {"type":"user_message","text"}, {"type":"contextual_update","text"},
// {"type":"user_activity"} and at the end {"type":"end"} before it closes. The agent sends
// {"type":"state","state":"active"|"ended"|"error","reason"|"message"},
// {"type":"mode","mode":"listening"|"speaking"|"thinking"}, {"type":"message","role":"agent"|"user","text"},
// {"type":"tool_request","tool_name","tool_call_id"} and {"type":"tool_answer","tool_name","tool_call_id","is_error"}.
// Binary frames carry the microphone while not muted and the agent's voice to play; an agent frame of odd length
// loses its last byte (logged once per call), so the voice stays sample-aligned. A socket closed without an "ended"
// state is a dropped call, as is a live call whose agent stops (`VoiceCallLiveness`). Unknown or malformed frames
// are ignored. Nothing on this path logs a token, a dynamic variable or the address's path and query.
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
