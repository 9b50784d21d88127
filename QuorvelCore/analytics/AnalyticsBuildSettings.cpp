// The analytics values a build is configured with (CMake cache variables of QuorvelCore/analytics).

#include "analytics/AnalyticsBootstrap.h"
#include "analytics/FunnelCounter.h"

namespace quorvel {

namespace AnalyticsBootstrap {

QString token()
{
    return QStringLiteral(TUVO_ANALYTICS_TOKEN);
}

QString serverURL()
{
    return QStringLiteral(TUVO_ANALYTICS_SERVER);
}

QString appBuild()
{
    return QStringLiteral(TUVO_APP_BUILD);
}

} // namespace AnalyticsBootstrap

ReleaseBuildInfo ReleaseBuildInfo::fromBuild()
{
    return {QStringLiteral(TUVO_RELEASE_CHANNEL), QStringLiteral(TUVO_RELEASE_REVISION)};
}

} // namespace quorvel
