/*
 * Words the timeout error and turns a limit in seconds into timer milliseconds.
 */
#include "support/WithTimeout.h"

#include <cmath>

namespace quorvel {

TimeoutError::TimeoutError(double seconds)
    : QuorvelError(QStringLiteral("Operation timed out after ") + QString::asprintf("%.1f", seconds) + QStringLiteral("s"))
    , m_seconds(seconds)
{
}

namespace detail {
std::chrono::milliseconds timeoutDuration(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::chrono::milliseconds(0);
    constexpr double day = 24 * 3600;
    // Capping before the cast keeps the product in range; 2.5 gives 2500, and fractions of a
    // millisecond are cut off.
    return std::chrono::milliseconds(static_cast<qint64>(std::min(seconds, day) * 1000));
}
} // namespace detail

} // namespace quorvel
