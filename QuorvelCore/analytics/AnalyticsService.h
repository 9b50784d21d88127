#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantMap>

#include <optional>

namespace quorvel {

class Clock;

// Product analytics as the gateway reports to it; the consent-gated service plugs in behind this.
class AnalyticsService
{
public:
    virtual ~AnalyticsService() = default;
    virtual void identify(const QString &userId, const std::optional<QString> &name, const std::optional<QString> &email) = 0;
    virtual void reset() = 0;
    virtual void track(const QString &event, const QVariantMap &properties) = 0;
    // An event whose first occurrence of `kind` for the current identity is marked ("is_first"); the
    // consent-gated service keeps that bookkeeping. Without it the event is tracked plainly.
    virtual void trackFirstTime(const QString &event, const QString &kind, const QVariantMap &properties)
    {
        Q_UNUSED(kind);
        track(event, properties);
    }
    // Sets properties on the identified user's analytics profile (first-use dates).
    virtual void setPeopleProperties(const QVariantMap &properties) { Q_UNUSED(properties); }
};

// Reports nothing: the app's analytics until the consent-gated service is plugged in.
class SilentAnalyticsService final : public AnalyticsService
{
public:
    void identify(const QString &, const std::optional<QString> &, const std::optional<QString> &) override {}
    void reset() override {}
    void track(const QString &, const QVariantMap &) override {}
};

// Records every call in order: tests and demonstrations.
class InMemoryAnalyticsService final : public AnalyticsService
{
public:
    struct Call
    {
        QString kind; // "identify", "reset" or "track"
        QString name; // user id or event name
        QVariantMap properties;
    };

    void identify(const QString &userId, const std::optional<QString> &name, const std::optional<QString> &email) override;
    void reset() override;
    void track(const QString &event, const QVariantMap &properties) override;
    // Recorded with kind "trackFirstTime" and the first-time kind under "firstTimeKind".
    void trackFirstTime(const QString &event, const QString &kind, const QVariantMap &properties) override;
    // Recorded with kind "people".
    void setPeopleProperties(const QVariantMap &properties) override;

    const QList<Call> &calls() const { return m_calls; }
    QList<Call> tracked(const QString &event) const;
    void clear() { m_calls.clear(); }

private:
    QList<Call> m_calls;
};

namespace MacAnalytics {
// Identifies the user (lower-case id, no name or e-mail) and tracks "sign_up_completed" with the
// method and whether the account is less than 300 seconds old.
void signUpCompleted(AnalyticsService &analytics, const QString &method, const QUuid &userId,
                     const QDateTime &accountCreatedAt, const QDateTime &now);
// "ask_dodor_query" with the chat's scope; "is_first" and the first-use time come from the first-use layer.
void askDodor(AnalyticsService &analytics, bool hasProjectScope, int pinnedEntryCount);
} // namespace MacAnalytics

} // namespace quorvel
