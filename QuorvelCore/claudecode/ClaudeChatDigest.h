#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// One message of a local Claude Code chat as a person would recognise it.
struct ClaudeDigestMessage
{
    QString role; // "user" or "assistant"
    QString text;
    friend bool operator==(const ClaudeDigestMessage &, const ClaudeDigestMessage &) = default;
};

// Reads a chat log (one JSON object per line), leaving out reminders, commands, tool results, side
// chains and other machine-made entries.
namespace ClaudeChatDigest {
QList<ClaudeDigestMessage> messages(const QString &log);
std::optional<QString> messageText(const Json &entry);
// What the user typed in the entry: a human user message or a queued command.
std::optional<QString> humanText(const Json &entry);
// The newest time the user typed something, skipping messages equal to `skip` (trimmed).
std::optional<QDateTime> lastHumanAt(const QString &log, const std::optional<QString> &skip);
} // namespace ClaudeChatDigest

} // namespace quorvel
