#pragma once

#include "claudecode/ClaudeToken.h"
#include "processes/ChildRun.h"
#include "support/QuorvelError.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class ChildProgram;
class ChildPrograms;
class ChildRunFile;
class ChildRunStop;
class Clock;
class ClockTimer;
class SecretStore;

// What the bridge and the settings page show of the claude tool on this computer.
struct ClaudeCLIInfo
{
    std::optional<QString> path;
    std::optional<QString> version;
    bool signedIn = false;
    bool hasToken = false;
    friend bool operator==(const ClaudeCLIInfo &, const ClaudeCLIInfo &) = default;
};

// A finished captured command: its output trimmed, its error output as written.
struct ClaudeCLICaptured
{
    QString out;
    QString err;
    int status = 0;
};

// A child that could not be started.
class ClaudeCLIError : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

// Where the claude tool lives, what environment its children get and how they are started. Children
// are always exec'd with an argument list, never through a shell; the stored token reaches claude
// children only, through their environment. Its coroutines never resume into a destroyed object: they
// throw CancellationError instead, and a captured command still running when it goes is killed with
// its whole group. Claude is looked for in ~/.local/bin, ~/.claude/local, /usr/bin, /usr/local/bin and
// ~/.npm-global/bin (the probe's --cc-claude-stub names a stand-in). The token is kept in the Secret
// Service ("com.quorvel.mac.claude-code-token", key "claude-code"). A start is awaited through the
// process's state, bounded by `startLimit` (30 s on the Clock), never waited for on the UI thread: the
// waiting-calls check (tests/layout) refuses waitForStarted, waitForFinished and waitForReadyRead.
class ClaudeCLI
{
public:
    using Info = ClaudeCLIInfo;
    using Captured = ClaudeCLICaptured;

    // How long a child may take to start before it counts as not started.
    static constexpr std::chrono::milliseconds startLimit{30000};
    // What a captured command's output and error output may hold (bytes); one that writes more is ended
    // and its caller gets what was kept, as after its time-out.
    static constexpr qsizetype captureOutputCap = 4 * 1024 * 1024;
    static constexpr qsizetype captureErrorsCap = 64 * 1024;

    static inline const QString tokenService = QStringLiteral("com.quorvel.mac.claude-code-token");
    static inline const QString tokenKey = QStringLiteral("claude-code");

    struct Context
    {
        QString home;
        QStringList arguments;
        QProcessEnvironment environment;
        SecretStore *secrets = nullptr;
        Clock *clock = nullptr;
        QString git = QStringLiteral("/usr/bin/git");
        // Where runs are recorded so a start after a kill can end them; none: not recorded.
        ChildRunFile *runFile = nullptr;
        // Who ends what the captured commands leave; the app's own when none.
        ChildPrograms *programs = nullptr;
    };

    explicit ClaudeCLI(Context context);
    ~ClaudeCLI();
    ClaudeCLI(const ClaudeCLI &) = delete;
    ClaudeCLI &operator=(const ClaudeCLI &) = delete;
    // Over the user's home, this run's arguments and environment, and the desktop's secret store.
    static ClaudeCLI &shared();

    // The probe's stub, else the first executable candidate; never looked up through PATH.
    std::optional<QString> locate() const;
    QString searchPath() const;
    // This application's environment for a child, with the stored token when `includeToken`.
    QCoro::Task<QProcessEnvironment> environment(bool includeToken);
    // The loader of the token cache: missing when there is no item or only white space.
    QCoro::Task<ClaudeTokenCache::Read> readStoredToken();
    QCoro::Task<std::optional<QString>> storedToken();
    // Runs to the end, until `timeout` or until it writes more than `outputCap` bytes, then terminated with
    // all it started (killed ChildRunStop::helperKillAfter later if it ignores that); what it left running
    // when it exited is ended the same way. Throws ClaudeCLIError when it cannot start within startLimit.
    QCoro::Task<Captured> runCapture(QString program, QStringList arguments, std::optional<QString> cwd,
                                     std::chrono::milliseconds timeout, qsizetype outputCap = captureOutputCap);
    // The version is the first piece of the first line of `--version`, at most 64 characters; its output
    // is read up to 4 KiB, the sign-in's up to 64 KiB. Throws CancellationError once the quit has begun: a
    // probe it ended is followed by no other, and nothing is made of what it answered.
    QCoro::Task<Info> info();
    // The quit has begun: no child starts any more (the registry of helper programs is closed), and a
    // sequence of children (the probes, a job's steps) stops before its next.
    bool isQuitting() const;

    const QString &git() const { return m_context.git; }
    SecretStore &secrets() const { return *m_context.secrets; }
    Clock &clock() const { return *m_context.clock; }
    ChildRunFile *runFile() const { return m_context.runFile; }
    // Who ends the captured commands: the context's, else the app's own.
    ChildPrograms &programs() const;
    ClaudeTokenCache &tokenCache() { return m_tokenCache; }
    // Expires with this object: what work that uses it checks after each wait.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    Context m_context;
    ClaudeTokenCache m_tokenCache;
    std::shared_ptr<const void> m_lifetime = std::make_shared<char>();
    // The captured commands running now (each lives in its coroutine's frame).
    QList<ChildProgram *> m_captures;
};

// One running claude child, leading its own process group: its output lines go to a handler in order,
// its error output's last 4,000 characters are kept. A line longer than `lineCap` bytes is dropped and
// the run stopped. The run is the child and everything it started: a
// stop ends all of it, and so does the child's own end (a tool it left in the background is stopped as a
// stop stops it). While it lives it is a row of the run file. A run dropped before its end kills its
// run and leaves its QProcess to be deleted once reaped.
class ClaudeCLIRun : public QObject
{
    Q_OBJECT
public:
    using LineHandler = std::function<void(const QString &line)>;

    // The kind of its rows in the run file.
    static inline const QString runKind = QStringLiteral("coding job");
    static constexpr qsizetype lineCap = 16 * 1024 * 1024;
    // `owner` names the run in the run file (a job's id).
    explicit ClaudeCLIRun(ClaudeCLI &cli, QString owner = {}, QObject *parent = nullptr);
    ~ClaudeCLIRun() override;

    // Starts the child with the token in its environment, writes `input` and closes its input. Throws
    // ClaudeCLIError when it cannot start (also once the quit has begun) or its input cannot be closed,
    // CancellationError when the run or its tool went meanwhile.
    QCoro::Task<> start(QString program, QStringList arguments, QString input, QString cwd, LineHandler onLine);
    // An interrupt to every process of the run now, a terminate five seconds later and a kill ten seconds
    // after that, each only while some process of the run is alive, the child or not.
    void stop();
    // Until the child has exited and nothing it started is left (what is left is stopped as stop() does).
    QCoro::Task<> waitForExit();
    bool isRunning() const;
    QString stderrTail() const { return m_stderrTail; }
    // The exit code, or the signal that ended the child.
    int exitStatus() const { return m_process->exitCode(); }

private:
    void readOutput();
    void readErrors();
    void forget();

    ClaudeCLI &m_cli;
    std::weak_ptr<const void> m_cliLifetime;
    QString m_owner;
    // Handed over to be deleted once it has ended when the run is dropped before its end.
    QProcess *m_process;
    ChildRun m_run;
    std::unique_ptr<ChildRunStop> m_stop;
    QByteArray m_pending;
    bool m_flooded = false;
    QString m_stderrTail;
    LineHandler m_onLine;
};

} // namespace quorvel
