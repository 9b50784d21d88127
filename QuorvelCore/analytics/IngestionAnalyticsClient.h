#pragma once

#include "analytics/AnalyticsBootstrap.h"
#include "analytics/AnalyticsClient.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>

class QNetworkAccessManager;

namespace QCoro {
template <typename T>
class Task;
}

namespace quorvel {

class Clock;
class ClockTimer;

// Our own client of the ingestion server. Opted out until `optIn`; while opted in, events and profile
// sets wait in memory and go out as one gzip-compressed JSON batch every 60 s and at `flush` (the end
// of the process). The project token travels in the Authorization header and is never logged.
//
// Wire form: POST <server>/track with [{"event", "properties": {super-properties…, "distinct_id",
// "time" (ms since 1970), "$insert_id"}}], POST <server>/engage with [{"$distinct_id", "$set": {…}}];
// "Content-Encoding: gzip". A batch the server did not take (no answer, 5xx, 429) is kept for the next.
class IngestionAnalyticsClient final : public QObject, public AnalyticsClient
{
    Q_OBJECT

public:
    static constexpr int flushIntervalSeconds = 60;
    static constexpr int maxQueued = 2000;

    // Nothing when the server is not an https address (http only to 127.0.0.1, for tests).
    static std::unique_ptr<IngestionAnalyticsClient> make(const AnalyticsBootstrapSettings &settings, Clock &clock,
                                                          QNetworkAccessManager *network = nullptr);
    static bool isAllowedServer(const QUrl &server);
    ~IngestionAnalyticsClient() override;

    void optIn(const std::optional<QString> &distinctId) override;
    void optOut() override;
    void identify(const QString &distinctId) override;
    void reset() override;
    void track(const QString &event, const QVariantMap &properties) override;
    void setPeople(const QVariantMap &properties) override;

    bool isOptedIn() const { return m_optedIn; }
    const QString &distinctId() const { return m_distinctId; }
    bool isFlushing() const { return m_flushing; }
    // Sends what is waiting now; a small call the quit path can await.
    QCoro::Task<void> flush() override;

private:
    IngestionAnalyticsClient(QUrl server, QString token, QVariantMap superProperties, Clock &clock,
                             QNetworkAccessManager *network);
    QCoro::Task<bool> post(QString path, QByteArray json);

    QUrl m_server;
    QString m_token;
    QVariantMap m_superProperties;
    Clock &m_clock;
    QNetworkAccessManager *m_network;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_optedIn = false;
    bool m_flushing = false;
    QString m_distinctId;
    QList<QByteArray> m_events; // encoded records, oldest first
    QList<QByteArray> m_people;
};

} // namespace quorvel
