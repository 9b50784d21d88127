/*
 * Keeps one realtime topic joined over a shared client connection and hands incoming row changes
 * and broadcasts to registered callbacks. A join starts from subscribe() or from a rejoin, goes
 * out through sendJoin(), and ends in settleJoin(), which records the outcome and wakes the
 * coroutines waiting on it. The state, the last join's ref and token, and the two timers are
 * shared by these paths, so code that resumes after an await checks them again before acting.
 * Change listeners have to be registered before the join is sent, since the join payload is what
 * tells the server about them.
 */
#include "RealtimeChannel.h"

#include "BackendError.h"
#include "RealtimeClient.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/SignalWake.h"


using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A member that must be an object; anything else (missing, text, a number) reads as empty.
Json objectMember(const Json &object, const char *key)
{
    if (!object.is_object())
        return Json::object();
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}

// The realtime server refuses a join whose token it finds expired by its own clock ("Token has expired 12
// seconds ago", "InvalidJWTToken: …"): the one refusal a renewed token mends.
bool refusedForExpiredToken(const Json &response)
{
    // Lowercasing makes the match ignore case, and both parts are needed: "Token has expired 12
    // seconds ago" holds "expired" and "token" and matches, while "invalid token" lacks "expired"
    // and counts as an ordinary refusal.
    const QString reason = jsonText(response, "reason").toLower();
    return reason.contains(u"expired"_s) && (reason.contains(u"token"_s) || reason.contains(u"jwt"_s));
}

} // namespace

QString toWireString(PostgresChangeEvent event)
{
    switch (event) {
    case PostgresChangeEvent::all: return u"*"_s;
    case PostgresChangeEvent::insert: return u"INSERT"_s;
    case PostgresChangeEvent::update: return u"UPDATE"_s;
    case PostgresChangeEvent::remove: return u"DELETE"_s;
    }
    return {};
}

RealtimeChannel::RealtimeChannel(RealtimeClient &client, QString name, bool isPrivate)
    : m_client(client)
    , m_topic(u"realtime:"_s + name)
    , m_isPrivate(isPrivate)
{
}

// Subscribers still suspended are woken with the removed flag, so subscribe() throws a cancelled
// error instead of waiting for an answer that can no longer reach them.
RealtimeChannel::~RealtimeChannel()
{
    m_joinTimer.reset();
    m_rejoinTimer.reset();
    wakeWaiters(true);
}

// Only stores the listener; nothing is sent. The server learns of the filter when joinPayload()
// next runs, so one added to a joined channel is not announced until another join. The token comes
// from a rising counter, so removing a listener does not free its number for a later one.
RealtimeChannel::ListenerToken RealtimeChannel::onPostgresChanges(PostgresChangeFilter filter,
                                                                  std::function<void(const PostgresChange &)> callback)
{
    const ListenerToken token = m_nextToken++;
    m_listeners[token] = Listener{.change = std::move(filter), .onChange = std::move(callback)};
    return token;
}

// Broadcast listeners are not part of the join payload. They are matched by event name on arrival,
// so adding one needs no new join.
RealtimeChannel::ListenerToken RealtimeChannel::onBroadcast(QString event, std::function<void(const Json &)> callback)
{
    const ListenerToken token = m_nextToken++;
    m_listeners[token] = Listener{.broadcastEvent = std::move(event), .onBroadcastPayload = std::move(callback)};
    return token;
}

void RealtimeChannel::removeListener(ListenerToken token)
{
    m_listeners.erase(token);
}

Json RealtimeChannel::joinPayload() const
{
    Json changes = Json::array();
    for (const auto &[token, listener] : m_listeners) {
        // A broadcast listener has no change filter and so adds no entry here.
        if (!listener.change)
            continue;
        Json entry = {{"event", toWireString(listener.change->event).toStdString()},
                      {"schema", listener.change->schema.toStdString()},
                      {"table", listener.change->table.toStdString()}};
        if (!listener.change->filter.isEmpty())
            entry["filter"] = listener.change->filter.toStdString();
        changes.push_back(entry);
    }
    Json payload = {{"config",
                     {{"broadcast", {{"ack", false}, {"self", false}}},
                      {"presence", {{"key", ""}}},
                      {"postgres_changes", changes},
                      {"private", m_isPrivate}}}};
    // The key is left out, not sent empty, when the client holds no token.
    if (!m_client.accessToken().isEmpty())
        payload["access_token"] = m_client.accessToken().toStdString();
    return payload;
}

// Remembers what this join was sent with: the token, to tell later whether a refresh really
// produced another one, and the ref, which replaces that of any earlier join so that late replies
// to it no longer match.
void RealtimeChannel::sendJoin()
{
    setState(State::joining);
    m_joinToken = m_client.accessToken();
    m_joinRef = m_client.send(m_topic, u"phx_join"_s, joinPayload());
    m_joinRef.detach();
}

QCoro::Task<> RealtimeChannel::subscribe()
{
    if (m_state == State::joined)
        co_return;
    QPointer<RealtimeChannel> self(this);
    // The join carries the signed-in user's token (a stored session is restored first), or row-level
    // security hides the user's own rows.
    co_await m_client.refreshAuth();
    // The channel can be destroyed while the refresh is pending, so no member may be touched
    // before this check.
    if (!self)
        throw BackendError(BackendErrorKind::cancelled, u"The realtime channel was removed"_s);
    // Another subscriber may have completed the join during the await.
    if (m_state == State::joined)
        co_return;
    // The coroutine owns the waiter and the channel's list only points to it, so it must live
    // until the wake-up below has been read.
    auto waiter = std::make_unique<RealtimeJoinWaiter>();
    m_joinWaiters.append(waiter.get());
    m_wantsJoin = true;
    // A join already under way (another subscriber, a rejoin) is awaited, not sent twice.
    if (!m_joinTimer)
        startJoinTimer();
    if (m_state != State::joining) {
        m_joinFailure.clear();
        if (m_client.isConnected())
            sendJoin();
        else {
            setState(State::joining);
            m_client.connectSocket(); // joins once connected
        }
    }
    co_await SignalWake(waiter.get(), &RealtimeJoinWaiter::settled);
    // From here on only the waiter is read, not the channel, because the destructor is one of the
    // places that wake it.
    if (waiter->channelRemoved)
        throw BackendError(BackendErrorKind::cancelled, u"The realtime channel was removed"_s);
    if (!waiter->joined)
        throw BackendError(BackendErrorKind::realtime, waiter->failure);
}

void RealtimeChannel::startJoinTimer()
{
    QPointer<RealtimeChannel> self(this);
    m_joinTimer = m_client.clock().singleShot(joinTimeout, [self] {
        if (self && self->m_state == State::joining)
            self->settleJoin(State::failed, u"The realtime server did not answer the join in time"_s);
    });
}

// Clearing m_wantsJoin first makes a rejoin that is suspended in a token refresh give up when it
// resumes. Callers still waiting for a join are failed through settleJoin(), so their subscribe()
// throws.
QCoro::Task<> RealtimeChannel::unsubscribe()
{
    m_wantsJoin = false;
    m_joinTimer.reset();
    m_rejoinTimer.reset();
    if (m_state == State::joined || m_state == State::joining)
        m_client.send(m_topic, u"phx_leave"_s, Json::object(), m_joinRef);
    if (m_state == State::joining)
        settleJoin(State::closed, u"The channel was left before it was joined"_s);
    setState(State::closed);
    co_return;
}

void RealtimeChannel::setState(State state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so a handler that reads the state sees the new one.
    m_state = state;
    Q_EMIT stateChanged(state);
}

// Single end point of a join attempt. The state and failure text must be set before wakeWaiters(),
// which copies both into the waiters.
void RealtimeChannel::settleJoin(State state, QString failure)
{
    setState(state);
    m_joinFailure = std::move(failure);
    m_joinTimer.reset();
    m_joinTokenRenewed = false;
    // Must be read before wakeWaiters() empties the list. With a subscriber waiting, the failure
    // is thrown to it and no retry is scheduled; with none, as in a rejoin after a drop, the
    // channel retries by itself.
    const bool backgroundJoin = m_joinWaiters.isEmpty();
    wakeWaiters(false);
    if (state == State::joined)
        m_rejoinAttempts = 0;
    else if (state == State::failed && backgroundJoin && m_wantsJoin)
        scheduleRejoin();
}

void RealtimeChannel::scheduleRejoin()
{
    QPointer<RealtimeChannel> self(this);
    // The counter is passed and then raised: the first retry asks for the delay of attempt 0, the
    // next of attempt 1, until a successful join sets it back to 0.
    m_rejoinTimer = m_client.clock().singleShot(RealtimeClient::reconnectDelay(m_rejoinAttempts++), [self] {
        if (self)
            self->rejoin();
    });
}

QCoro::Task<> RealtimeChannel::joinWithFreshToken()
{
    QPointer<RealtimeChannel> self(this);
    co_await m_client.refreshAuth();
    // An unsubscribe or a lost connection during the refresh ends this attempt without sending
    // anything.
    if (!self || !m_wantsJoin || !m_client.isConnected())
        co_return;
    if (!m_joinTimer)
        startJoinTimer();
    sendJoin();
}

// Second try after a refusal for an expired token. The refused token is taken by value because
// m_joinToken is overwritten by the next sendJoin().
QCoro::Task<> RealtimeChannel::joinWithRenewedToken(QString refused, QString failure)
{
    QPointer<RealtimeChannel> self(this);
    co_await m_client.refreshAuth(refused);
    // The old join timer keeps running during the refresh, so the attempt may already have been
    // settled as failed.
    if (!self || !m_wantsJoin || m_state != State::joining)
        co_return;
    // An unchanged token would only be refused again, so the server's original failure is
    // reported.
    if (m_client.accessToken() == refused || !m_client.isConnected()) {
        settleJoin(State::failed, failure);
        co_return;
    }
    // The second join gets a full joinTimeout of its own.
    m_joinTimer.reset();
    startJoinTimer();
    sendJoin();
}

void RealtimeChannel::wakeWaiters(bool channelRemoved)
{
    // The list is emptied before anything is signalled, so a subscriber that comes back during the
    // loop lands in a new list and is not woken by this outcome.
    const auto waiters = std::exchange(m_joinWaiters, {});
    for (const QPointer<RealtimeJoinWaiter> &waiter : waiters) {
        if (!waiter)
            continue;
        waiter->joined = !channelRemoved && m_state == State::joined;
        waiter->channelRemoved = channelRemoved;
        waiter->failure = m_joinFailure;
        Q_EMIT waiter->settled(); // resumes the subscriber from the event loop
    }
}

void RealtimeChannel::rejoin()
{
    m_rejoinTimer.reset();
    if (m_wantsJoin)
        fireAndForget(joinWithFreshToken(), u"BackendRealtime"_s);
}

void RealtimeChannel::pushAccessToken(const QString &token)
{
    if (m_state == State::joined)
        m_client.send(m_topic, u"access_token"_s, Json{{"access_token", token.toStdString()}}, m_joinRef);
}

void RealtimeChannel::handleMessage(const Json &message)
{
    const QString event = jsonText(message, "event");
    const Json payload = objectMember(message, "payload");
    if (event == QLatin1String("phx_reply")) {
        // Takes only the answer to the latest join. If a join with ref 3 timed out and a newer one
        // went out with ref 5, a late reply to 3 is dropped, as are replies that arrive once the
        // channel is joined.
        if (jsonText(message, "ref") != m_joinRef || m_state != State::joining)
            return;
        if (jsonText(payload, "status") == QLatin1String("ok")) {
            settleJoin(State::joined, {});
            return;
        }
        const Json response = objectMember(payload, "response");
        QString failure = u"The realtime server refused the channel: %1"_s.arg(QString::fromStdString(response.dump()));
        // The flag allows one renewal per attempt, so a second refusal settles the join as failed;
        // settleJoin() clears it. A join sent without a token has nothing to renew.
        if (refusedForExpiredToken(response) && !m_joinTokenRenewed && !m_joinToken.isEmpty()) {
            m_joinTokenRenewed = true;
            fireAndForget(joinWithRenewedToken(m_joinToken, std::move(failure)), u"BackendRealtime"_s);
            return;
        }
        settleJoin(State::failed, std::move(failure));
    } else if (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")) {
        if (m_state == State::joining) {
            settleJoin(State::failed, u"The realtime channel closed"_s);
        } else if (m_state == State::joined) {
            // The server dropped a channel we still want (a restart, an expired token): join again.
            setState(State::closed);
            if (m_wantsJoin)
                scheduleRejoin();
        }
    } else if (event == QLatin1String("postgres_changes")) {
        deliverChange(objectMember(payload, "data"));
    } else if (event == QLatin1String("broadcast")) {
        const QString name = jsonText(payload, "event");
        // Unlike objectMember(), this passes on a body of whatever JSON type, and an empty object
        // only when the key is missing.
        const auto found = payload.find("payload");
        const Json body = found != payload.end() ? *found : Json::object();
        // Iterates over a copy, so callbacks may add or remove listeners; one removed midway can
        // still receive this message.
        const auto listeners = m_listeners;
        for (const auto &[token, listener] : listeners) {
            if (listener.onBroadcastPayload && (listener.broadcastEvent == name || listener.broadcastEvent == QLatin1String("*")))
                listener.onBroadcastPayload(body);
        }
    }
}

// A change whose type is not one of the three is dropped before any listener is looked at.
void RealtimeChannel::deliverChange(const Json &data)
{
    PostgresChange change;
    const QString type = jsonText(data, "type");
    if (type == QLatin1String("INSERT"))
        change.event = PostgresChangeEvent::insert;
    else if (type == QLatin1String("UPDATE"))
        change.event = PostgresChangeEvent::update;
    else if (type == QLatin1String("DELETE"))
        change.event = PostgresChangeEvent::remove;
    else
        return;
    change.schema = jsonText(data, "schema");
    change.table = jsonText(data, "table");
    change.commitTimestamp = jsonText(data, "commit_timestamp");
    change.record = objectMember(data, "record");
    change.oldRecord = objectMember(data, "old_record");

    const auto listeners = m_listeners; // a callback may remove listeners
    for (const auto &[token, listener] : listeners) {
        if (!listener.change || !listener.onChange)
            continue;
        const PostgresChangeFilter &filter = *listener.change;
        if (filter.event != PostgresChangeEvent::all && filter.event != change.event)
            continue;
        // The schema must match exactly, while an empty table accepts every table in it: a filter
        // with schema "public" and no table takes a change to public.notes but not one to
        // audit.notes.
        if (filter.schema != change.schema || (!filter.table.isEmpty() && filter.table != change.table))
            continue;
        listener.onChange(change);
    }
}

} // namespace quorvel
