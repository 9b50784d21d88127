/*
 * Wraps another analytics service and remembers in the preferences which features each user has
 * already used. identify and reset change the identity that markerKey builds into the key, and
 * trackFirstTime only derives the profile property's name before markFirstLaunch does the work.
 */
#include "analytics/FirstUseAnalytics.h"

#include "preferences/Preferences.h"
#include "support/Clock.h"

namespace quorvel {

FirstUseAnalytics::FirstUseAnalytics(AnalyticsService &inner, Preferences &preferences, Clock &clock)
    : m_inner(inner)
    , m_preferences(preferences)
    , m_clock(clock)
{
}

void FirstUseAnalytics::identify(const QString &userId, const std::optional<QString> &name, const std::optional<QString> &email)
{
    m_identity = userId;
    m_inner.identify(userId, name, email);
}

void FirstUseAnalytics::reset()
{
    m_identity.reset();
    m_inner.reset();
}

void FirstUseAnalytics::track(const QString &event, const QVariantMap &properties)
{
    m_inner.track(event, properties);
}

// With "dictation" and no identity the key is "analytics_first_dictation_anonymous", so a use
// before sign-in and one after it are counted separately.
QString FirstUseAnalytics::markerKey(const QString &feature, const std::optional<QString> &identity)
{
    return QStringLiteral("analytics_first_") + feature + u'_' + identity.value_or(QStringLiteral("anonymous"));
}

void FirstUseAnalytics::trackFirstTime(const QString &event, const QString &kind, const QVariantMap &properties)
{
    markFirstLaunch(event, kind, QStringLiteral("first_") + kind + QStringLiteral("_at"), properties);
}

void FirstUseAnalytics::markFirstLaunch(const QString &event, const QString &feature, const QString &firstUseProperty,
                                        const QVariantMap &properties)
{
    const QString key = markerKey(feature, m_identity);
    const bool firstTime = !m_preferences.boolValue(key).value_or(false);
    // The marker is set whatever the inner service then does with the event, so a dropped event
    // does not become first again.
    if (firstTime)
        m_preferences.setBool(key, true);
    QVariantMap marked = properties;
    // Replaces any "is_first" the caller supplied.
    marked.insert(QStringLiteral("is_first"), firstTime);
    m_inner.track(event, marked);
    if (firstTime)
        m_inner.setPeopleProperties({{firstUseProperty, m_clock.now()}});
}

void FirstUseAnalytics::setPeopleProperties(const QVariantMap &properties)
{
    m_inner.setPeopleProperties(properties);
}

} // namespace quorvel
