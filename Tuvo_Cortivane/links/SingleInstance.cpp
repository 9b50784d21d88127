#include "SingleInstance.h"

#include "LaunchKind.h"
#include "support/Logger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

Logger instanceLog()
{
    return Logger(u"SingleInstance"_s);
}

// Opens the lock file and takes its own lock, which a live copy keeps for its whole run; -1 when the file
// is gone or a process holds it. Closing the descriptor lets the lock go.
int lockUnheldFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether something listens on the socket: a listener whose queue is full is alive too.
bool socketAnswers(const QString &socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0
                         || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answers;
}

} // namespace

PeerCredentials peerCredentials(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (socketDescriptor < 0 || getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return {};
    return {qint64(credentials.pid), qint64(credentials.uid)};
}

SingleInstance::SingleInstance(QString folder, bool mayHold, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_mayHold(mayHold)
    , m_lock(QDir(m_folder).filePath(u"tuvo-cortivane.lock"_s))
{
    QString problem;
    m_usable = !m_folder.isEmpty() && preparePrivateFolder(m_folder, &problem);
    if (!m_usable)
        instanceLog().error(u"⚠️", u"Links from other launches are off: "_s + problem);
    // Stale only when its process is gone, never by age.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
        QLocalServer::removeServer(socketPath());
    }
}

SingleInstance &SingleInstance::shared(const QStringList &arguments)
{
    // Never destroyed: the queue may ask while the process ends.
    static SingleInstance *const instance = new SingleInstance(defaultFolder(), isNormalLaunch(arguments));
    return *instance;
}

SingleInstance &SingleInstance::shared()
{
    return shared(QCoreApplication::arguments());
}

QString SingleInstance::defaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    return QDir(QDir::tempPath()).filePath(u"tuvo-cortivane-"_s + QString::number(::getuid()));
}

bool SingleInstance::preparePrivateFolder(const QString &path, QString *problem)
{
    const auto refuse = [&](const QString &why) {
        if (problem)
            *problem = path + u": "_s + why;
        return false;
    };
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(u"cannot be made"_s);
    struct stat status{};
    if (::lstat(encoded.constData(), &status) != 0)
        return refuse(u"cannot be read"_s);
    if (!S_ISDIR(status.st_mode))
        return refuse(u"is not a folder (a link or a file)"_s);
    if (status.st_uid != ::getuid())
        return refuse(u"belongs to another user"_s);
    if ((status.st_mode & 077) != 0 && ::chmod(encoded.constData(), 0700) != 0)
        return refuse(u"others may enter it and it cannot be closed to them"_s);
    return true;
}

int SingleInstance::handOverTimeout(std::optional<qint64> lockAgeMs)
{
    if (!lockAgeMs || *lockAgeMs < 0 || *lockAgeMs >= youngLockMs)
        return handOverTimeoutMs;
    return int(std::max<qint64>(handOverTimeoutMs, youngLockMs - *lockAgeMs));
}

std::optional<qint64> SingleInstance::lockAgeMs() const
{
    const QFileInfo lock(lockPath());
    if (!lock.exists())
        return std::nullopt;
    return lock.lastModified().msecsTo(QDateTime::currentDateTime());
}

QString SingleInstance::lockPath() const
{
    return m_lock.fileName();
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(u"tuvo-cortivane.socket"_s);
}

bool SingleInstance::anotherCopyRunning()
{
    if (!m_usable)
        return false;
    if (m_held)
        return false;
    if (!m_mayHold) {
        // Ask without keeping it, so a later normal launch is not turned away.
        if (!m_lock.tryLock(0))
            return m_lock.error() != QLockFile::LockFailedError || !isUnreadableAndStale();
        m_lock.unlock();
        return false;
    }
    m_held = m_lock.tryLock(0) || (m_lock.error() == QLockFile::LockFailedError && takeOverUnreadableLock());
    return !m_held;
}

bool SingleInstance::isUnreadableAndStale() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // A readable owner is judged by the lock itself: a live copy of ours is respected, a dead one's lock
    // was already taken over.
    if (m_lock.getLockInfo(&pid, &host, &application))
        return false;
    const std::optional<qint64> age = lockAgeMs();
    if (!age || std::abs(*age) < unreadableLockGraceMs)
        return false;
    const int fd = lockUnheldFile(lockPath());
    if (fd < 0)
        return false;
    ::close(fd);
    return !socketAnswers(socketPath());
}

bool SingleInstance::takeOverUnreadableLock()
{
    // The same guard the lock itself takes while it removes a stale file: two launches never both remove.
    QLockFile deciding(lockPath() + u".rmlock"_s);
    if (!deciding.tryLock(0) || !isUnreadableAndStale())
        return false;
    const int fd = lockUnheldFile(lockPath());
    if (fd < 0)
        return false;
    const bool removed = ::unlink(QFile::encodeName(lockPath()).constData()) == 0;
    ::close(fd);
    if (!removed)
        return false;
    instanceLog().warning(u"⚠️", u"Took over a damaged launch lock that no running copy held: "_s + lockPath());
    return m_lock.tryLock(0);
}

bool SingleInstance::listen()
{
    if (!m_usable || !m_mayHold || anotherCopyRunning())
        return false;
    if (m_server)
        return m_server->isListening();
    // Holding the lock means no live copy listens: a socket file left here belongs to a copy that died.
    QLocalServer::removeServer(socketPath());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        instanceLog().error(u"⚠️", u"Could not listen for links from other launches: "_s + m_server->errorString());
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const PeerCredentials peer = peerCredentials(socket->socketDescriptor());
        if (peer.uid != qint64(::getuid())) {
            instanceLog().warning(u"⚠️", u"Refused a connection from another user (pid "_s + QString::number(peer.pid) + u")"_s);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A sender that never finishes its line does not keep the connection.
        QTimer::singleShot(connectionTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

SingleInstance::ReceivedLine SingleInstance::readLine(QIODevice &device)
{
    // One line per connection; the device's own buffer holds what has arrived so far.
    if (!device.canReadLine())
        return {device.bytesAvailable() > maxMessageBytes ? ReceivedLine::State::tooLong : ReceivedLine::State::incomplete, {}};
    QByteArray line = device.readLine(maxMessageBytes + 2);
    if (!line.endsWith('\n') || line.size() > maxMessageBytes + 1)
        return {ReceivedLine::State::tooLong, {}};
    line.chop(1);
    // Stateless: a sequence cut off at the end is an error too, not a character left for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString message = decoder.decode(line);
    if (decoder.hasError() || message.isEmpty())
        return {ReceivedLine::State::ignored, {}};
    return {ReceivedLine::State::message, std::move(message)};
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    const ReceivedLine line = readLine(*socket);
    switch (line.state) {
    case ReceivedLine::State::incomplete:
        return;
    case ReceivedLine::State::tooLong:
        instanceLog().warning(u"⚠️", u"Refused a link longer than 8 KiB from another launch"_s);
        socket->abort();
        return;
    case ReceivedLine::State::ignored:
    case ReceivedLine::State::message:
        break;
    }
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    if (line.state == ReceivedLine::State::message)
        Q_EMIT messageReceived(line.message);
}

bool SingleInstance::forward(const QString &socketPath, const QByteArray &message, int timeoutMs)
{
    if (message.size() > maxMessageBytes || message.contains('\n'))
        return false;
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const QDeadlineTimer deadline(timeoutMs);
    // The running copy may have taken the lock a moment before it listens.
    while (!deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // A copy that has stopped accepting fills its queue, and a plain connect would then wait for ever.
        const qint64 remainingMs = std::max<qint64>(1, deadline.remainingTime());
        const timeval limit{time_t(remainingMs / 1000), suseconds_t((remainingMs % 1000) * 1000)};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
            ::close(fd);
            QThread::msleep(50);
            continue;
        }
        // Only a copy of this user may take the link: a socket another user put there gets nothing.
        if (peerCredentials(fd).uid != qint64(::getuid())) {
            ::close(fd);
            return false;
        }
        const QByteArray line = message + '\n';
        qsizetype written = 0;
        while (written < line.size()) {
            const ssize_t sent = ::send(fd, line.constData() + written, size_t(line.size() - written), MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            written += sent;
        }
        QByteArray answer;
        while (written == line.size() && !answer.contains('\n') && !deadline.hasExpired()) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
                break;
            char buffer[16];
            const ssize_t received = ::recv(fd, buffer, sizeof(buffer), 0);
            if (received <= 0)
                break;
            answer.append(buffer, received);
        }
        ::close(fd);
        return answer.startsWith("ok\n");
    }
    return false;
}

} // namespace quorvel
