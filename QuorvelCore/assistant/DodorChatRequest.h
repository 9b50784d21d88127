#pragma once

#include "notes/ChatMessage.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The JSON body of one dodor-agent question: the chat without failed answers, the question last, at most
// maxMessages; the scope (pinned notes win over a project); the project's name; the device's zone.
struct DodorChatRequest
{
    static constexpr qsizetype maxMessages = 20;

    QString question;
    QList<ChatMessage> history;
    std::optional<QUuid> projectId;
    std::optional<QString> projectName;
    std::optional<QSet<QUuid>> pinnedEntryIds;
    QString timeZoneId;

    QByteArray body() const;
};

} // namespace quorvel
