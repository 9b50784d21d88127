#include "ClaudeCLI.h"
#include "ProbeFrame.h"

#include "processes/ChildProgram.h"
#include "processes/ChildPrograms.h"
#include "processes/ChildRunFile.h"
#include "processes/ChildRunStop.h"
#include "secrets/KeychainSecretStore.h"
#include "secrets/SecretStore.h"
#include "support/CancellationError.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/OffThread.h"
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

// A version is one short line; an auth status a small JSON object.
constexpr qsizetype versionOutputCap = 4096;
constexpr qsizetype statusOutputCap = 64 * 1024;
constexpr qsizetype versionLength = 64;

// The first piece of the first line, at most versionLength characters.
std::optional<QString> versionFrom(const QString &out)
{
    const QString line = out.section(u'\n', 0, 0);
    const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return graphemePrefix(pieces.first(), versionLength);
}

bool reportsLogin(const QString &out)
{
    const QJsonDocument document = QJsonDocument::fromJson(out.toUtf8());
    const QJsonValue loggedIn = document.object().value(u"loggedIn"_s);
    return document.isObject() && loggedIn.isBool() && loggedIn.toBool();
}

void throwIfGone(const std::weak_ptr<const void> &lifetime)
{
    if (lifetime.expired())
        throw CancellationError();
}
} // namespace

ClaudeCLI::ClaudeCLI(Context context)
    : m_context(std::move(context))
{
}

ClaudeCLI::~ClaudeCLI()
{
    // Nobody is left to read their answers: each command ends now with all it started. Its coroutine
    // resumes once the child is reaped and finds this object gone.
    for (ChildProgram *capture : std::as_const(m_captures))
        capture->end();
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
                                                       std::chrono::milliseconds timeout, qsizetype outputCap)
{
    const std::weak_ptr<const void> lifetime = m_lifetime;
    // git never gets the token.
    const QProcessEnvironment environment = co_await this->environment(program != m_context.git);
    throwIfGone(lifetime);
    ChildPrograms &programs = this->programs();
    // The log names the program, never its arguments (a branch, a folder).
    const auto capture = std::make_unique<ChildProgram>(QFileInfo(program).fileName(),
                                                        ChildProgram::Bounds{outputCap, captureErrorsCap}, *m_context.clock, programs);
    QProcess &process = capture->process();
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    if (cwd)
        process.setWorkingDirectory(*cwd);
    process.setStandardInputFile(QProcess::nullDevice());
    // Known from here on, so the tool's end ends it, starting or not.
    m_captures.append(capture.get());
    const auto forget = qScopeGuard([this, lifetime, raw = capture.get()] {
        if (!lifetime.expired())
            m_captures.removeOne(raw);
    });
    const std::optional<QString> failure = co_await capture->start(startLimit);
    throwIfGone(lifetime);
    if (failure)
        throw ClaudeCLIError(u"Couldn't start "_s + QFileInfo(program).fileName() + u": "_s + *failure);
    const ChildProgram::Result result = co_await capture->finish(timeout);
    throwIfGone(lifetime);
    Captured captured;
    captured.out = trimmedWhitespaceAndNewlines(strictUtf8(result.output).value_or(QString()));
    captured.err = strictUtf8(result.errors).value_or(QString());
    captured.status = result.crashed ? SIGTERM : result.exitCode;
    co_return captured;
}

ChildPrograms &ClaudeCLI::programs() const
{
    return m_context.programs ? *m_context.programs : ChildPrograms::shared();
}

bool ClaudeCLI::isQuitting() const
{
    return programs().isClosed();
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
    // The quit ends a probe under way; the one after it never starts (checked before each).
    if (isQuitting())
        throw CancellationError();
    QString versionOut;
    try {
        versionOut = (co_await runCapture(*path, versionArguments, std::nullopt, 15s, versionOutputCap)).out;
    } catch (const ClaudeCLIError &) {
    }
    if (isQuitting())
        throw CancellationError();
    QString statusOut;
    try {
        statusOut = (co_await runCapture(*path, authStatusArguments, std::nullopt, 15s, statusOutputCap)).out;
    } catch (const ClaudeCLIError &) {
    }
    // A probe the quit cut short answered nothing: no state is made of it.
    if (isQuitting())
        throw CancellationError();
    // Bounded, but still parsed beside the window rather than on its thread.
    const std::weak_ptr<const void> lifetime = m_lifetime;
    const std::pair<std::optional<QString>, bool> parsed = co_await runOffThread([versionOut, statusOut] {
        return std::pair{versionFrom(versionOut), reportsLogin(statusOut)};
    });
    throwIfGone(lifetime);
    info.version = parsed.first;
    info.signedIn = info.hasToken || parsed.second;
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
    // Nothing starts once the quit has counted what it waits for.
    if (m_cli.isQuitting())
        throw ClaudeCLIError(u"Claude Code didn't start: "_s + ChildProgram::notStartedWhileQuitting);
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(environment);
    m_process->setWorkingDirectory(cwd);
    ChildRun run = ChildRun::prepare(*m_process);
    m_process->start();
    run.pid = m_process->processId();
    // Known from here on, so dropping the run ends it, starting or not.
    m_run = run;
    const std::optional<QString> failure = co_await awaitChildStart(m_process, m_cli.clock(), ClaudeCLI::startLimit);
    if (!self || m_cliLifetime.expired())
        throw CancellationError();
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
    co_await awaitChildExit(m_process);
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
    // Only what came now is searched: the bytes before it hold no line end.
    qsizetype end = m_pending.size();
    m_pending += m_process->readAllStandardOutput();
    end = m_pending.indexOf('\n', end);
    if (end < 0 && m_pending.size() > lineCap) {
        // Never kept whole: a line this long is no event of the tool's.
        m_pending.clear();
        if (!m_flooded) {
            m_flooded = true;
            Logger(u"ClaudeCLI"_s).warning(u"🌊", u"claude wrote a line longer than %1 bytes: stopping the run"_s.arg(lineCap));
            stop();
        }
        return;
    }
    for (; end >= 0; end = m_pending.indexOf('\n')) {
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
