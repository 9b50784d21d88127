#include "StoppedSpeechDispatcher.h"

#include "EventWait.h"
#include "TaggedProcesses.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <csignal>

#include <sys/prctl.h>
#include <sys/types.h>

namespace quorvel::test {

namespace {

constexpr const char *tagVariable = "TUVO_STOPPED_SPEECH_DISPATCHER";

// The sockets bound to `path` in the kernel's table, by whether they listen (the dispatcher's own) or are a
// connection that waits in its queue.
struct SocketsAt
{
    int listening = 0;
    int waiting = 0;
};

SocketsAt socketsAt(const QString &path)
{
    SocketsAt found;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return found;
    // "Num RefCount Protocol Flags Type St Inode Path": flags 00010000 is a listening socket; a connection not
    // accepted yet already carries the listener's path.
    const QByteArray wanted = path.toLocal8Bit();
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields.at(7) != wanted)
            continue;
        if (fields.at(3) == "00010000")
            ++found.listening;
        else
            ++found.waiting;
    }
    return found;
}

char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 ? line.at(close + 2) : 0;
}

} // namespace

StoppedSpeechDispatcher::StoppedSpeechDispatcher(const QProcessEnvironment &environment, const QString &socketPath)
    : m_socket(socketPath)
    , m_tag(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    if (program.isEmpty()) {
        m_problem = QStringLiteral("speech-dispatcher is not installed (scripts/setup installs it)");
        return;
    }
    if (socketPath.toLocal8Bit().size() >= 100) {
        m_problem = QStringLiteral("the socket path is too long for a Unix socket: ") + socketPath;
        return;
    }
    QProcessEnvironment own = environment;
    own.insert(QString::fromLatin1(tagVariable), m_tag);
    m_process.setProcessEnvironment(own);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(environment.value(QStringLiteral("HOME")) + QStringLiteral("/speech-dispatcher.txt"));
    // A test that dies leaves no stopped dispatcher behind (a kill reaches a stopped process too).
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // In the foreground (-s), never ending for want of clients (-t 0).
    m_process.start(program, {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-c"),
                              QStringLiteral("unix_socket"), QStringLiteral("-S"), socketPath});
    if (!m_process.waitForStarted(10000)) {
        m_problem = QStringLiteral("speech-dispatcher did not start: ") + m_process.errorString();
        return;
    }
    const bool listening = waitUntil(
        [&] { return socketsAt(socketPath).listening > 0 || m_process.state() == QProcess::NotRunning; }, 30000);
    if (!listening || m_process.state() == QProcess::NotRunning) {
        m_problem = QStringLiteral("speech-dispatcher did not listen on ") + socketPath;
        return;
    }
    const qint64 pid = m_process.processId();
    ::kill(static_cast<pid_t>(pid), SIGSTOP);
    if (!waitUntil([&] { return processState(pid) == 'T'; }, 10000))
        m_problem = QStringLiteral("speech-dispatcher did not stop");
}

StoppedSpeechDispatcher::~StoppedSpeechDispatcher()
{
    end();
}

int StoppedSpeechDispatcher::waitingConnections() const
{
    return socketsAt(m_socket).waiting;
}

QList<qint64> StoppedSpeechDispatcher::processes() const
{
    return processesTagged(tagVariable, m_tag);
}

void StoppedSpeechDispatcher::end()
{
    if (m_process.state() != QProcess::NotRunning) {
        const auto pid = static_cast<pid_t>(m_process.processId());
        ::kill(pid, SIGCONT);
        m_process.terminate();
        if (!waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, 10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // Its output modules end with it; one that did not is ended by its own id.
    for (const qint64 module : processes())
        ::kill(static_cast<pid_t>(module), SIGKILL);
}

} // namespace quorvel::test
