#pragma once

#include "BackendJson.h"

#include <nlohmann/json.hpp>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <functional>
#include <map>
#include <memory>

namespace quorvel {

class RealtimeClient;
class ClockTimer;

// One pending subscribe() call. It lives in the awaiting coroutine, not in the channel, so that a channel
// destroyed mid-join still wakes its subscribers.
class RealtimeJoinWaiter : public QObject
{
    Q_OBJECT

public:
    bool joined = false;
    bool channelRemoved = false;
    QString failure;

Q_SIGNALS:
    void settled();
};

enum class PostgresChangeEvent { all, insert, update, remove };

struct PostgresChangeFilter
{
    PostgresChangeEvent event = PostgresChangeEvent::all;
    QString schema = QStringLiteral("public");
    QString table;
    QString filter; // e.g. "recipient_id=eq.<id>"; empty for none
};

// One row change as the server delivers it.
struct PostgresChange
{
    PostgresChangeEvent event = PostgresChangeEvent::insert;
    QString schema;
    QString table;
    QString commitTimestamp;
    Json record = Json::object();
    Json oldRecord = Json::object();
};

QString toWireString(PostgresChangeEvent event);

// A Phoenix channel "realtime:<name>" with postgres-changes and broadcast listeners.
class RealtimeChannel : public QObject
{
    Q_OBJECT

public:
    enum class State { closed, joining, joined, failed };
    using ListenerToken = int;
    static constexpr std::chrono::seconds joinTimeout{10};

    RealtimeChannel(RealtimeClient &client, QString name, bool isPrivate);
    ~RealtimeChannel() override;

    ListenerToken onPostgresChanges(PostgresChangeFilter filter, std::function<void(const PostgresChange &)> callback);
    ListenerToken onBroadcast(QString event, std::function<void(const Json &)> callback);
    void removeListener(ListenerToken token);

    // Joins and waits for the server's answer; throws BackendError(realtime) when refused or not answered.
    QCoro::Task<> subscribe();
    QCoro::Task<> unsubscribe();

    const QString &topic() const { return m_topic; }
    State state() const { return m_state; }

    // Called by RealtimeClient. rejoin() asks for the current token first, then joins.
    void handleMessage(const Json &message);
    void rejoin();
    void pushAccessToken(const QString &token);

Q_SIGNALS:
    void stateChanged(RealtimeChannel::State state);

private:
    void setState(State state);
    struct Listener
    {
        std::optional<PostgresChangeFilter> change;
        QString broadcastEvent;
        std::function<void(const PostgresChange &)> onChange;
        std::function<void(const Json &)> onBroadcastPayload;
    };

    Json joinPayload() const;
    void sendJoin();
    void startJoinTimer();
    void scheduleRejoin();
    QCoro::Task<> joinWithFreshToken();
    // The join was refused for an expired `refused` token (the server's clock, not this computer's, says
    // so): the token is renewed once and the channel joined once more.
    QCoro::Task<> joinWithRenewedToken(QString refused, QString failure);
    void settleJoin(State state, QString failure);
    void wakeWaiters(bool channelRemoved);
    void deliverChange(const Json &data);

    RealtimeClient &m_client;
    QString m_topic;
    bool m_isPrivate;
    State m_state = State::closed;
    bool m_wantsJoin = false;
    QString m_joinRef;
    // The token the join out carries, and whether it was renewed for this join already.
    QString m_joinToken;
    bool m_joinTokenRenewed = false;
    QString m_joinFailure;
    std::unique_ptr<ClockTimer> m_joinTimer;
    std::unique_ptr<ClockTimer> m_rejoinTimer;
    int m_rejoinAttempts = 0;
    QList<QPointer<RealtimeJoinWaiter>> m_joinWaiters;
    std::map<ListenerToken, Listener> m_listeners;
    ListenerToken m_nextToken = 1;
};

} // namespace quorvel
