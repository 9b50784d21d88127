#pragma once

#include "claudecode/CCBridgeRecords.h"
#include "support/Clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class BackendClient;

// What the board reads through; app() fills them from the shared instances. No client: nothing is read.
struct TuvoCallBoardServices
{
    std::function<std::optional<QUuid>()> currentUserId;
    BackendClient *client = nullptr;
    Clock *clock = nullptr;

    static TuvoCallBoardServices app();
};

// The user's Claude Code bridge and chats as a call shows them: read every 15 s while a call is up, the last
// good read kept across calls. Both reads (the bridge and its sessions, "limit=200") go out at once
// through ClaudeCodeService, the next 15 s after each refresh; a reply for another account is dropped. It
// only reads; the rows are shown, never logged or stored. UI thread only.
class TuvoCallBoardModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int sessionLimit = 200;
    static constexpr Clock::Duration pollInterval = std::chrono::seconds(15);
    // A chat waits on the user only when it was active in the last seven days.
    static constexpr qint64 waitingWindowSeconds = 604800;

    explicit TuvoCallBoardModel(TuvoCallBoardServices services, QObject *parent = nullptr);
    ~TuvoCallBoardModel() override;

    const std::optional<CCBridgeStatus> &bridge() const { return m_bridge; }
    const QList<CCSession> &sessions() const { return m_sessions; }
    bool loaded() const { return m_loaded; }
    bool isPolling() const { return m_polling; }
    QDateTime now() const;

    QList<CCSession> working() const { return working(m_sessions); }
    QString summary() const { return summary(m_sessions, now()); }

    static QList<CCSession> working(const QList<CCSession> &sessions);
    // needs_you and active after the cut-off; a missing or unreadable time never waits.
    static bool isWaiting(const CCSession &session, const QDateTime &since);
    // "2 waiting on you · 3 working", or "Nothing needs you".
    static QString summary(const QList<CCSession> &sessions, const QDateTime &now);
    static QDateTime waitingCutOff(const QDateTime &now) { return now.addSecs(-waitingWindowSeconds); }

    // Both reads at once; a failure of either keeps the board as it was. Never fails.
    QCoro::Task<> refresh();
    // Refreshes now and every 15 s after each refresh, until stopped or restarted.
    void startPolling();
    void stopPolling();

Q_SIGNALS:
    // Every successful read, also when the row is the same.
    void bridgeChanged();
    void sessionsChanged();
    void loadedChanged();

private:
    QCoro::Task<> pollOnce(quint64 generation);
    void setLoaded();

    TuvoCallBoardServices m_services;
    std::optional<CCBridgeStatus> m_bridge;
    QList<CCSession> m_sessions;
    bool m_loaded = false;
    bool m_polling = false;
    quint64 m_generation = 0;
    std::unique_ptr<ClockTimer> m_next;
};

} // namespace quorvel
