// The runner's probes of local chats: who holds a chat, stopping the desktop app's idle holder, git state.
#include "ClaudeCLI.h"
#include "ClaudeDesktopApp.h"
#include "ClaudeJobRunner.h"

#include "support/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {
constexpr int probeStopChecks = 20;
constexpr int probeReleaseRounds = 5;

// Waits for `pid` to vanish after a SIGTERM; true once it has.
QCoro::Task<bool> probeAwaitGone(Clock &clock, qint32 pid)
{
    for (int check = 0; check < probeStopChecks; ++check) {
        co_await clock.sleep(500ms);
        if (ClaudeJobRunner::isProcessGone(pid))
            co_return true;
    }
    co_return false;
}
} // namespace

std::optional<ClaudeDesktopChat> ClaudeJobRunner::findDesktopChat(const QString &chatId) const
{
    for (ClaudeDesktopChat &chat : ClaudeDesktopApp(m_places.configFolder).readChats())
        if (chat.cliSessionId == chatId)
            return std::move(chat);
    return std::nullopt;
}

QCoro::Task<ClaudeProcessRead> ClaudeJobRunner::readClaudeSessions() const
{
    const QString folder = m_places.home + u"/.claude/sessions"_s;
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        co_return ClaudeProcessRead{{}, QFileInfo::exists(folder)};
    QStringList names;
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (name.endsWith(u".json"_s))
            names.append(name);
    Clock &clock = cli().clock();
    co_return co_await ClaudeProcessRead::read(
        names, [folder](const QString &name) { return readSessionFile(name, folder); }, &ClaudeJobRunner::isProcessGone,
        [&clock]() -> QCoro::Task<> { co_await clock.sleep(200ms); });
}

std::optional<QByteArray> ClaudeJobRunner::readSessionFile(const QString &name, const QString &folder)
{
    const QString path = folder + u'/' + name;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool ClaudeJobRunner::isProcessGone(qint32 pid)
{
    // Signal 0 only asks; EPERM means it exists under another user.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

std::optional<QString> ClaudeJobRunner::processPath(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    char buffer[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0)
        return std::nullopt;
    return QString::fromUtf8(buffer, qsizetype(length));
}

QCoro::Task<ClaudeReplyGate> ClaudeJobRunner::replyGate(QString chatId, ClaudeDesktopChat chat) const
{
    const ClaudeProcessRead read = co_await readClaudeSessions();
    const QDateTime now = cli().clock().now();
    const bool workingRecent = chat.state(now, 1800.0) == CCSessionState::working;
    const bool workingEver = chat.state(now, std::numeric_limits<double>::infinity()) == CCSessionState::working;
    co_return ClaudeReplyGate::check(read.processes, chatId, workingRecent, workingEver, read.unreadable,
                                     &ClaudeJobRunner::processPath, ClaudeDesktopApp(m_places.configFolder).processFolder());
}

QCoro::Task<bool> ClaudeJobRunner::stopProcess(qint32 pid) const
{
    if (pid < 2)
        co_return false;
    if (::kill(pid_t(pid), SIGTERM) != 0)
        co_return errno == ESRCH;
    co_return co_await probeAwaitGone(cli().clock(), pid);
}

QCoro::Task<> ClaudeJobRunner::noteOpenInApp(QString chatId, std::shared_ptr<bool> openInApp) const
{
    const ClaudeProcessRead read = co_await readClaudeSessions();
    for (const ClaudeChatProcess &process : read.processes)
        if (process.sessionId == chatId && process.entrypoint == u"claude-desktop"_s)
            *openInApp = true;
}

QCoro::Task<> ClaudeJobRunner::releaseDesktopChat(QString chatId) const
{
    for (int round = 0; round < probeReleaseRounds; ++round) {
        if (!m_fields.job.sessionId)
            co_return;
        const std::optional<ClaudeDesktopChat> chat = findDesktopChat(*m_fields.job.sessionId);
        if (!chat)
            co_return;
        const ClaudeReplyGate gate = co_await replyGate(chatId, *chat);
        if (gate.kind != ClaudeReplyGate::Kind::stopFirst || gate.pid < 2)
            co_return;
        if (::kill(pid_t(gate.pid), SIGTERM) != 0) {
            if (errno == ESRCH)
                continue;
            co_return;
        }
        if (!co_await probeAwaitGone(cli().clock(), gate.pid))
            co_return;
    }
}

QCoro::Task<ClaudeGitState> ClaudeJobRunner::gitState(QString folder) const
{
    // Argument lists named before the co_await: GCC 12 cannot braced-initialise one inside it.
    const QStringList branchArguments{u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s};
    const QStringList headArguments{u"rev-parse"_s, u"HEAD"_s};
    const QStringList statusArguments{u"status"_s, u"--porcelain"_s};
    const std::optional<QString> branch = co_await git(branchArguments, folder);
    const std::optional<QString> head = co_await git(headArguments, folder);
    const std::optional<QString> status = co_await git(statusArguments, folder);
    ClaudeGitState state;
    if (branch && *branch != u"HEAD"_s)
        state.branch = branch;
    state.head = head;
    if (status)
        for (const QString &line : status->split(u'\n'))
            state.dirtyCount += line.isEmpty() ? 0 : 1;
    co_return state;
}

QCoro::Task<std::optional<QString>> ClaudeJobRunner::git(QStringList arguments, QString folder) const
{
    try {
        const ClaudeCLI::Captured captured = co_await cli().runCapture(cli().git(), arguments, folder, 30s);
        if (captured.status == 0)
            co_return captured.out.trimmed();
    } catch (const ClaudeCLIError &) {
    }
    co_return std::nullopt;
}

} // namespace quorvel
