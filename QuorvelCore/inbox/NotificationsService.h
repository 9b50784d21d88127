#pragma once

#include "inbox/APNSEnvironment.h"
#include "inbox/AppNotification.h"
#include "inbox/NotificationPreferences.h"

#include "backend/RealtimeChannel.h"
#include "support/Json.h"
#include "support/LatestLoad.h"
#include "support/Logger.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <exception>
#include <optional>
#include <utility>

namespace quorvel {

class DateStrategy;
class SupabaseService;

// The signed-in user's notification inbox (table "notifications"), kept current over a realtime channel,
// with the user's notification preferences and the claim of a remote-notification device token.
// Follows the gateway's signed-in user from its creation; lives on the UI thread.
class NotificationsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY itemsChanged)

public:
    static constexpr int defaultLimit = 50;
    static inline const QString table = QStringLiteral("notifications");
    static inline const QString preferencesTable = QStringLiteral("notification_preferences");

    struct Collaborators
    {
        SupabaseService &gateway;
        // Tells the app that a note's assistant actions are ready (an "actions_ready" row arrived).
        std::function<void(const QUuid &entryId)> announceActionsReady;
    };

    // The argument of "claim_device_token".
    struct Params
    {
        QString token;
        APNSEnvironment environment = APNSEnvironment::sandbox;
        QString bundleId;

        Json toJson() const;
    };

    explicit NotificationsService(Collaborators collaborators, QObject *parent = nullptr);
    ~NotificationsService() override;

    // The one inbox of the process, following the shared gateway; built on first use.
    static NotificationsService &shared();

    const QList<AppNotification> &items() const { return m_items; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    // What the latest fetch of the rows threw, until one succeeds; the rows stay as they were. Announced
    // with errorMessageChanged.
    const std::exception_ptr &loadFailure() const { return m_loadFailure; }
    int unreadCount() const;
    RealtimeChannel *channel() const { return m_channel.data(); }
    std::optional<QUuid> subscribedForUserId() const { return m_subscribedForUserId; }

    // For the user signed in now: the newest `limit` rows, then the channel (opened once per user).
    QCoro::Task<> start(int limit);
    // The fetch alone.
    QCoro::Task<> refresh(int limit);
    // Closes the channel, empties the inbox and forgets the user.
    QCoro::Task<> stop();
    // Locally first, then on the backend; a failed write is logged and the local change stays.
    QCoro::Task<> markRead(QUuid id);
    QCoro::Task<> markAllRead();
    QCoro::Task<> remove(QUuid id);

    // One signed-in-user value (the gateway's publisher calls this; public for tests).
    QCoro::Task<> handleUserChange(std::optional<QUuid> userId);

    // Preferences of the signed-in user: nothing when nobody is signed in or the read fails; the
    // defaults when the user has no row.
    QCoro::Task<std::optional<NotificationPreferences>> loadPreferences();
    // Writes the row: whole, or with `over` (the switches as they were read) only the switches that differ
    // from it, so a switch changed on another device keeps its value; none differing sends nothing. A
    // failure is logged and published in errorMessage; answers whether it was saved.
    QCoro::Task<bool> savePreferences(NotificationPreferences preferences, std::optional<NotificationPreferences> over = std::nullopt);

    // Keeps a device token and claims it for whoever is signed in. Nothing in the desktop app obtains a
    // token; a host that does hands it here.
    void receiveDeviceToken(const QByteArray &token, APNSEnvironment environment, const QString &bundleId);
    const std::optional<QString> &lastDeviceTokenHex() const { return m_lastDeviceTokenHex; }
    static QString hexString(const QByteArray &token);

    // Rules, pure.
    static bool isInboxHidden(NotificationType type);
    static QList<AppNotification> visibleItems(const QList<AppNotification> &rows);
    // The list after an inserted row, and the note whose actions it announces.
    static std::pair<QList<AppNotification>, std::optional<QUuid>> mergeInserted(const AppNotification &item,
                                                                                 const QList<AppNotification> &list);
    // The list after an updated row: replaced in place when listed, else put first; hidden types ignored.
    static QList<AppNotification> mergeUpdated(const AppNotification &item, const QList<AppNotification> &list);
    // A row change that arrived over realtime, numbered in order of arrival: a row inserted or updated,
    // or the id of a row deleted.
    struct LiveChange
    {
        enum class Kind { inserted, updated, removed };
        quint64 sequence = 0;
        Kind kind = Kind::inserted;
        // Inserted and updated rows; for a removal only its id is read.
        AppNotification row;
    };
    // A fetch's rows with the live changes that arrived after `since` laid over them: a live row
    // replaces its fetched copy when it was an update, joins the list when the fetch lacked it, and a
    // live delete removes it; newest first.
    static QList<AppNotification> withLiveChanges(QList<AppNotification> fetched, const QList<LiveChange> &changes,
                                                  quint64 since);
    // The id a delete event's old record names; nothing for an empty record, a missing or non-text id or
    // an invalid UUID.
    static std::optional<QUuid> deletedId(const Json &oldRecord);
    // ISO 8601 with fractional seconds, else without; throws JsonDecodingError "Unparseable ISO date: …".
    static QDateTime parseDate(const Json &value);
    static const DateStrategy &realtimeDates();
    // A realtime record as an inbox row; logs and gives nothing when it cannot be read.
    std::optional<AppNotification> decodeRecord(const Json &record) const;

    static QString channelName(const QUuid &userId);

Q_SIGNALS:
    void itemsChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    QCoro::Task<> fetchInitial(QUuid userId, int limit);
    QCoro::Task<> subscribe(QUuid userId);
    QCoro::Task<> unsubscribe();
    void handleInsert(const Json &record);
    void handleUpdate(const Json &record);
    void handleDelete(const Json &oldRecord);
    void recordLive(LiveChange::Kind kind, AppNotification row);
    void channelStateChanged(RealtimeChannel *channel, RealtimeChannel::State state);
    void flushPendingToken();
    QCoro::Task<> claimDeviceToken(QString hex, APNSEnvironment environment, QString bundleId);

    void setItems(QList<AppNotification> items);
    void setLoading(bool loading);
    void setErrorMessage(QString message);
    bool isCurrentUser(const QUuid &userId) const;

    Collaborators m_services;
    QList<AppNotification> m_items;
    int m_fetchesInFlight = 0;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::exception_ptr m_loadFailure;
    QPointer<RealtimeChannel> m_channel;
    QList<RealtimeChannel::ListenerToken> m_subscriptions;
    std::optional<QUuid> m_subscribedForUserId;
    // The user the channel in `m_channel` was opened for, set as soon as it is made.
    std::optional<QUuid> m_channelUserId;
    // The user of the latest signed-in value; work started for an earlier one is dropped.
    std::optional<QUuid> m_followedUserId;
    LatestLoad m_fetches;
    // Live changes since the oldest fetch still out; a fetch's answer keeps the ones that came after it
    // went out. Emptied when no fetch is out.
    QList<LiveChange> m_liveChanges;
    quint64 m_liveSequence = 0;
    // The limit of the last start, used again when a rejoined channel re-reads the newest rows.
    int m_limit = defaultLimit;
    std::optional<QString> m_lastDeviceTokenHex;
    std::optional<std::pair<APNSEnvironment, QString>> m_pendingTokenContext;
    QMetaObject::Connection m_authObserver;
    Logger m_log{QStringLiteral("NotificationsService")};
};

} // namespace quorvel
