#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quorvel {

// The product-analytics client the consent-gated service drives: opted out until told otherwise.
class AnalyticsClient
{
public:
    virtual ~AnalyticsClient() = default;
    virtual void optIn(const std::optional<QString> &distinctId) = 0;
    virtual void optOut() = 0;
    virtual void identify(const QString &distinctId) = 0;
    virtual void reset() = 0;
    virtual void track(const QString &event, const QVariantMap &properties) = 0;
    virtual void setPeople(const QVariantMap &properties) = 0;
    // Sends what waits now: the end of the process.
    virtual QCoro::Task<void> flush() = 0;
};

// Records every call in order: tests and demonstrations.
class InMemoryAnalyticsClient final : public AnalyticsClient
{
public:
    struct Call
    {
        QString kind; // "optIn", "optOut", "identify", "reset", "track" or "people"
        QString name; // distinct id or event name
        QVariantMap properties;
    };

    void optIn(const std::optional<QString> &distinctId) override { m_calls.append({QStringLiteral("optIn"), distinctId.value_or(QString()), {}}); }
    void optOut() override { m_calls.append({QStringLiteral("optOut"), {}, {}}); }
    void identify(const QString &distinctId) override { m_calls.append({QStringLiteral("identify"), distinctId, {}}); }
    void reset() override { m_calls.append({QStringLiteral("reset"), {}, {}}); }
    void track(const QString &event, const QVariantMap &properties) override { m_calls.append({QStringLiteral("track"), event, properties}); }
    void setPeople(const QVariantMap &properties) override { m_calls.append({QStringLiteral("people"), {}, properties}); }
    QCoro::Task<void> flush() override; // recorded as "flush"

    const QList<Call> &calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

private:
    QList<Call> m_calls;
};

} // namespace quorvel
