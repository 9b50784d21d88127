#pragma once

#include "analytics/AnalyticsService.h"

namespace quorvel {

class Clock;
class Preferences;

// First-use events over any analytics service: the marker "analytics_first_" + feature + "_" + the
// identified user (or "anonymous") decides "is_first"; the first time it also sets the profile's
// "first_<feature>_at" to now. Everything else passes through unchanged.
class FirstUseAnalytics final : public AnalyticsService
{
public:
    FirstUseAnalytics(AnalyticsService &inner, Preferences &preferences, Clock &clock);

    void identify(const QString &userId, const std::optional<QString> &name, const std::optional<QString> &email) override;
    void reset() override;
    void track(const QString &event, const QVariantMap &properties) override;
    void trackFirstTime(const QString &event, const QString &kind, const QVariantMap &properties) override;
    void setPeopleProperties(const QVariantMap &properties) override;
    // The general form: `firstUseProperty` is the profile date the first use sets.
    void markFirstLaunch(const QString &event, const QString &feature, const QString &firstUseProperty,
                         const QVariantMap &properties);

    static QString markerKey(const QString &feature, const std::optional<QString> &identity);

private:
    AnalyticsService &m_inner;
    Preferences &m_preferences;
    Clock &m_clock;
    std::optional<QString> m_identity;
};

} // namespace quorvel
