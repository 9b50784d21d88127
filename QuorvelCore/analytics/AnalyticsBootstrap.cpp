/*
 * Gathers build and application values into one settings struct and derives the shared event
 * properties from it, leaving out the token and server address.
 */
#include "analytics/AnalyticsBootstrap.h"

#include "analytics/FunnelCounter.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

QVariantMap AnalyticsBootstrapSettings::superProperties() const
{
    return {{QStringLiteral("platform"), QStringLiteral("linux")},
            {QStringLiteral("app_version"), appVersion},
            {QStringLiteral("app_build"), appBuild},
            {QStringLiteral("distribution"), distribution},
            {QStringLiteral("release_revision"), releaseRevision}};
}

namespace AnalyticsBootstrap {

AnalyticsBootstrapSettings fromBuild()
{
    // The step and detail of the release event become distribution and releaseRevision. The braces
    // below fill the struct by position, so their order must follow its fields.
    const FunnelEvent release = FunnelCounter::releaseMetadata(ReleaseBuildInfo::fromBuild());
    return {token(), serverURL(), QCoreApplication::applicationVersion(), appBuild(),
            release.step, release.detail};
}

} // namespace AnalyticsBootstrap
} // namespace quorvel
