#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace quorvel {

// One anonymous step of the first-run funnel.
struct FunnelEvent
{
    QString event;
    QString step;
    QString detail;
    std::optional<qint64> ord;
    bool once = true;

    // event|step|detail: what a once-only event is counted by (`ord` is not part of it).
    QString onceKey() const { return event + u'|' + step + u'|' + detail; }
    friend bool operator==(const FunnelEvent &, const FunnelEvent &) = default;
};

// One ping as the funnel function and the queue file take it.
struct FunnelPing
{
    QString platform;
    QString appVersion;
    QString event;
    QString step;
    QString detail;
    std::optional<qint64> ord;

    friend bool operator==(const FunnelPing &, const FunnelPing &) = default;
};

// The queue file's array of pings; a damaged file reads as empty.
QList<FunnelPing> decodeFunnelPings(const QByteArray &bytes);
QByteArray encodeFunnelPings(const QList<FunnelPing> &pings);
// {"events": [...]}: the body of one batch.
QByteArray encodeFunnelBatch(const QList<FunnelPing> &pings);

// Analytics events as funnel events.
namespace FunnelEventMap {
QList<FunnelEvent> events(const QString &name, const QVariantMap &properties);
// Lower case, only [a-z0-9_=.-], at most 60 characters.
QString sanitize(const QString &text);
// "StepTwo" → "step_two", then `sanitize`.
QString snakeCase(const QString &text);
} // namespace FunnelEventMap

} // namespace quorvel
