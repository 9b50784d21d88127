/*
 * Records analytics calls in a list and, separately, builds two ready-made reports on the
 * AnalyticsService interface. The recorder appends one Call per method, with the arguments
 * unfiltered, so a test can check both content and order. The two helpers use nothing but the
 * interface's virtual methods and therefore work with any implementation.
 */
#include "analytics/AnalyticsService.h"

#include "support/UuidText.h"

namespace quorvel {

void InMemoryAnalyticsService::identify(const QString &userId, const std::optional<QString> &name,
                                        const std::optional<QString> &email)
{
    QVariantMap properties;
    // An absent name leaves no key at all, which keeps it distinct from a name that is present but
    // empty.
    if (name)
        properties.insert(QStringLiteral("name"), *name);
    if (email)
        properties.insert(QStringLiteral("email"), *email);
    m_calls.append({QStringLiteral("identify"), userId, properties});
}

void InMemoryAnalyticsService::reset()
{
    m_calls.append({QStringLiteral("reset"), {}, {}});
}

void InMemoryAnalyticsService::track(const QString &event, const QVariantMap &properties)
{
    m_calls.append({QStringLiteral("track"), event, properties});
}

void InMemoryAnalyticsService::trackFirstTime(const QString &event, const QString &kind,
                                              const QVariantMap &properties)
{
    QVariantMap recorded = properties;
    // Added to a copy; a "firstTimeKind" the caller had set is replaced in the record.
    recorded.insert(QStringLiteral("firstTimeKind"), kind);
    m_calls.append({QStringLiteral("trackFirstTime"), event, recorded});
}

void InMemoryAnalyticsService::setPeopleProperties(const QVariantMap &properties)
{
    m_calls.append({QStringLiteral("people"), {}, properties});
}

QList<InMemoryAnalyticsService::Call> InMemoryAnalyticsService::tracked(const QString &event) const
{
    QList<Call> result;
    for (const Call &call : m_calls) {
        // Events recorded by trackFirstTime have another kind and are not returned: after askDodor
        // alone, tracked("ask_dodor_query") is empty.
        if (call.kind == QStringLiteral("track") && call.name == event)
            result.append(call);
    }
    return result;
}

namespace MacAnalytics {

void signUpCompleted(AnalyticsService &analytics, const QString &method, const QUuid &userId,
                     const QDateTime &accountCreatedAt, const QDateTime &now)
{
    // Identifying comes first so that the event below is tracked under this user.
    analytics.identify(lowerText(userId), std::nullopt, std::nullopt);
    // An age of 299,999 ms is new and 300,000 ms is not. An invalid creation time counts as not
    // new, and one later than `now` gives a negative age and counts as new.
    const bool isNewUser = accountCreatedAt.isValid() && accountCreatedAt.msecsTo(now) < 300 * 1000;
    analytics.track(QStringLiteral("sign_up_completed"),
                    {{QStringLiteral("method"), method}, {QStringLiteral("is_new_user"), isNewUser}});
}

void askDodor(AnalyticsService &analytics, bool hasProjectScope, int pinnedEntryCount)
{
    // The event name comes before the first-use kind; both are strings, so the compiler would not
    // notice them swapped.
    analytics.trackFirstTime(QStringLiteral("ask_dodor_query"), QStringLiteral("ask_dodor"),
                             {{QStringLiteral("has_project_scope"), hasProjectScope},
                              {QStringLiteral("pinned_entry_count"), pinnedEntryCount}});
}

} // namespace MacAnalytics

} // namespace quorvel
