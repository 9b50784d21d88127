/*
 * Keeps one realtime channel open for the intended user and passes watch rows to the coordinator.
 * Account changes, wake-ups and failed health checks all end in ensureChannel, which lets one
 * rebuild run at a time; rebuildChannel tears down the old channel, joins a new one and then runs
 * a catch-up query. Rows arrive by two paths, the insert callback and catchUp, and both hand them
 * to the same coordinator. Since each wait can outlast the user or the listener, the code compares
 * m_intendedUserId and a guarded pointer again after waiting.
 */
#include "dictation/WatchDictationListener.h"

#include "dictation/DictationCoordinator.h"
#include "dictation/DictationRecord.h"

#include "backend/RealtimeChannel.h"
#include "backend/RealtimeClient.h"
#include "support/BackendDates.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <nlohmann/json.hpp>

#include <QtCore/QPointer>
#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace quorvel {

using namespace Qt::StringLiterals;

namespace {

QString upperId(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Closed and failed both become unsubscribed, which the health check answers with a rebuild.
WatchDictationListener::ChannelStatus statusOf(RealtimeChannel::State state)
{
    switch (state) {
    case RealtimeChannel::State::joining: return WatchDictationListener::ChannelStatus::subscribing;
    case RealtimeChannel::State::joined: return WatchDictationListener::ChannelStatus::subscribed;
    case RealtimeChannel::State::closed:
    case RealtimeChannel::State::failed: return WatchDictationListener::ChannelStatus::unsubscribed;
    }
    return WatchDictationListener::ChannelStatus::unsubscribed;
}

bool isWatchRow(const Json &row)
{
    // The type is tested before the read because get throws on a value that is not a string.
    const auto source = row.find("source");
    return source != row.end() && source->is_string() && source->get<std::string>() == "watch";
}

// Only the served user's own rows: a row naming no user or another one is never pasted.
bool belongsTo(const Json &row, const QUuid &user)
{
    const auto owner = row.find("user_id");
    // Comparing parsed ids makes letter case irrelevant. Unreadable text parses to the null id,
    // which matches no served user because userChanged turns a null id into none.
    return owner != row.end() && owner->is_string() && QUuid::fromString(QString::fromStdString(owner->get<std::string>())) == user;
}

} // namespace

WatchDictationListener::WatchDictationListener(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Either outcome ends the connecting phase, which only socketWord reports.
    if (m_services.realtime) {
        connect(m_services.realtime, &RealtimeClient::connected, this, [this] { m_socketConnecting = false; });
        connect(m_services.realtime, &RealtimeClient::disconnected, this, [this] { m_socketConnecting = false; });
    }
}

WatchDictationListener::~WatchDictationListener() = default;

RealtimeChannel *WatchDictationListener::channel() const
{
    return m_channel.data();
}

QString WatchDictationListener::channelName(const QUuid &user)
{
    return u"dictations:user:"_s + upperId(user);
}

QString WatchDictationListener::statusName(ChannelStatus status)
{
    switch (status) {
    case ChannelStatus::unsubscribed: return u"unsubscribed"_s;
    case ChannelStatus::subscribing: return u"subscribing"_s;
    case ChannelStatus::subscribed: return u"subscribed"_s;
    case ChannelStatus::unsubscribing: return u"unsubscribing"_s;
    }
    return {};
}

QString WatchDictationListener::socketWord() const
{
    if (m_services.realtime && m_services.realtime->isConnected())
        return u"Connected"_s;
    return m_socketConnecting ? u"Connecting"_s : u"Disconnected"_s;
}

void WatchDictationListener::start(std::optional<QUuid> currentUser)
{
    if (m_started)
        return;
    m_started = true;
    // The user is served before the timer exists, so the first channel does not wait for a health
    // interval. Without a clock there are no periodic checks.
    userChanged(currentUser);
    if (m_services.clock)
        m_healthTimer = m_services.clock->repeating(healthInterval, [this] { checkHealth(); });
}

void WatchDictationListener::userChanged(std::optional<QUuid> user)
{
    if (user && user->isNull())
        user.reset();
    // m_userKnown lets the first call through even when it names no user; otherwise it would equal
    // the initial empty value and look like a repeat.
    if (m_userKnown && user == m_intendedUserId)
        return;
    m_userKnown = true;
    m_intendedUserId = user;
    if (!user) {
        // A rebuild in flight sees the user gone and removes the channel it made.
        fireAndForget(teardown(), u"WatchDictationListener"_s);
        return;
    }
    fireAndForget(ensureChannel(*user, false), u"WatchDictationListener"_s);
}

void WatchDictationListener::handleWake()
{
    if (!m_intendedUserId)
        return;
    m_log.info(u"⌚️", u"woke — rebuilding channel");
    fireAndForget(ensureChannel(*m_intendedUserId, true), u"WatchDictationListener"_s);
}

// Serialises rebuilds: a caller waits for the running one, checks whether its own is still needed,
// and then takes the m_rebuilding flag. A forced call rebuilds even over a channel that looks
// good.
QCoro::Task<> WatchDictationListener::ensureChannel(QUuid user, bool forced)
{
    QPointer<WatchDictationListener> self(this);
    bool waited = false;
    // A loop and not a single test, because several callers can wait on the same signal and the
    // first to resume may set the flag again.
    while (m_rebuilding) {
        waited = true;
        co_await qCoro(this, &WatchDictationListener::rebuildFinished);
        if (!self)
            co_return;
    }
    // The rebuild just waited for may already have made this user's channel, so an unforced caller
    // is content with it.
    if (waited && !forced && m_channel && m_channel->objectName() == channelName(user)
        && (m_channelStatus == ChannelStatus::subscribing || m_channelStatus == ChannelStatus::subscribed))
        co_return;
    // The user may have changed during the wait; the call made for the new user does the work
    // instead.
    if (m_intendedUserId != user)
        co_return;
    m_rebuilding = true;
    try {
        // Errors are caught here so that the flag is still cleared below; a flag left set would
        // keep later callers waiting.
        co_await rebuildChannel(user);
    } catch (const std::exception &error) {
        m_log.warning(u"⚠️", u"rebuild failed: %1"_s.arg(QString::fromUtf8(error.what())));
    }
    if (!self)
        co_return;
    // Cleared before the signal, since woken waiters test the flag again and would otherwise go
    // back to waiting.
    m_rebuilding = false;
    Q_EMIT rebuildFinished();
}

QCoro::Task<> WatchDictationListener::rebuildChannel(QUuid user)
{
    QPointer<WatchDictationListener> self(this);
    // The old channel goes first, so its listener cannot deliver rows beside the new one.
    co_await teardown();
    if (!self || m_intendedUserId != user || !m_services.realtime)
        co_return;
    RealtimeClient &realtime = *m_services.realtime;
    if (!realtime.isConnected()) {
        // The channel's join waits for the socket.
        m_socketConnecting = true;
        realtime.connectSocket();
    }
    const QString name = channelName(user);
    QPointer<RealtimeChannel> channel = realtime.channel(name, false);
    // ensureChannel compares this name to tell whose channel is current.
    channel->setObjectName(name);
    m_channel = channel;
    connect(channel.data(), &RealtimeChannel::stateChanged, this, [this, channel](RealtimeChannel::State state) {
        // A state change from a channel that has since been replaced must not overwrite the
        // current status.
        if (m_channel != channel)
            return;
        m_channelStatus = statusOf(state);
        m_log.info(u"⌚️", u"channel status: "_s + statusName(m_channelStatus));
    });
    PostgresChangeFilter filter;
    filter.event = PostgresChangeEvent::insert;
    filter.schema = u"public"_s;
    filter.table = u"dictations"_s;
    filter.filter = u"user_id=eq."_s + upperId(user);
    // Registered before subscribe, so the listener is in place when the join happens. The token is
    // kept for teardown to remove it.
    m_insertToken = channel->onPostgresChanges(filter, [self, user](const PostgresChange &change) {
        if (!self || self->m_intendedUserId != user)
            return;
        const Json &row = change.record;
        // The server filter covers only the user, so the source is tested here, and the owner is
        // checked again on the row itself.
        if (!row.is_object() || row.empty() || !isWatchRow(row) || !belongsTo(row, user))
            return;
        DictationRecord record;
        try {
            record = DictationRecord::fromJson(row, JsonOptions::withDates(BackendDates::strategy(), UuidCase::upper));
        } catch (const std::exception &error) {
            self->m_log.warning(u"⚠️", u"decode failed: "_s + QString::fromUtf8(error.what()));
            return;
        }
        if (self->m_services.coordinator)
            self->m_services.coordinator->ingestRemote(record);
    });
    // Set before the wait, so a health check that falls within the join sees a channel in progress
    // and does not queue a forced rebuild.
    m_channelStatus = ChannelStatus::subscribing;
    try {
        co_await channel->subscribe();
    } catch (const std::exception &) {
        // The health check repairs a channel that did not join.
    }
    if (!self)
        co_return;
    if (m_intendedUserId != user || m_channel != channel) {
        // Signed out or switched while joining: this channel must not keep serving.
        if (m_channel == channel)
            co_await teardown();
        else if (channel)
            co_await realtime.removeChannel(channel);
        co_return;
    }
    m_log.info(u"⌚️", u"Subscribed for "_s + upperId(user));
    // Fetches rows that were inserted while no channel was listening. The rebuild counts as
    // running until this query ends.
    co_await catchUp();
}

QCoro::Task<> WatchDictationListener::teardown()
{
    // Taken out of the member before any wait, so a second teardown that starts meanwhile finds
    // nothing to remove.
    QPointer<RealtimeChannel> channel = std::exchange(m_channel, nullptr);
    if (channel) {
        // Disconnected before the removal, so the closing channel's own state changes no longer
        // reach this object.
        disconnect(channel.data(), nullptr, this, nullptr);
        channel->removeListener(std::exchange(m_insertToken, 0));
    }
    m_channelStatus = ChannelStatus::unsubscribed;
    if (channel && m_services.realtime)
        co_await m_services.realtime->removeChannel(channel);
}

void WatchDictationListener::checkHealth()
{
    if (!m_intendedUserId)
        return;
    const bool connected = m_services.realtime && m_services.realtime->isConnected();
    // A channel still joining counts as healthy, so a slow join is not restarted at each check.
    const bool healthy = connected
        && (m_channelStatus == ChannelStatus::subscribing || m_channelStatus == ChannelStatus::subscribed);
    if (!healthy) {
        m_log.info(u"⌚️", u"unhealthy (socket=%1, channel=%2) — rebuilding"_s.arg(socketWord(), statusName(m_channelStatus)));
        fireAndForget(ensureChannel(*m_intendedUserId, true), u"WatchDictationListener"_s);
        return;
    }
    // The count before the increment is tested: 0 skips, 1 runs, 2 skips, 3 runs. At 30 s per
    // check that is one query a minute; unhealthy checks return earlier and do not advance the
    // count.
    if (m_healthTicks++ % 2 == 1)
        fireAndForget(catchUp(), u"WatchDictationListener"_s);
}

QCoro::Task<> WatchDictationListener::catchUp()
{
    if (!m_intendedUserId || !m_services.fetchRecent)
        co_return;
    // Copied before the wait, to be compared with the user served when the reply arrives.
    const QUuid user = *m_intendedUserId;
    QPointer<WatchDictationListener> self(this);
    QList<DictationRecord> rows;
    try {
        rows = co_await m_services.fetchRecent(catchUpLimit);
    } catch (const std::exception &error) {
        if (self)
            m_log.warning(u"⚠️", u"catch-up failed: "_s + QString::fromUtf8(error.what()));
        co_return;
    }
    // A reply for a user who is no longer served delivers nothing.
    if (!self || m_intendedUserId != user)
        co_return;
    rows.removeIf([](const DictationRecord &row) { return row.source != u"watch"_s; });
    // The first successful query only marks its rows as known, so dictations from before the start
    // are not delivered as new. A failed query leaves the flag unset, and the next one seeds
    // instead; an empty reply does count as the seeding.
    if (!m_hasSeededCatchUp) {
        m_hasSeededCatchUp = true;
        if (m_services.coordinator) {
            for (const DictationRecord &row : std::as_const(rows))
                m_services.coordinator->rememberRemoteID(row.id);
        }
        co_return;
    }
    // Rows come newest first but are delivered in the order they were spoken. The same rows can
    // return in later queries, so the coordinator has to recognise those it already knows.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DictationRecord &a, const DictationRecord &b) { return a.createdAt < b.createdAt; });
    for (const DictationRecord &row : std::as_const(rows)) {
        if (m_services.coordinator)
            m_services.coordinator->ingestRemote(row);
    }
}

} // namespace quorvel
