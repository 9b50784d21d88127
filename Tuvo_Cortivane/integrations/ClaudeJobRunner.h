#pragma once

#include "claudecode/CCBridgeRecords.h"
#include "claudecode/ClaudeCodeService.h"
#include "claudecode/ClaudeRunPlan.h"
#include "claudecode/ClaudeStreamEvent.h"
#include "google/GoogleReadTools.h"
#include "claudecode/ClaudeReplyGate.h"

#include <QtCore/QDateTime>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {

class ClaudeCLI;
class ClaudeCLIRun;
class GoogleReadLog;
class GoogleRunEndpoint;

// Carries out one claimed job on this computer: picks the flow from the job's mode and kind, prepares
// it (a new worktree and branch, a question prompt, the folder of a chat), runs the claude tool under
// supervision and returns the report for the backend. Never fails: every problem becomes a "failed"
// report with a sentence for the user, except that its work ends in CancellationError when its claude
// tool's object goes meanwhile. Lives for one job; the caller keeps it alive until run() ends.
// New work goes into <repo>/.claude/worktrees/<branch> (git with --end-of-options; branches checked by
// ClaudeRunPolicy::branchAllowed and `git check-ref-format --branch`), questions into
// $XDG_DATA_HOME/Quorvel/claude-code/ask, continued chats only into folders inside the project (links
// resolved). `execute` supervises the child on the Clock (4 s ticks: progress, stop requests, the time
// limit) into the finish record; its RunState is under a mutex. Chat replies and deep questions are in
// ClaudeChatReply.cpp; ClaudeChatProbes.cpp probes local chats (~/.claude/sessions records, kill(pid, 0),
// /proc/<pid>/exe, SIGTERM only, the git state).
class ClaudeJobRunner
{
public:
    using Finish = ClaudeCodeFinish;
    using ProgressHandler = std::function<void(const QString &)>;
    using TickHook = std::function<QCoro::Task<>()>;

    // The latest label, chat id and result of one run, written as output lines arrive.
    class RunState
    {
    public:
        void apply(const ClaudeStreamEvent &event);
        std::optional<QString> progress() const;
        std::optional<QString> sessionId() const;
        std::optional<ClaudeRunResult> result() const;

    private:
        mutable std::mutex m_lock;
        std::optional<QString> m_progress;
        std::optional<QString> m_sessionId;
        std::optional<ClaudeRunResult> m_result;
    };

    // The run's mail offer: the plan's access, and the log of what it read when it can read.
    struct GoogleOffer
    {
        ClaudeRunMail mail;
        std::shared_ptr<GoogleReadLog> log;
        // Kept for the run; dropping it stops the server and removes its configuration file.
        std::shared_ptr<GoogleRunEndpoint> endpoint;
    };
    using GoogleToolsSource = std::function<QCoro::Task<std::optional<GoogleReadTools>>(std::shared_ptr<GoogleReadLog>)>;

    struct Fields
    {
        std::shared_ptr<ClaudeCodeService> service;
        CCJob job;
        CCProject project;
        std::optional<CCSession> session;
        QString owner;
        std::optional<QDateTime> lastReplyFinishedAt;
        ProgressHandler onProgress;
    };
    // Where the runner works: the claude tool and git, the user's home (chat logs), the data folder
    // ($XDG_DATA_HOME) that holds the ask folder.
    struct Places
    {
        ClaudeCLI *cli = nullptr;
        QString home;
        QString dataFolder;
        // The read tools of the connected Google accounts; none gives no Google to any run.
        GoogleToolsSource googleTools;
        // $XDG_CONFIG_HOME, where the Claude desktop app would keep its chats; empty: no desktop app.
        QString configFolder;
    };

    ClaudeJobRunner(Fields fields, Places places);

    QCoro::Task<Finish> run();
    QCoro::Task<Finish> runInWorktree(QString tool);
    QCoro::Task<Finish> runAsk(QString tool);
    QCoro::Task<Finish> runContinue(QString tool);
    // A reply into a local chat, once nothing else holds it; a question about a whole chat.
    QCoro::Task<Finish> runChat(QString tool);
    QCoro::Task<Finish> runDeep(QString tool);
    QCoro::Task<GoogleOffer> googleForRun(bool required) const;

    // Whether a reply may go into the job's chat now: ready, refused with the reason, or stopped by the user.
    struct ChatClearing
    {
        enum class Kind { ready, refused, cancelled };
        Kind kind = Kind::refused;
        std::optional<ClaudeDesktopChat> chat;
        QString message;
    };
    QCoro::Task<ChatClearing> clearChat();
    // The text and then the warnings, joined with single spaces and cut to `limit` characters.
    static QString appendWarnings(const QStringList &warnings, const std::optional<QString> &text, qsizetype limit);

    // Probes of local chats: the claude processes' records, the process table and git.
    std::optional<ClaudeDesktopChat> findDesktopChat(const QString &chatId) const;
    QCoro::Task<ClaudeProcessRead> readClaudeSessions() const;
    static std::optional<QByteArray> readSessionFile(const QString &name, const QString &folder);
    static bool isProcessGone(qint32 pid);
    static std::optional<QString> processPath(qint32 pid);
    QCoro::Task<ClaudeReplyGate> replyGate(QString chatId, ClaudeDesktopChat chat) const;
    // SIGTERM, then up to 20 checks half a second apart; never anything stronger.
    QCoro::Task<bool> stopProcess(qint32 pid) const;
    QCoro::Task<> noteOpenInApp(QString chatId, std::shared_ptr<bool> openInApp) const;
    QCoro::Task<> releaseDesktopChat(QString chatId) const;
    QCoro::Task<ClaudeGitState> gitState(QString folder) const;
    QCoro::Task<std::optional<QString>> git(QStringList arguments, QString folder) const;

    // Starts the tool with the plan in `folder`, follows it tick by tick (progress, stop requests, time
    // limit) and builds the report once it has exited.
    QCoro::Task<Finish> execute(QString tool, ClaudeRunPlan plan, QString folder, std::optional<QString> branch,
                                std::optional<QString> worktreePath, std::optional<QString> sessionId, bool questionRun,
                                std::shared_ptr<GoogleReadLog> googleLog, TickHook tick);

    // The run under way, if any.
    std::shared_ptr<const RunState> runState() const { return m_runState; }
    QString askFolder() const;
    const CCJob &job() const { return m_fields.job; }

    // The process ends (quit, logout): the run under way is stopped as its time limit stops it, and a run
    // not started yet never starts; either reports interruptedByQuit.
    void interruptForExit();
    // The account that claimed the job signed out: the same stop, reported as cut short by the sign-out.
    void interruptForSignOut();
    bool isInterruptedForExit() const { return m_exiting; }
    // Interrupted, or the quit has begun without telling this runner: the next step does not start.
    bool quitting() const;
    // The report of a job the app's end cut short (chat replies that never reached the chat are kept as a
    // task), with the job's chat, branch and worktree.
    static Finish interruptedByQuit(const CCJob &job, bool hadProgress, bool bySignOut = false);

    static inline const QString quitWhileRunning = QStringLiteral(
        "The desktop app quit while this was running, so it was stopped. Its branch and chat are kept; ask again to continue.");
    static inline const QString quitBeforeChat =
        QStringLiteral("The desktop app quit before your message reached that chat, so it's saved as a task.");
    static inline const QString signedOutWhileRunning = QStringLiteral(
        "You signed out of Tuvo while this was running, so it was stopped. Its branch and chat are kept; ask again to continue.");
    static inline const QString signedOutBeforeChat =
        QStringLiteral("You signed out of Tuvo before your message reached that chat, so it's saved as a task.");
    static inline const QString branchRefused = QStringLiteral("Couldn't make the worktree: that branch name isn't allowed.");
    static inline const QString continueFolderGone =
        QStringLiteral("That chat's folder is gone, so it can't be continued. Start a new chat instead.");

private:
    // The tool's object; CancellationError once it has gone, so nothing after a wait reads it then.
    ClaudeCLI &cli() const;
    Finish failed(const QString &error) const;
    // Our own rules and git's, asked in the repository.
    QCoro::Task<bool> gitAcceptsBranch(QString name, QString repository);
    std::optional<QString> continueFolder() const;
    Finish savedAsTask(const QString &message) const;
    Finish stopped() const;
    // The chat's folder when it exists and lies inside the project (links resolved).
    bool chatFolderUsable(const ClaudeDesktopChat &chat) const;
    // Asks the backend whether the job was stopped; a failed call counts as no.
    QCoro::Task<bool> stopRequested(std::optional<QString> progress);

    Fields m_fields;
    Places m_places;
    std::weak_ptr<const void> m_cliLifetime;
    std::shared_ptr<RunState> m_runState;
    bool m_exiting = false;
    bool m_bySignOut = false;
    // The claude run under way, while execute() follows it.
    ClaudeCLIRun *m_current = nullptr;
};

} // namespace quorvel
