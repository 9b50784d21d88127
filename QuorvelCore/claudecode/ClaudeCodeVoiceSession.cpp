/*
 * Writes the voice session request as JSON and reads the service's answer back into a session. The
 * conversation token, voice token and agent id are read as required; board, has_bridge and mode
 * may be missing and then stay unset.
 */
#include "claudecode/ClaudeCodeVoiceSession.h"

namespace quorvel {

Json ClaudeCodeVoiceSessionRequest::toJson() const
{
    JsonWriter writer;
    writer.setOptional("client", client);
    writer.setOptional("supports_intro", supportsIntro);
    return writer.take();
}

ClaudeCodeVoiceSession ClaudeCodeVoiceSession::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return ClaudeCodeVoiceSession{reader.required<QString>("conversation_token"), reader.required<QString>("voice_token"),
                                  reader.required<QString>("agent_id"),         reader.optional<QString>("board"),
                                  reader.optional<bool>("has_bridge"),          reader.optional<QString>("mode")};
}

} // namespace quorvel
