#pragma once

#include "claudecode/CCBridgeRecords.h"
#include "claudecode/ClaudeCodeService.h"
#include "ClaudeCLI.h"
#include "claudecode/ClaudeChatImport.h"
#include "ClaudeJobJournal.h"
#include "ClaudeJobRunner.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ExitWork;
class PowerAssertion;
class Preferences;

// This computer as the signed-in user's Claude Code bridge. While someone is signed in and the switch
// ("claudeCodeBridgeEnabled") is on, a loop on the UI thread ticks every five seconds after its work: a
// heartbeat pass every 12th tick, the chat-status push and import every 4th, claims every tick. Every
// change of its state is announced by changed(). Started by the start-up step "ClaudeCodeBridge.start" on
// normal launches; the Google connection loads when the loop starts. Each claimed job runs under a
// PowerAssertion, and its report is sent twice 3 s apart, else queued and retried at each heartbeat
// (`retryFinishes`); `recoverAfterRestart` runs once per user. ClaudeChatSync.cpp holds the chat-status
// push (one pass at a time; one asked for meanwhile runs once after it) and the desktop app's import list
// (preference "claudeCodePendingChatImports").
class ClaudeCodeBridge : public QObject
{
    Q_OBJECT
public:
    static inline const QString enabledKey = QStringLiteral("claudeCodeBridgeEnabled");
    static inline const QString statusOff = QStringLiteral("Off");
    static inline const QString statusWaiting = QStringLiteral("Waiting for sign-in");
    static inline const QString statusStarting = QStringLiteral("Starting…");
    static inline const QString statusOn = QStringLiteral("On");
    static inline const QString statusNotSignedIn = QStringLiteral("On, but Claude Code isn't signed in");
    static inline const QString statusNotInstalled = QStringLiteral("Claude Code isn't installed on this computer");
    static inline const QString statusUnreachable = QStringLiteral("Can't reach Tuvo");
    // Reports of this computer's jobs a restart left "running" with nothing of them alive.
    static inline const QString restartedWhileRunning = QStringLiteral(
        "The desktop app restarted while this was running. Its branch and chat are kept; ask again to continue.");
    static inline const QString restartedBeforeChat =
        QStringLiteral("The desktop app restarted before your message reached that chat, so it's saved as a task.");

    using UserHandler = std::function<void(std::optional<QUuid>)>;

    struct Collaborators
    {
        ClaudeCLI *cli = nullptr;
        std::shared_ptr<ClaudeCodeService> service;
        Clock *clock = nullptr;
        // Calls the handler with the signed-in user now and on every change.
        std::function<void(QObject *context, UserHandler)> watchUser;
        std::function<QCoro::Task<std::chrono::milliseconds>()> idleTime;
        std::function<QCoro::Task<QString>()> deviceName;
        QString appVersion;
        // How prompts name the signed-in user.
        std::function<QString()> ownerName;
        // Held for the whole of one job's run.
        std::function<std::unique_ptr<PowerAssertion>()> keepAwake;
        // The user's home (chat logs), $XDG_DATA_HOME (the ask folder) and the job journal's file.
        QString home;
        QString dataFolder;
        QString journalPath;
        // The connected Google accounts: loaded when the loop starts, read tools per plan run.
        std::function<void()> loadGoogle;
        ClaudeJobRunner::GoogleToolsSource googleTools;
        // $XDG_CONFIG_HOME, where the Claude desktop app would keep its chats; empty: none.
        QString configFolder;
        // Whether the Claude desktop app runs; it has no Linux release, so by default it never does.
        std::function<bool()> desktopAppRunning;
        // Hands the desktop app's chat link to the desktop; false when nothing took it.
        std::function<bool(const QUrl &)> openChatLink;
        // What the process waits for before it ends: every running job, stopped and reported first; the
        // shared owner when empty.
        ExitWork *exitWork = nullptr;
        // The ids of this computer's jobs whose processes the last run of the app left alive and this start
        // had to end (waits until they are ended); none when empty.
        std::function<QCoro::Task<QSet<QString>>()> endedLeftoverJobs;
    };

    // The switch alone, for code that only reads and writes it.
    explicit ClaudeCodeBridge(Preferences &preferences, QObject *parent = nullptr);
    ClaudeCodeBridge(Preferences &preferences, Collaborators collaborators, QObject *parent = nullptr);
    ~ClaudeCodeBridge() override;
    // Over the standard preferences, the shared backend, the claude tool and this desktop.
    static ClaudeCodeBridge &shared();

    // Unset reads as false.
    bool isEnabled() const;
    // Writes the switch, announces it, then stops the loop (off and not forced) or starts it.
    void setEnabled(bool enabled);

    // Follows the signed-in user from now on (once); `force` runs the bridge even with the switch off.
    void start(bool force = false);
    void startLoop();
    void stopLoop();
    // Refetches the projects (keeping the old list on failure) and pushes the chat status again.
    QCoro::Task<> reloadProjects();
    // Stores a pasted token (white space removed) or, for an empty one, removes it; false when the store failed.
    QCoro::Task<bool> setToken(QString text);
    // Removes the stored token; false when the keyring did not (the token stays stored, and in use, as the next
    // start would find it).
    QCoro::Task<bool> clearToken();
    // Refreshes `info` from the claude tool: one check at a time, and a caller while one is out waits for
    // its answer. `afterChange` (a token saved or removed) runs one more check after that one.
    QCoro::Task<> refreshInfo(bool afterChange = false);
    // A check of the tool is out (its rows say they are checking).
    bool isCheckingInfo() const { return m_checkingInfo; }
    // A fetch of the projects is out.
    bool isLoadingProjects() const { return m_loadingProjects > 0; }
    // Saves a project for the signed-in user, then reloads the list. Throws ClaudeCodeError (signed out)
    // or the backend's error.
    QCoro::Task<> saveProject(CCProject project);

    const QList<CCProject> &projects() const { return m_projects; }
    const ClaudeCLIInfo &info() const { return m_info; }
    const std::optional<QDateTime> &lastSync() const { return m_lastSync; }
    const QHash<QUuid, int> &chatCounts() const { return m_chatCounts; }
    const QList<CCJob> &runningJobs() const { return m_runningJobs; }
    const QHash<QUuid, QString> &runningProgress() const { return m_runningProgress; }
    const QList<CCJob> &recentJobs() const { return m_recentJobs; }
    const QString &statusLine() const { return m_statusLine; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    bool isForced() const { return m_forced; }
    bool isLooping() const { return m_loop != 0; }
    std::optional<QUuid> userId() const { return m_userId; }
    // Reports the backend has not acknowledged yet, oldest first.
    QList<ClaudeJobJournal::Report> unacknowledged() const;
    ClaudeCodeService *service() const { return m_collaborators.service.get(); }
    int runningAskCount() const;
    // Every chat id the desktop app's files listed at the last push.
    const QSet<QString> &desktopChatIds() const { return m_desktopChatIds; }
    // Where the desktop app's chats are read from ($XDG_CONFIG_HOME).
    const QString &configFolder() const { return m_collaborators.configFolder; }
    const QList<ClaudeChatImport::Pending> &pendingImports() const { return m_pendingImports; }
    QStringList pendingImportIds() const;
    // Puts a finished job's chat on the desktop app's import list when it qualifies.
    void queueChatImport(const QString &kind, const QString &mode, const std::optional<QString> &sessionId);
    // Replaces the chats waiting for the desktop app and saves them.
    void setPendingImports(QList<ClaudeChatImport::Pending> pending);
    // Opens the desktop app's link of waiting chats at quiet moments; `listed` overrides desktopChatIds().
    virtual QCoro::Task<> importPendingChats(std::optional<QSet<QString>> listed = std::nullopt);

    // The handler of each new signed-in user (or none).
    void userChanged(std::optional<QUuid> userId);

    // Runs a claimed job while the computer is kept awake, then reports it (twice at most, then kept
    // for the next heartbeat). Returns once the report was delivered or queued.
    QCoro::Task<> runClaimedJob(CCJob job, CCProject project, ClaudeCodeService::Claimed answer);
    // The job's progress line while it runs; dropped once it has ended.
    void updateProgress(const QString &text, const QUuid &jobId);
    QCoro::Task<> refreshAfterJob(std::optional<QString> sessionId);

Q_SIGNALS:
    void changed();
    void infoChecked();

protected:
    // The jobs this computer runs now, as claims and job ends leave them.
    void setRunningJobs(QList<CCJob> jobs)
    {
        m_runningJobs = std::move(jobs);
        Q_EMIT changed();
    }

    // Steps other work fills in; each never fails.
    virtual void loadGoogle()
    {
        if (m_collaborators.loadGoogle)
            m_collaborators.loadGoogle();
    }
    // Mirrors the recent desktop chats into the backend; one pass at a time, one asked for meanwhile
    // runs once after it.
    virtual QCoro::Task<> pushChatStatus();
    // The loop's job steps; each never fails.
    // Resends the signed-in user's queued reports.
    virtual QCoro::Task<> retryFinishes();
    // Settles the jobs this computer claimed before a restart that the backend still lists as running.
    virtual QCoro::Task<> recoverAfterRestart();
    // Asks for the lane's next job and starts it without waiting for it.
    virtual QCoro::Task<> claim(QString lane);

private:
    // The tool's state: asks it unless a check is out, whose answer it then waits for.
    QCoro::Task<ClaudeCLIInfo> checkInfo();
    // The process ends: no further claim, every running job stopped (each reports as interrupted).
    QCoro::Task<> stopJobsForExit();
    ExitWork &exitWork() const;
    static QCoro::Task<> runLoop(QPointer<ClaudeCodeBridge> bridge, quint64 loop);
    QCoro::Task<> tick(qint64 n, quint64 loop);
    QCoro::Task<> heartbeatPass();
    void setStatus(const QString &status);
    // Two attempts three seconds apart; false when both failed.
    QCoro::Task<bool> deliver(ClaudeCodeFinish finish);
    ClaudeJobJournal &journal();
    QCoro::Task<> pushChatStatusOnce();
    void savePendingImports();

    Preferences &m_preferences;
    Collaborators m_collaborators;

    QList<CCProject> m_projects;
    int m_loadingProjects = 0;
    ClaudeCLIInfo m_info;
    bool m_checkingInfo = false;
    std::optional<QDateTime> m_lastSync;
    QHash<QUuid, int> m_chatCounts;
    QList<CCJob> m_runningJobs;
    QHash<QUuid, QString> m_runningProgress;
    QList<CCJob> m_recentJobs;
    QString m_statusLine = statusOff;
    std::optional<QString> m_lastError;

    // Non-zero while a loop runs: the number of the loop that may tick.
    quint64 m_loop = 0;
    quint64 m_loopsStarted = 0;
    bool m_watching = false;
    QMap<QString, CCSession> m_lastPushed;
    QSet<QString> m_forcePush;
    std::optional<QUuid> m_userId;
    bool m_userKnown = false;
    bool m_recovered = false;
    bool m_forced = false;
    std::unique_ptr<ClaudeJobJournal> m_journal;
    QSet<QString> m_desktopChatIds;
    QList<ClaudeChatImport::Pending> m_pendingImports;
    bool m_pushing = false;
    bool m_pushAgain = false;
    // The runner of each running job, for the stop at the process's end.
    QHash<QUuid, std::weak_ptr<ClaudeJobRunner>> m_runners;
};

} // namespace quorvel
