/*
 * Works in two stages: the framer turns chunks of bytes into lines, and the parser gathers fields
 * until an empty line dispatches them. Both carry state from call to call, so each stream needs
 * its own pair, fed in order.
 */
#include "assistant/DodorAgentSSEParser.h"

namespace quorvel {

void SseLineFramer::feed(QByteArrayView bytes, const std::function<void(const QString &)> &line)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            m_buffer.append(bytes.sliced(start));
            return;
        }
        m_buffer.append(bytes.sliced(start, end - start));
        // Tests the joined buffer, not the current chunk: if one read ends in CR and the next
        // starts with LF, the CR is still found.
        if (m_buffer.endsWith('\r'))
            m_buffer.chop(1);
        // fromUtf8 replaces invalid sequences with U+FFFD.
        const QString text = QString::fromUtf8(m_buffer);
        m_buffer.resize(0);
        line(text);
        start = end + 1;
    }
}

std::optional<DodorAgentEvent> DodorAgentSSEParser::feed(const QString &line)
{
    if (!line.isEmpty()) {
        if (line.startsWith(u"event:")) {
            QStringView name = QStringView(line).sliced(6);
            while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t'))
                name = name.sliced(1);
            while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t'))
                name.chop(1);
            event = name.toString();
        } else if (line.startsWith(u"data:")) {
            QStringView value = QStringView(line).sliced(5);
            while (!value.isEmpty() && value.front() == u' ')
                value = value.sliced(1);
            data.append(value.toString());
        }
        return std::nullopt;
    }
    // Both fields are reset before decoding, so an event that does not decode leaves nothing
    // behind for the next one.
    const std::optional<QString> name = std::exchange(event, std::nullopt);
    const QString joined = data.join(u'\n');
    data.clear();
    return DodorAgentEvent::decode(name, joined);
}

} // namespace quorvel
