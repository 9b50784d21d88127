/*
 * Records a flush like the other calls and finishes without awaiting anything.
 */
#include "analytics/AnalyticsClient.h"

#include <QCoroTask>

namespace quorvel {

QCoro::Task<void> InMemoryAnalyticsClient::flush()
{
    m_calls.append({QStringLiteral("flush"), {}, {}});
    co_return;
}

} // namespace quorvel
