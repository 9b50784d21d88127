#pragma once

#include <QtCore/QList>

#include <optional>

namespace quorvel {

// Hands out a fixed list of retry delays one at a time, then nothing; the unit is the caller's.
class BoundedRetryPolicy
{
public:
    explicit BoundedRetryPolicy(QList<double> delays)
        : m_delays(std::move(delays))
    {
    }

    const QList<double> &delays() const { return m_delays; }
    qsizetype attemptsMade() const { return m_attemptsMade; }
    bool isExhausted() const { return m_attemptsMade >= m_delays.size(); }

    std::optional<double> nextDelay()
    {
        if (isExhausted())
            return std::nullopt;
        return m_delays[m_attemptsMade++];
    }

    void reset() { m_attemptsMade = 0; }

private:
    QList<double> m_delays;
    qsizetype m_attemptsMade = 0;
};

} // namespace quorvel
