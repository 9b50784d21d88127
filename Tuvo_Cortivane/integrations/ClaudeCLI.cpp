#include "ClaudeCLI.h"
#include "ProbeFrame.h"

#include "processes/ChildRunFile.h"
#include "processes/ChildRunStop.h"
#include "secrets/KeychainSecretStore.h"
#include "secrets/SecretStore.h"
#include "support/CancellationError.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/SignalWake.h"
#include "support/TextRules.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringDecoder>

#include <csignal>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {
// Invalid UTF-8 reads as nothing rather than as replacement characters.
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Kept outside the coroutines: GCC rejects braced lists of literals inside them.
const QStringList strippedVariables{u"ANTHROPIC_BASE_URL"_s, u"CLAUDE_CODE_OAUTH_SCOPES"_s, u"CLAUDECODE"_s,
                                    u"CLAUDE_CODE_ENTRYPOINT"_s};
const QStringList versionArguments{u"--version"_s};
const QStringList authStatusArguments{u"auth"_s, u"status"_s};

QCoro::Task<> untilFinished(QPointer<QProcess> process)
{
    while (process && process->state() != QProcess::NotRunning)
        co_await SignalWake(process.data(), &QProcess::finished);
}

// Kills a child still starting after `limit`, and notes that in `late`.
std::unique_ptr<ClockTimer> startBound(Clock &clock, QPointer<QProcess> process, std::shared_ptr<bool> late)
{
    return clock.singleShot(ClaudeCLI::startLimit, [process, late] {
        if (!process || process->state() != QProcess::Starting)
            return;
        *late = true;
        process->kill();
    });
}

// Waits for the child's exec without blocking the thread: none once it runs, else why it did not start in
// Qt's words, as the blocking wait for the start gave them. A child killed by its bound has ended when this returns.
QCoro::Task<std::optional<QString>> untilStarted(QPointer<QProcess> process, std::shared_ptr<bool> late)
{
    while (process && process->state() == QProcess::Starting)
        co_await SignalWake(process.data(), &QProcess::stateChanged);
    if (!process)
        co_return u"Process operation timed out"_s;
    if (*late) {
        process->kill();
        co_await untilFinished(process);
        co_return u"Process operation timed out"_s;
    }
    if (process->state() == QProcess::Running)
        co_return std::nullopt;
    co_return process->errorString();
}

void throwIfGone(const std::weak_ptr<const void> &lifetime)
{
    if (lifetime.expired())
        throw CancellationError();
}
} // namespace

// One captured command while it runs; its timers go with the tool's object, which ends the command then.
struct ClaudeCLI::Capture
{
    QProcess *process = nullptr;
    ChildRun run;
    std::unique_ptr<ClockTimer> deadline;
    std::unique_ptr<ClockTimer> kill;
};

ClaudeCLI::ClaudeCLI(Context context)
    : m_context(std::move(context))
{
}

ClaudeCLI::~ClaudeCLI()
{
    // Nobody is left to read their answers: each command ends now with all it started. Its coroutine
    // resumes once the child is reaped and finds this object gone.
    for (Capture *capture : std::as_const(m_captures)) {
        capture->deadline.reset();
        capture->kill.reset();
        // The child itself too: before its exec it does not carry the run's marker yet.
        if (capture->process->state() != QProcess::NotRunning)
            capture->process->kill();
        capture->run.signalAll(SIGKILL);
    }
}

ClaudeCLI &ClaudeCLI::shared()
{
    static auto *secrets = new KeychainSecretStore(tokenService);
    static auto *cli =
        new ClaudeCLI(Context{QDir::homePath(), QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment(),
                              secrets, &Clock::system(), u"/usr/bin/git"_s, &ChildRunFile::shared()});
    return *cli;
}

std::optional<QString> ClaudeCLI::locate() const
{
    const QStringList &arguments = m_context.arguments;
    // Only the probe mode that runs the tool once, against its own endpoint, takes a stand-in: in any other
    // mode a program named on the command line would run the user's real jobs.
    if (launchValue(arguments, u"--probe-claude-code"_s) == u"google"_s) {
        if (const std::optional<QString> stub = launchValue(arguments, u"--cc-claude-stub"_s))
            return *stub;
    }
    const QString &home = m_context.home;
    const QStringList candidates{home + u"/.local/bin/claude"_s, home + u"/.claude/local/claude"_s, u"/usr/bin/claude"_s,
                                 u"/usr/local/bin/claude"_s, home + u"/.npm-global/bin/claude"_s};
    for (const QString &candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return candidate;
    }
    return std::nullopt;
}

QString ClaudeCLI::searchPath() const
{
    return QStringList{m_context.home + u"/.local/bin"_s, u"/usr/bin"_s, u"/usr/local/bin"_s, u"/usr/bin"_s, u"/bin"_s,
                       u"/usr/sbin"_s, u"/sbin"_s}
        .join(u':');
}

QCoro::Task<QProcessEnvironment> ClaudeCLI::environment(bool includeToken)
{
    QProcessEnvironment environment = m_context.environment;
    const std::weak_ptr<const void> lifetime = m_lifetime;
    environment.insert(u"PATH"_s, searchPath() + u':' + environment.value(u"PATH"_s));
    for (const QString &name : strippedVariables)
        environment.remove(name);
    if (includeToken) {
        const std::optional<QString> token = co_await storedToken();
        throwIfGone(lifetime);
        if (token)
            environment.insert(u"CLAUDE_CODE_OAUTH_TOKEN"_s, *token);
    } else {
        environment.remove(u"CLAUDE_CODE_OAUTH_TOKEN"_s);
    }
    environment.insert(u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s, u"1"_s);
    co_return environment;
}

QCoro::Task<ClaudeTokenCache::Read> ClaudeCLI::readStoredToken()
{
    const std::weak_ptr<const void> lifetime = m_lifetime;
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await m_context.secrets->read(tokenKey);
    } catch (const SecretStoreError &) {
        throwIfGone(lifetime);
        co_return ClaudeTokenCache::Failed{};
    }
    throwIfGone(lifetime);
    if (!bytes)
        co_return ClaudeTokenCache::Missing{};
    const QString token = ClaudeToken::normalize(strictUtf8(*bytes).value_or(QString()));
    if (token.isEmpty())
        co_return ClaudeTokenCache::Missing{};
    co_return ClaudeTokenCache::Found{token};
}

QCoro::Task<std::optional<QString>> ClaudeCLI::storedToken()
{
    const std::weak_ptr<const void> lifetime = m_lifetime;
    ClaudeTokenCache::Loader loader = [this] { return readStoredToken(); };
    std::optional<QString> token = co_await m_tokenCache.read(std::move(loader));
    throwIfGone(lifetime);
    co_return token;
}

QCoro::Task<ClaudeCLI::Captured> ClaudeCLI::runCapture(QString program, QStringList arguments, std::optional<QString> cwd,
                                                       std::chrono::milliseconds timeout)
{
    const std::weak_ptr<const void> lifetime = m_lifetime;
    // git never gets the token.
    const QProcessEnvironment environment = co_await this->environment(program != m_context.git);
    throwIfGone(lifetime);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    if (cwd)
        process.setWorkingDirectory(*cwd);
    process.setStandardInputFile(QProcess::nullDevice());
    Capture capture{&process, ChildRun::prepare(process), nullptr, nullptr};
    process.start();
    capture.run.pid = process.processId();
    // Known from here on, so the tool's end ends it, starting or not.
    m_captures.append(&capture);
    const auto forget = qScopeGuard([this, lifetime, &capture] {
        if (!lifetime.expired())
            m_captures.removeOne(&capture);
    });
    const auto late = std::make_shared<bool>(false);
    capture.deadline = startBound(*m_context.clock, &process, late);
    const std::optional<QString> failure = co_await untilStarted(&process, late);
    throwIfGone(lifetime);
    if (failure)
        throw ClaudeCLIError(u"Couldn't start "_s + QFileInfo(program).fileName() + u": "_s + *failure);
    capture.deadline = m_context.clock->singleShot(timeout, [this, &process, &capture] {
        if (process.state() == QProcess::NotRunning)
            return;
        capture.run.signalAll(SIGTERM);
        capture.kill = m_context.clock->singleShot(ChildRunStop::killAfter, [&capture] { capture.run.signalAll(SIGKILL); });
    });
    co_await untilFinished(&process);
    throwIfGone(lifetime);
    Captured captured;
    captured.out = trimmedWhitespaceAndNewlines(strictUtf8(process.readAllStandardOutput()).value_or(QString()));
    captured.err = strictUtf8(process.readAllStandardError()).value_or(QString());
    captured.status = process.exitStatus() == QProcess::CrashExit ? SIGTERM : process.exitCode();
    co_return captured;
}

QCoro::Task<ClaudeCLI::Info> ClaudeCLI::info()
{
    // Each wait below ends in CancellationError when this object went meanwhile (runCapture and
    // storedToken check it), so nothing after them reads a destroyed object.
    Info info;
    info.hasToken = (co_await storedToken()).has_value();
    const std::optional<QString> path = locate();
    if (!path)
        co_return info;
    info.path = path;
    try {
        const Captured version = co_await runCapture(*path, versionArguments, std::nullopt, 15s);
        const QStringList pieces = version.out.split(u' ', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            info.version = pieces.first();
    } catch (const ClaudeCLIError &) {
    }
    info.signedIn = info.hasToken;
    try {
        const Captured status = co_await runCapture(*path, authStatusArguments, std::nullopt, 15s);
        const QJsonDocument document = QJsonDocument::fromJson(status.out.toUtf8());
        const QJsonValue loggedIn = document.object().value(u"loggedIn"_s);
        if (document.isObject() && loggedIn.isBool() && loggedIn.toBool())
            info.signedIn = true;
    } catch (const ClaudeCLIError &) {
    }
    co_return info;
}

ClaudeCLIRun::ClaudeCLIRun(ClaudeCLI &cli, QString owner, QObject *parent)
    : QObject(parent)
    , m_cli(cli)
    , m_cliLifetime(cli.lifetime())
    , m_owner(std::move(owner))
    , m_process(new QProcess)
{
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ClaudeCLIRun::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &ClaudeCLIRun::readErrors);
}

ClaudeCLIRun::~ClaudeCLIRun()
{
    // Dropped before its end (the process is ending): nothing of the run may outlive it.
    if (!m_run.marker.isEmpty())
        m_run.signalAll(SIGKILL);
    forget();
    if (m_process->state() == QProcess::NotRunning) {
        delete m_process;
        return;
    }
    // Killed, it ends at once; reaped by the event loop rather than waited for on this thread.
    m_process->kill();
    m_process->disconnect(this);
    QProcess *process = m_process;
    connect(process, &QProcess::stateChanged, process, [process](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            process->deleteLater();
    });
}

void ClaudeCLIRun::forget()
{
    if (m_cliLifetime.expired()) {
        m_run = ChildRun{};
        return;
    }
    if (ChildRunFile *file = m_cli.runFile(); file && !m_run.marker.isEmpty())
        file->remove(m_run.marker);
    m_run = ChildRun{};
}

QCoro::Task<> ClaudeCLIRun::start(QString program, QStringList arguments, QString input, QString cwd, LineHandler onLine)
{
    const QPointer<ClaudeCLIRun> self(this);
    m_onLine = std::move(onLine);
    // Throws CancellationError when the tool's object went meanwhile.
    const QProcessEnvironment environment = co_await m_cli.environment(true);
    if (!self || m_cliLifetime.expired())
        throw CancellationError();
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(environment);
    m_process->setWorkingDirectory(cwd);
    ChildRun run = ChildRun::prepare(*m_process);
    m_process->start();
    run.pid = m_process->processId();
    // Known from here on, so dropping the run ends it, starting or not.
    m_run = run;
    const auto late = std::make_shared<bool>(false);
    std::unique_ptr<ClockTimer> bound = startBound(m_cli.clock(), m_process, late);
    const std::optional<QString> failure = co_await untilStarted(m_process, late);
    if (!self || m_cliLifetime.expired())
        throw CancellationError();
    bound.reset();
    if (failure) {
        m_run = ChildRun{};
        throw ClaudeCLIError(u"Claude Code didn't start: "_s + *failure);
    }
    m_stop = std::make_unique<ChildRunStop>(run, m_cli.clock());
    if (ChildRunFile *file = m_cli.runFile())
        file->add({run, runKind, m_owner, m_cli.clock().now()});
    if (m_process->write(input.toUtf8()) < 0)
        throw ClaudeCLIError(u"Claude Code didn't take its task: "_s + m_process->errorString());
    m_process->closeWriteChannel();
}

void ClaudeCLIRun::stop()
{
    if (m_stop)
        m_stop->stop();
}

QCoro::Task<> ClaudeCLIRun::waitForExit()
{
    const QPointer<ClaudeCLIRun> self(this);
    co_await untilFinished(m_process);
    if (!self)
        co_return;
    readOutput();
    readErrors();
    if (!m_stop)
        co_return;
    // What the child left running in the background ends with it.
    if (m_run.isAlive()) {
        if (!m_stop->isStopping())
            Logger(u"ClaudeCLI"_s).info(u"🧹", u"Stopping what the run left running"_s);
        m_stop->stop();
        co_await m_stop->waitUntilOver();
    }
    if (self)
        forget();
}

bool ClaudeCLIRun::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

void ClaudeCLIRun::readOutput()
{
    m_pending += m_process->readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray bytes = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const QString line = strictUtf8(bytes).value_or(QString());
        if (!line.isEmpty() && m_onLine)
            m_onLine(line);
    }
}

void ClaudeCLIRun::readErrors()
{
    // A chunk that isn't UTF-8 is dropped whole.
    const std::optional<QString> chunk = strictUtf8(m_process->readAllStandardError());
    if (!chunk || chunk->isEmpty())
        return;
    m_stderrTail = graphemeSuffix(m_stderrTail + *chunk, 4000);
}

} // namespace quorvel
