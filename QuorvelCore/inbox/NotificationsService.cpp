/*
 * Keeps the signed-in user's inbox in memory and in step with the backend. A user change reported
 * by the gateway clears the old state, fetches the newest rows and then joins a realtime channel,
 * whose inserts, updates and deletes are merged into m_items. Changes that arrive while a fetch is
 * out are also kept in m_liveChanges and replayed over its answer. Marking and removing change the
 * list first and the backend second. The work runs in coroutines, so code that touches the object
 * after a co_await first checks through a QPointer that it still exists.
 */
#include "inbox/NotificationsService.h"

#include "gateway/SupabaseService.h"

#include "backend/BackendClient.h"
#include "backend/PostgrestQuery.h"
#include "backend/RealtimeClient.h"
#include "support/BackendDates.h"
#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/JsonDecodingError.h"
#include "support/UuidText.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace quorvel {

using namespace Qt::StringLiterals;

namespace {

// For log lines only; the text shown to the user comes from failureDescription.
QString whatOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// The keys are the argument names of the claim_device_token call, so they have to match the
// backend's function.
Json NotificationsService::Params::toJson() const
{
    // The backend keys tokens by platform; it knows this client's tokens as "ios".
    return Json{{"p_token", token.toStdString()},
                {"p_environment", quorvel::toString(environment).toStdString()},
                {"p_platform", "ios"},
                {"p_app_bundle_id", bundleId.toStdString()}};
}

NotificationsService::NotificationsService(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_services(std::move(collaborators))
{
    m_authObserver = m_services.gateway.subscribeCurrentUserId(this, [this](std::optional<QUuid> userId) {
        fireAndForget(handleUserChange(userId), u"NotificationsService"_s);
    });
}

// Coroutines of this object may still be suspended at this point. When they resume they find their
// QPointer null and leave the members alone.
NotificationsService::~NotificationsService()
{
    disconnect(m_authObserver);
    if (m_channel) {
        for (RealtimeChannel::ListenerToken token : std::as_const(m_subscriptions))
            m_channel->removeListener(token);
    }
}

// Counted anew on each call, so there is no second number to keep in step with m_items.
int NotificationsService::unreadCount() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const AppNotification &item) { return item.isUnread(); }));
}

QString NotificationsService::channelName(const QUuid &userId)
{
    return u"notifications:user:"_s + upperText(userId);
}

// False when nobody is signed in, as an empty optional equals no id.
bool NotificationsService::isCurrentUser(const QUuid &userId) const
{
    return m_services.gateway.currentUserId() == userId;
}

// ---- following the user ----------------------------------------------------------------------------

QCoro::Task<> NotificationsService::handleUserChange(std::optional<QUuid> userId)
{
    QPointer<NotificationsService> self(this);
    // The same account reported again while its channel is set up: the list and channel stay as
    // they are, and only the device token is claimed again.
    if (userId && *userId == m_subscribedForUserId && userId == m_followedUserId) {
        flushPendingToken();
        co_return;
    }
    // Another account (or none): nothing of the previous one stays on show, and its fetches still in
    // flight are dropped when they answer.
    m_followedUserId = userId;
    m_fetches.supersede();
    m_liveChanges.clear();
    setItems({});
    m_loadFailure = nullptr;
    // Without this reset, coming back to the earlier account would match the test at the top and
    // skip the fetch and the channel.
    m_subscribedForUserId.reset();
    co_await unsubscribe();
    // The account may have changed again during the wait. The call that handled the newer change
    // does the loading then, and this one stops.
    if (!self || !userId || m_followedUserId != userId)
        co_return;
    co_await start(defaultLimit);
    if (!self || m_followedUserId != userId)
        co_return;
    flushPendingToken();
}

QCoro::Task<> NotificationsService::start(int limit)
{
    QPointer<NotificationsService> self(this);
    const std::optional<QUuid> userId = m_services.gateway.currentUserId();
    if (!userId)
        co_return;
    // Remembered for the refresh that channelStateChanged starts after a rejoin; refresh itself
    // leaves it unchanged.
    m_limit = limit;
    // fetchInitial handles its own failures, so the channel is joined even when the first read
    // failed.
    co_await fetchInitial(*userId, limit);
    if (!self || !isCurrentUser(*userId))
        co_return;
    co_await subscribe(*userId);
}

QCoro::Task<> NotificationsService::refresh(int limit)
{
    const std::optional<QUuid> userId = m_services.gateway.currentUserId();
    if (!userId)
        co_return;
    co_await fetchInitial(*userId, limit);
}

QCoro::Task<> NotificationsService::stop()
{
    QPointer<NotificationsService> self(this);
    // Comes before the wait, so that a fetch answering during the unsubscribe is already out of
    // date and cannot fill the list again.
    m_fetches.supersede();
    m_liveChanges.clear();
    co_await unsubscribe();
    if (!self)
        co_return;
    setItems({});
    m_loadFailure = nullptr;
    // m_followedUserId stays set, but with this one empty the next report of the same account runs
    // the full start in handleUserChange.
    m_subscribedForUserId.reset();
}

QCoro::Task<> NotificationsService::fetchInitial(QUuid userId, int limit)
{
    QPointer<NotificationsService> self(this);
    const LatestLoad::Ticket ticket = m_fetches.begin();
    // Rows that arrive live from here on are newer than what this fetch can answer with.
    const quint64 liveSince = m_liveSequence;
    // A count and not a flag, because fetches can overlap. With two out, the first to end leaves 1
    // and loading stays true; the second leaves 0 and ends it.
    ++m_fetchesInFlight;
    setLoading(true);
    // The outcome is carried out of the try block, because whether it still counts is decided only
    // after the bookkeeping below.
    std::optional<QList<AppNotification>> rows;
    std::optional<QString> failure;
    std::exception_ptr thrown;
    try {
        // The types left out here are those showsInInbox refuses. visibleItems filters the answer
        // again, but a type hidden only there would still use up places in the fetched range.
        PostgrestQuery query = m_services.gateway.client().from(table);
        query.select()
            .eq(u"recipient_id"_s, upperText(userId))
            .notIn(u"type"_s, {u"task_reminder"_s, u"actions_ready"_s, u"claude_code_reply"_s})
            .order(u"created_at"_s, OrderOptions{.ascending = false});
        const PostgrestQuery::RowRange range = co_await query.executeRange(0, limit);
        const BackendResponse &response = range.rows;
        rows = decodeJsonValue<QList<AppNotification>>(response.json(),
                                                       JsonOptions::withDates(BackendDates::strategy()));
    } catch (const std::exception &error) {
        if (self)
            m_log.warning(u"⚠️", u"fetchInitial failed: "_s + whatOf(error));
        thrown = std::current_exception();
        failure = failureDescription(thrown);
    }
    if (!self)
        co_return;
    // Settled before the check for a newer fetch, so that a superseded fetch also gives up its
    // share of the loading state.
    --m_fetchesInFlight;
    setLoading(m_fetchesInFlight > 0);
    // The changes are cleared only by the last fetch to end. An earlier one takes a copy, since
    // the others still have to replay them.
    const QList<LiveChange> live = m_fetchesInFlight > 0 ? m_liveChanges : std::exchange(m_liveChanges, {});
    // A newer fetch, or another account, owns the inbox now.
    if (!m_fetches.isLatest(ticket) || !isCurrentUser(userId))
        co_return;
    // A failed read leaves the rows already on show in place and keeps the exception in
    // m_loadFailure.
    if (failure) {
        m_loadFailure = thrown;
        setErrorMessage(*failure);
    } else {
        setItems(withLiveChanges(visibleItems(*rows), live, liveSince));
        // The error signal is sent only if an earlier load had failed; otherwise there is nothing
        // for observers of the message to read again.
        if (std::exchange(m_loadFailure, nullptr))
            Q_EMIT errorMessageChanged();
    }
}

QCoro::Task<> NotificationsService::subscribe(QUuid userId)
{
    QPointer<NotificationsService> self(this);
    // Also true while the join for this user is still running, as m_channelUserId is set before
    // it. A second call then does not make another channel.
    if (m_channel && m_channelUserId == userId)
        co_return;
    co_await unsubscribe();
    // Another subscribe may have put its channel in place during the wait; that one is kept.
    if (!self || !isCurrentUser(userId) || m_channel)
        co_return;
    const QString name = channelName(userId);
    RealtimeChannel *made = m_services.gateway.client().realtime().channel(name, /*isPrivate=*/false);
    // Set before the join is awaited: the handlers compare their channel with m_channel, and
    // unsubscribe must be able to find a channel that is still joining.
    m_channel = made;
    m_channelUserId = userId;
    connect(made, &RealtimeChannel::stateChanged, this,
            [this, made](RealtimeChannel::State state) { channelStateChanged(made, state); });
    const QString filter = u"recipient_id=eq."_s + upperText(userId);
    const auto listen = [&](PostgresChangeEvent event, void (NotificationsService::*handler)(const Json &), bool oldRow) {
        // Held weakly, because the listener and the deferred call can outlive the channel.
        QPointer<RealtimeChannel> from(made);
        m_subscriptions.append(made->onPostgresChanges(
            PostgresChangeFilter{event, u"public"_s, table, filter}, [self, from, handler, oldRow](const PostgresChange &change) {
                // Handled in a turn of its own, and only while this channel is still the inbox's.
                Json row = oldRow ? change.oldRecord : change.record;
                QTimer::singleShot(0, self.data(), [self, from, handler, row = std::move(row)] {
                    if (self && from && self->m_channel == from)
                        (self.data()->*handler)(row);
                });
            }));
    };
    // The listeners are in place before the join, so a change sent right after it finds its
    // handler. A delete passes the old record, as there is no new row to read.
    listen(PostgresChangeEvent::insert, &NotificationsService::handleInsert, false);
    listen(PostgresChangeEvent::update, &NotificationsService::handleUpdate, false);
    listen(PostgresChangeEvent::remove, &NotificationsService::handleDelete, true);
    try {
        co_await made->subscribe();
    } catch (const std::exception &) {
        // Not reported: the channel stays as if joined and the client rejoins it on reconnect.
    }
    if (!self)
        co_return;
    if (m_channel != made || !isCurrentUser(userId)) {
        // The account changed while joining: this channel belongs to nobody now.
        if (m_channel == made)
            co_await unsubscribe();
        co_return;
    }
    // Set last, and after a failed join too. From here on channelStateChanged takes a joined state
    // of this channel for a rejoin and reads the rows again.
    m_subscribedForUserId = userId;
    m_log.info(u"🔔", u"Subscribed to "_s + name);
}

QCoro::Task<> NotificationsService::unsubscribe()
{
    // Kept in a local because the members are cleared before the wait. Events already queued then
    // no longer match m_channel and are dropped, and a subscribe that runs meanwhile does not have
    // its new channel wiped when this call resumes.
    QPointer<RealtimeChannel> channel = m_channel;
    if (channel) {
        for (RealtimeChannel::ListenerToken token : std::as_const(m_subscriptions))
            channel->removeListener(token);
    }
    m_subscriptions.clear();
    m_channel.clear();
    m_channelUserId.reset();
    if (channel)
        co_await m_services.gateway.client().realtime().removeChannel(channel);
}

void NotificationsService::channelStateChanged(RealtimeChannel *channel, RealtimeChannel::State state)
{
    // The first join is the start's own; a later one follows a dropped connection or a channel the
    // server closed, and the rows written meanwhile never came over the channel.
    if (state != RealtimeChannel::State::joined || channel != m_channel || !m_channelUserId
        || m_subscribedForUserId != m_channelUserId)
        return;
    m_log.info(u"🔔", u"Rejoined "_s + channelName(*m_channelUserId) + u"; reading the newest rows again"_s);
    // A plain refresh is enough, since the channel and its listeners are still the same; only the
    // rows may have gaps.
    fireAndForget(refresh(m_limit), u"NotificationsService"_s);
}

// ---- realtime events --------------------------------------------------------------------------------

void NotificationsService::recordLive(LiveChange::Kind kind, AppNotification row)
{
    // Only a fetch still out needs to hear of it.
    if (m_fetchesInFlight == 0)
        return;
    // The number rises by one per recorded change. A fetch that began when it stood at 4 replays
    // the changes numbered 5 and up, because the earlier ones came before its request.
    m_liveChanges.append(LiveChange{++m_liveSequence, kind, std::move(row)});
}

std::optional<AppNotification> NotificationsService::decodeRecord(const Json &record) const
{
    // A record that cannot be read is logged and dropped; the handlers then leave the list as it
    // was.
    try {
        // The record arrives as parsed JSON already; it is read as the row it stands for.
        return AppNotification::fromJson(record, JsonOptions::withDates(realtimeDates()));
    } catch (const std::exception &error) {
        m_log.warning(u"⚠️", u"decode failed: "_s + whatOf(error));
        return std::nullopt;
    }
}

void NotificationsService::handleInsert(const Json &record)
{
    const std::optional<AppNotification> item = decodeRecord(record);
    if (!item)
        return;
    auto [merged, entryId] = mergeInserted(*item, m_items);
    // mergeInserted returns the list unchanged for a hidden type or an id already present, so a
    // different size means the row was added.
    if (merged.size() != m_items.size()) {
        recordLive(LiveChange::Kind::inserted, *item);
        setItems(std::move(merged));
    }
    // Independent of the merge above: an actionsReady row never enters the list, yet its note is
    // announced if a callback was given.
    if (entryId && m_services.announceActionsReady)
        m_services.announceActionsReady(*entryId);
}

void NotificationsService::handleUpdate(const Json &record)
{
    const std::optional<AppNotification> item = decodeRecord(record);
    if (!item || isInboxHidden(item->type))
        return;
    // Recorded for a running fetch as well, whose answer may have been read before this update and
    // would otherwise bring the old row back.
    recordLive(LiveChange::Kind::updated, *item);
    setItems(mergeUpdated(*item, m_items));
}

void NotificationsService::handleDelete(const Json &oldRecord)
{
    const std::optional<QUuid> id = deletedId(oldRecord);
    if (!id)
        return;
    // Only the id is known for a deleted row. That is enough, because withLiveChanges removes by
    // id and reads no other field of it.
    AppNotification removed;
    removed.id = *id;
    recordLive(LiveChange::Kind::removed, std::move(removed));
    QList<AppNotification> kept = m_items;
    // The list is set, and its signal sent, only if the row was there. After a local remove the
    // server's event for the same id finds nothing to do.
    if (kept.removeIf([&](const AppNotification &item) { return item.id == *id; }) > 0)
        setItems(std::move(kept));
}

// ---- rules -----------------------------------------------------------------------------------------

bool NotificationsService::isInboxHidden(NotificationType type)
{
    return !showsInInbox(type);
}

QList<AppNotification> NotificationsService::visibleItems(const QList<AppNotification> &rows)
{
    QList<AppNotification> visible;
    visible.reserve(rows.size());
    for (const AppNotification &row : rows) {
        if (!isInboxHidden(row.type))
            visible.append(row);
    }
    return visible;
}

std::pair<QList<AppNotification>, std::optional<QUuid>> NotificationsService::mergeInserted(const AppNotification &item,
                                                                                           const QList<AppNotification> &list)
{
    // Worked out before the hidden check, because actionsReady is itself hidden: such a row with
    // entry id E returns the unchanged list together with E.
    const std::optional<QUuid> entryId = item.type == NotificationType::actionsReady ? item.entryId : std::nullopt;
    if (isInboxHidden(item.type) || list.contains(item))
        return {list, entryId};
    QList<AppNotification> merged;
    merged.reserve(list.size() + 1);
    merged.append(item);
    merged.append(list);
    return {merged, entryId};
}

QList<AppNotification> NotificationsService::mergeUpdated(const AppNotification &item, const QList<AppNotification> &list)
{
    if (isInboxHidden(item.type))
        return list;
    QList<AppNotification> merged = list;
    // Found by id, as equality ignores the other fields. A known row is replaced where it stands;
    // a row not yet in the list goes to the front.
    const qsizetype at = merged.indexOf(item);
    if (at >= 0)
        merged[at] = item;
    else
        merged.prepend(item);
    return merged;
}

QList<AppNotification> NotificationsService::withLiveChanges(QList<AppNotification> fetched,
                                                             const QList<LiveChange> &changes, quint64 since)
{
    for (const LiveChange &change : changes) {
        // Changes from before this fetch began can be in the list when an older fetch was still
        // out; the answer is taken as already holding them.
        if (change.sequence <= since)
            continue;
        if (change.kind == LiveChange::Kind::removed) {
            fetched.removeIf([&](const AppNotification &item) { return item.id == change.row.id; });
            continue;
        }
        // A row missing from the answer is added for both remaining kinds. If it is there, an
        // update replaces it, while an insert keeps the fetched copy, which is at least as new.
        const qsizetype at = fetched.indexOf(change.row);
        if (at < 0)
            fetched.prepend(change.row);
        else if (change.kind == LiveChange::Kind::updated)
            fetched[at] = change.row;
    }
    // Rows of one moment keep the order they came in: the live ones first, then the server's.
    std::stable_sort(fetched.begin(), fetched.end(),
                     [](const AppNotification &a, const AppNotification &b) { return a.createdAt > b.createdAt; });
    return fetched;
}

std::optional<QUuid> NotificationsService::deletedId(const Json &oldRecord)
{
    // Anything but an object with a textual id gives nothing, and handleDelete then ignores the
    // event.
    if (!oldRecord.is_object() || oldRecord.empty())
        return std::nullopt;
    const auto id = oldRecord.find("id");
    if (id == oldRecord.end() || !id->is_string())
        return std::nullopt;
    return parseUuidText(id->get<std::string>());
}

QDateTime NotificationsService::parseDate(const Json &value)
{
    if (!value.is_string())
        throw JsonDecodingError::typeMismatch(u"text"_s);
    const QString text = QString::fromStdString(value.get<std::string>());
    // The form with fractional seconds is tried first and the one without is the fallback. If
    // neither fits, the throw makes decodeRecord drop the whole record instead of giving it an
    // invalid date.
    if (std::optional<QDateTime> date = DateCoding::parseInternetDateTimeWithFraction(text))
        return *date;
    if (std::optional<QDateTime> date = DateCoding::parseInternetDateTime(text))
        return *date;
    throw JsonDecodingError::corrupted(u"Unparseable ISO date: "_s + text);
}

const DateStrategy &NotificationsService::realtimeDates()
{
    // Built on first use and kept for the life of the process, so the returned reference stays
    // valid.
    static const DateStrategy strategy(
        u"realtime ISO 8601"_s, [](const QDateTime &date) -> Json { return DateCoding::formatInternetDateTime(date).toStdString(); },
        &NotificationsService::parseDate);
    return strategy;
}

// ---- writes ----------------------------------------------------------------------------------------

QCoro::Task<> NotificationsService::markRead(QUuid id)
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&](const AppNotification &item) { return item.id == id; });
    // A row that is unknown or already read needs no request, and its first read time is kept.
    if (found == m_items.cend() || found->readAt)
        co_return;
    QPointer<NotificationsService> self(this);
    const QDateTime now = m_services.gateway.clock().now().toUTC();
    QList<AppNotification> marked = m_items;
    // found points into m_items, so its position is taken before setItems replaces that list.
    // Writing to the copy detaches it and leaves m_items untouched until then.
    marked[found - m_items.cbegin()].readAt = now;
    setItems(std::move(marked));
    try {
        PostgrestQuery query = m_services.gateway.client().from(table);
        query.update(Json{{"read_at", DateCoding::formatInternetDateTime(now).toStdString()}}).eq(u"id"_s, upperText(id));
        co_await query.executeChangingRows();
    } catch (const std::exception &error) {
        // Only logged: the row stays marked on show until a later fetch or update replaces it.
        if (self)
            m_log.warning(u"⚠️", u"markRead failed: "_s + whatOf(error));
    }
}

QCoro::Task<> NotificationsService::markAllRead()
{
    QPointer<NotificationsService> self(this);
    const QDateTime now = m_services.gateway.clock().now().toUTC();
    QList<AppNotification> marked = m_items;
    for (AppNotification &item : marked) {
        // Rows read earlier keep their own time.
        if (!item.readAt)
            item.readAt = now;
    }
    setItems(std::move(marked));
    try {
        co_await m_services.gateway.client().rpc(u"mark_all_notifications_read"_s).execute();
    } catch (const std::exception &error) {
        if (self)
            m_log.warning(u"⚠️", u"markAllRead failed: "_s + whatOf(error));
    }
}

QCoro::Task<> NotificationsService::remove(QUuid id)
{
    QPointer<NotificationsService> self(this);
    QList<AppNotification> kept = m_items;
    if (kept.removeIf([&](const AppNotification &item) { return item.id == id; }) > 0)
        setItems(std::move(kept));
    // Sent even if the id was not in the list, since the row may exist on the backend beyond the
    // fetched ones.
    try {
        PostgrestQuery query = m_services.gateway.client().from(table);
        query.remove().eq(u"id"_s, upperText(id));
        co_await query.executeChangingRows();
    } catch (const std::exception &error) {
        if (self)
            m_log.warning(u"⚠️", u"delete failed: "_s + whatOf(error));
    }
}

// ---- preferences and the device token ----------------------------------------------------------------

QCoro::Task<std::optional<NotificationPreferences>> NotificationsService::loadPreferences()
{
    QPointer<NotificationsService> self(this);
    const std::optional<QUuid> userId = m_services.gateway.currentUserId();
    if (!userId) {
        m_log.warning(u"⚠️", u"loadPreferences: no currentUser yet — caller should retry"_s);
        co_return std::nullopt;
    }
    try {
        PostgrestQuery query = m_services.gateway.client().from(preferencesTable);
        query.select().eq(u"user_id"_s, upperText(*userId)).limit(1);
        const BackendResponse response = co_await query.execute();
        const QList<NotificationPreferences> rows = decodeJsonValue<QList<NotificationPreferences>>(response.json());
        // No row means the defaults. An empty result of the method stands for something else: no
        // user, or a failed read, so the settings are not known.
        co_return rows.isEmpty() ? NotificationPreferences{} : rows.first();
    } catch (const std::exception &error) {
        if (self)
            m_log.warning(u"⚠️", u"loadPreferences failed: "_s + whatOf(error));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> NotificationsService::savePreferences(NotificationPreferences preferences, std::optional<NotificationPreferences> over)
{
    QPointer<NotificationsService> self(this);
    const std::optional<QUuid> userId = m_services.gateway.currentUserId();
    if (!userId) {
        m_log.warning(u"⚠️", u"savePreferences SKIPPED — no currentUser; toggle will not persist"_s);
        co_return false;
    }
    // With over given, a single changed flag makes a row of two keys; without it the row has all
    // seven flags and user_id, eight keys.
    const Json row = NotificationPreferencesUpsert{*userId, preferences, over}.toJson();
    // Only "user_id": nothing changed from what was read.
    if (row.size() == 1)
        co_return true;
    std::optional<QString> failure;
    try {
        PostgrestQuery query = m_services.gateway.client().from(preferencesTable);
        query.upsert(row, UpsertOptions{.onConflict = u"user_id"_s});
        co_await query.executeChangingRows();
    } catch (const std::exception &error) {
        // The catch block needs the object for logging and the message, so a destroyed service
        // ends the call here and reports the save as failed.
        if (!self)
            co_return false;
        m_log.warning(u"⚠️", u"savePreferences failed: "_s + whatOf(error));
        failure = failureDescription(std::current_exception());
    }
    if (self && failure)
        setErrorMessage(*failure);
    co_return !failure;
}

QString NotificationsService::hexString(const QByteArray &token)
{
    // Two lower-case digits per byte: the bytes 0A FF become "0aff".
    return QString::fromLatin1(token.toHex());
}

void NotificationsService::receiveDeviceToken(const QByteArray &token, APNSEnvironment environment, const QString &bundleId)
{
    const QString hex = hexString(token);
    // Stored before the check for a user, so a token that arrives while nobody is signed in waits
    // for flushPendingToken, which handleUserChange calls after the start.
    m_lastDeviceTokenHex = hex;
    m_pendingTokenContext = std::pair{environment, bundleId};
    m_log.info(u"📱", u"APNs token received (%1 hex chars, %2)"_s.arg(hex.size()).arg(quorvel::toString(environment)));
    if (!m_services.gateway.currentUserId())
        return;
    fireAndForget(claimDeviceToken(hex, environment, bundleId), u"NotificationsService"_s);
}

void NotificationsService::flushPendingToken()
{
    if (!m_lastDeviceTokenHex || !m_services.gateway.currentUserId() || !m_pendingTokenContext)
        return;
    // The stored token is not cleared, so the next account to sign in claims the same device token
    // for itself.
    fireAndForget(claimDeviceToken(*m_lastDeviceTokenHex, m_pendingTokenContext->first, m_pendingTokenContext->second),
                  u"NotificationsService"_s);
}

QCoro::Task<> NotificationsService::claimDeviceToken(QString hex, APNSEnvironment environment, QString bundleId)
{
    // The arguments are taken by value, because the coroutine runs on after its caller's strings
    // are gone or replaced.
    QPointer<NotificationsService> self(this);
    m_pendingTokenContext = std::pair{environment, bundleId};
    const Params params{hex, environment, bundleId};
    try {
        co_await m_services.gateway.client().rpc(u"claim_device_token"_s, params.toJson()).execute();
        if (self)
            m_log.info(u"✅", u"device token claimed for current user"_s);
    } catch (const std::exception &error) {
        if (self)
            m_log.warning(u"⚠️", u"claim_device_token failed: "_s + whatOf(error));
    }
}

// ---- published state -------------------------------------------------------------------------------

void NotificationsService::setItems(QList<AppNotification> items)
{
    m_items = std::move(items);
    // Sent without comparing the lists: rows are equal by id alone, so a comparison would miss a
    // changed readAt.
    Q_EMIT itemsChanged();
}

void NotificationsService::setLoading(bool loading)
{
    // Called at the start and end of overlapping fetches, so only a real change is signalled.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void NotificationsService::setErrorMessage(QString message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

} // namespace quorvel
