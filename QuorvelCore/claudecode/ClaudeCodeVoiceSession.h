#pragma once

#include "support/Json.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The body of the cc-voice-session function.
struct ClaudeCodeVoiceSessionRequest
{
    std::optional<QString> client;
    std::optional<bool> supportsIntro;

    Json toJson() const;
};

// One call's voice session. The tokens are secrets: never logged or stored.
struct ClaudeCodeVoiceSession
{
    QString conversationToken;
    QString voiceToken;
    QString agentId;
    std::optional<QString> board;
    std::optional<bool> hasBridge;
    // "intro" on the user's first call.
    std::optional<QString> mode;

    static ClaudeCodeVoiceSession fromJson(const Json &json, const JsonOptions &options = {});
};

} // namespace quorvel
