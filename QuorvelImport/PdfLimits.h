#pragma once

#include <QtCore/QVariant>

#include <chrono>

namespace quorvel::pdflimits {

// A hostile PDF can keep Poppler busy without end: every reading or rendering of one document stops at
// this many pages and after this much time, and then gives nothing.
inline constexpr int maxPages = 2000;
inline constexpr std::chrono::milliseconds workBudget{10000};

// A moment on the steady clock, carried through Poppler's callback closure.
inline QVariant deadlineAfter(std::chrono::milliseconds budget)
{
    const auto at = std::chrono::steady_clock::now() + budget;
    return QVariant::fromValue<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

inline bool isPast(const QVariant &deadline)
{
    const qint64 now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return now >= deadline.toLongLong();
}

// Poppler's abort callback.
inline bool shouldAbort(const QVariant &deadline)
{
    return isPast(deadline);
}

} // namespace quorvel::pdflimits
