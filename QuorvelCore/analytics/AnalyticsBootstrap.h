#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace quorvel {

// What starting the analytics client needs; from the build settings in the app, by hand in tests.
struct AnalyticsBootstrapSettings
{
    QString token;     // empty: analytics stay unconfigured for the run
    QString serverUrl; // empty: likewise
    QString appVersion;
    QString appBuild;
    QString distribution;    // the release channel
    QString releaseRevision; // a commit hash, or empty

    // The five properties the client adds to every event.
    QVariantMap superProperties() const;
};

namespace AnalyticsBootstrap {
// The build settings TUVO_ANALYTICS_TOKEN and TUVO_ANALYTICS_SERVER (both empty by default: such a build
// reports nothing), the application's version and TUVO_APP_BUILD, and the release metadata.
AnalyticsBootstrapSettings fromBuild();
QString token();
QString serverURL();
QString appBuild();
} // namespace AnalyticsBootstrap

} // namespace quorvel
