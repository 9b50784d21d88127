#pragma once

#include "analytics/FunnelEvent.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutex>
#include <QtCore/QUrl>

#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quorvel {

class Clock;
class Preferences;

// What the release metadata is made of: the build's channel and revision.
struct ReleaseBuildInfo
{
    QString channel;  // "debug", "unknown" or a distribution's name (TUVO_RELEASE_CHANNEL)
    QString revision; // the commit hash (TUVO_RELEASE_REVISION), or empty

    static ReleaseBuildInfo fromBuild();
};

// Anonymous funnel pings with an on-disk retry queue. Silent until `start`, which this application never
// calls: `record` then builds nothing, writes nothing and sends nothing.
class FunnelCounter
{
public:
    // Sends one batch body; true when it is finished with (accepted, or refused for good).
    using Transport = std::function<QCoro::Task<bool>(QByteArray body)>;

    static constexpr int queueCap = 100;
    static constexpr int batchSize = 20;
    inline static const QString countedKey = QStringLiteral("funnel_counted_v1");
    inline static const QString firstOpenKey = QStringLiteral("funnel_first_open_at_v1");

    FunnelCounter(Preferences &defaults, Clock &clock, QString queuePath, Transport transport, ReleaseBuildInfo release);

    static FunnelCounter &shared();
    static QString defaultQueuePath();

    void start(const QString &appVersion, std::optional<Transport> transport, bool isExistingInstall);
    // Never waits and never fails; sends in the background.
    void record(const QList<FunnelEvent> &events);
    void recordReturnVisit(const QDateTime &now);

    // The pings for these events, counting the once-only ones; empty before `start`.
    QList<FunnelPing> buildPings(const QList<FunnelEvent> &events);
    // Batches of 20, one after another; failed batches go to the queue (the newest 100 kept).
    QCoro::Task<> send(QList<FunnelPing> pings, Transport transport);
    QCoro::Task<> flushQueue();
    QList<FunnelPing> queuedPings() const;

    static FunnelEvent releaseMetadata(const ReleaseBuildInfo &build);
    static QString appVersionString(const std::optional<QString> &shortVersion, const std::optional<QString> &build);
    // Statuses after which a batch is not tried again.
    static bool isFinishedStatus(int status);
    // POST {projectUrl}/functions/v1/funnel-ping with "apikey" and no bearer, 10 s.
    static Transport httpTransport(QUrl projectUrl, QString anonKey);

private:
    void enqueue(const QList<FunnelPing> &failed);

    Preferences &m_defaults;
    Clock &m_clock;
    QString m_queuePath;
    ReleaseBuildInfo m_release;
    mutable QMutex m_lock;
    std::optional<QString> m_appVersion;
    Transport m_transport;
};

} // namespace quorvel
