/*
 * Builds the properties of the capture event and passes them to the analytics service, leaving out
 * the duration key when the length is unknown.
 */
#include "capture/CaptureAnalytics.h"

namespace quorvel::MacAnalytics {

void entryCaptured(AnalyticsService &analytics, EntrySourceType source, std::optional<double> durationSeconds)
{
    QVariantMap properties{{QStringLiteral("source_type"), toString(source)}, {QStringLiteral("has_audio"), true}};
    if (durationSeconds)
        properties.insert(QStringLiteral("duration_seconds"), *durationSeconds);
    analytics.trackFirstTime(QStringLiteral("entry_captured"), QStringLiteral("entry"), properties);
}

} // namespace quorvel::MacAnalytics
