#pragma once

#include "assistant/DodorAgentEvent.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace quorvel {

// Cuts a byte stream into lines: a line ends at LF, one CR right before it is dropped, and the bytes are
// decoded only once the LF has arrived, so a CR LF pair or a UTF-8 sequence split between reads is whole.
// Bytes after the last LF are dropped when the stream ends.
class SseLineFramer
{
public:
    // Calls `line` for every completed line, in order.
    void feed(QByteArrayView bytes, const std::function<void(const QString &)> &line);

private:
    QByteArray m_buffer;
};

// The server-sent-event fields of the dodor-agent stream: "event:" names, "data:" lines, an empty line
// dispatches.
struct DodorAgentSSEParser
{
    std::optional<QString> event;
    QStringList data;

    // One line without its terminator; an event only for an empty line whose pending event decodes.
    std::optional<DodorAgentEvent> feed(const QString &line);
};

} // namespace quorvel
