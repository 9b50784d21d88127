#pragma once

#include "assistant/DodorChatSource.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace quorvel {

// The agent's current step while an answer streams.
struct DodorChatStatus
{
    QString tool;
    QString label;

    friend bool operator==(const DodorChatStatus &, const DodorChatStatus &) = default;
};

// One dispatched event of the dodor-agent stream.
struct DodorAgentEvent
{
    struct Delta
    {
        QString text;
        friend bool operator==(const Delta &, const Delta &) = default;
    };
    struct Sources
    {
        QList<DodorChatSource> entries;
        friend bool operator==(const Sources &, const Sources &) = default;
    };
    struct Error
    {
        QString message;
        bool retryable = true;
        std::optional<QString> code;
        friend bool operator==(const Error &, const Error &) = default;
    };
    struct Done
    {
        friend bool operator==(const Done &, const Done &) = default;
    };

    std::variant<DodorChatStatus, Delta, Sources, Error, Done> value;

    // The event of a name and its joined data text; nothing for an unknown name or data that is not a
    // JSON object. Never fails.
    static std::optional<DodorAgentEvent> decode(const std::optional<QString> &event, const QString &data);

    friend bool operator==(const DodorAgentEvent &, const DodorAgentEvent &) = default;
};

} // namespace quorvel
