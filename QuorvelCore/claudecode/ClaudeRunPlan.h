#pragma once

#include "claudecode/CCBridgeRecords.h"
#include "claudecode/ClaudeChatDigest.h"

#include <QtCore/QStringList>

namespace quorvel {

// A prepared run of the claude tool.
struct ClaudeRunPlan
{
    QStringList arguments;
    QString prompt;
    double timeout = 0;

    // The task of a question about a chat: its description, as many of its newest messages as fit in
    // `budget` characters (oldest first), and the question, which is never cut.
    static QString askPrompt(const QString &title, const std::optional<CCSession> &session,
                             const QList<ClaudeDigestMessage> &messages, const QString &question, qsizetype budget);
};

} // namespace quorvel
