#pragma once

#include <QtCore/QList>

#include <algorithm>
#include <optional>

namespace quorvel {

// The write-coalescing state of one edited field. The owner performs the writes: it calls beginSave
// when it wants to save, writes what comes back, reports the end through finishSave (writing again
// whatever that returns), and asks decideIncoming when a server copy arrives. At most one write is in
// flight; an edit made meanwhile is written with its newest value once that write ends; a server copy
// replaces the local value only when it is news, never an echo of a value this side wrote or adopted.
//
// After a failed write nothing is retried on its own: `saved` keeps the last stored value, so
// isDirty(current) stays true and tells the owner that a save of the current value is still owed.
template<typename Value>
class AutosaveField
{
public:
    enum class IncomingDecision { keepLocal, adopt };

    explicit AutosaveField(Value storedValue, int historyLimit)
        : m_saved(std::move(storedValue))
        , m_historyLimit(historyLimit < 3 ? 2 : historyLimit)
    {
        m_known.append(m_saved);
    }

    const Value &saved() const { return m_saved; }
    bool isWriting() const { return m_isWriting; }
    bool saveRequestedWhileWriting() const { return m_saveRequestedWhileWriting; }
    // Oldest first, no two equal.
    const QList<Value> &known() const { return m_known; }
    int historyLimit() const { return m_historyLimit; }

    // The value to write now, or nothing.
    std::optional<Value> beginSave(const Value &value)
    {
        if (m_isWriting) {
            m_saveRequestedWhileWriting = true;
            return std::nullopt;
        }
        if (value == m_saved)
            return std::nullopt;
        m_isWriting = true;
        remember(value);
        return value;
    }

    // The value to write next, at once, or nothing.
    std::optional<Value> finishSave(const Value &written, bool succeeded, const Value &current)
    {
        m_isWriting = false;
        if (!succeeded) {
            m_saveRequestedWhileWriting = false;
            return std::nullopt;
        }
        m_saved = written;
        if (!m_saveRequestedWhileWriting)
            return std::nullopt;
        m_saveRequestedWhileWriting = false;
        if (current == m_saved)
            return std::nullopt;
        m_isWriting = true;
        remember(current);
        return current;
    }

    // The owner stored `value` outside beginSave/finishSave.
    void markSaved(const Value &value)
    {
        m_saved = value;
        remember(value);
    }

    IncomingDecision decideIncoming(const Value &incoming, const Value &local)
    {
        if (m_isWriting || local != m_saved || incoming == m_saved || m_known.contains(incoming))
            return IncomingDecision::keepLocal;
        m_saved = incoming;
        remember(incoming);
        return IncomingDecision::adopt;
    }

    bool isDirty(const Value &current) const { return m_isWriting || current != m_saved; }

    void remember(const Value &value)
    {
        m_known.removeAll(value);
        m_known.append(value);
        if (m_known.size() > m_historyLimit)
            m_known.remove(0, m_known.size() - m_historyLimit);
    }

private:
    Value m_saved;
    bool m_isWriting = false;
    bool m_saveRequestedWhileWriting = false;
    QList<Value> m_known;
    int m_historyLimit;
};

} // namespace quorvel
