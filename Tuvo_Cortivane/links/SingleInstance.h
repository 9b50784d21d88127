#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QLockFile>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class QIODevice;
class QLocalServer;
class QLocalSocket;

namespace quorvel {

class Clock;

// One copy of the app per user. A normal launch takes the lock file in the user's runtime folder and
// listens on a socket beside it that only this user can open; a later launch hands the running copy its
// link (or "activate") over that socket and ends. The lock is taken over when the copy that held it has
// ended, also when it was killed, and so is the socket it left. A lock file whose owner cannot be read
// (empty or junk: a crash or a full disk between its creation and its write) is taken over once no process
// holds it, nothing answers on the socket and it is not being written this moment. Demonstration and probe
// launches never hold the lock: they only ask whether a copy runs. The lock is a QLockFile and the socket a
// user-only QLocalServer ("tuvo-cortivane.lock" and ".socket"); a connection carries one line of at most 8 KiB
// of UTF-8 (`readLine`, over any QIODevice: a line that is not whole UTF-8 is answered and dropped), and the
// peer's uid is checked (SO_PEERCRED). An unreadable lock is taken over, under Qt's ".rmlock" guard, once
// it is 5 s old. A folder that is not this user's 0700 folder, or a link, makes the copy neither hold nor
// hand over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype maxMessageBytes = 8192;
    static constexpr auto activateMessage = "activate";
    static constexpr int connectionTimeoutMs = 5000;
    // A later launch waits this long for an answer, longer while the running copy took its lock less than
    // youngLockMs ago (it may still be starting on a loaded machine and answers once its event loop runs).
    static constexpr int handOverTimeoutMs = 2000;
    static constexpr qint64 youngLockMs = 30000;
    // An unreadable lock file younger than this may be one a starting copy is still writing.
    static constexpr qint64 unreadableLockGraceMs = 5000;

    explicit SingleInstance(QString folder = defaultFolder(), bool mayHold = true, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The process's one owner, holding only in a normal launch. The first call decides from `arguments`
    // (main asks before the application object exists); later calls may omit them.
    static SingleInstance &shared(const QStringList &arguments);
    static SingleInstance &shared();
    // $XDG_RUNTIME_DIR; without a usable one a folder of this user's own in the temporary folder
    // ("tuvo-cortivane-<uid>", 0700), never the shared temporary folder itself.
    static QString defaultFolder();
    // Creates `path` as a folder only this user may enter, or checks the one there: not a link, owned by
    // this user, no access for group or others (taken away when it is ours). False with a reason otherwise.
    static bool preparePrivateFolder(const QString &path, QString *problem = nullptr);
    // False when the folder could not be made private: the copy then neither holds nor hands over.
    bool isUsable() const { return m_usable; }
    // How long a later launch waits for the running copy's answer, from the age of its lock.
    static int handOverTimeout(std::optional<qint64> lockAgeMs);
    std::optional<qint64> lockAgeMs() const;
    QString lockPath() const;
    QString socketPath() const;

    // True while another copy holds the lock. A copy that may hold takes it on the first ask it can.
    bool anotherCopyRunning();
    // Takes the lock and listens; false when another copy holds the lock or the socket cannot be made.
    bool listen();
    bool isListening() const;

    // Hands `message` to the copy listening at `socketPath` and waits for its answer (blocking, plain
    // sockets, so it runs before the application object exists; only for a launch that is about to end).
    // False when nobody answered in time, or the listener is another user's.
    static bool forward(const QString &socketPath, const QByteArray &message, int timeoutMs = 2000);

    // What a connection has sent so far: one line of at most maxMessageBytes, UTF-8, then a line feed.
    struct ReceivedLine
    {
        enum class State { incomplete, tooLong, ignored, message };
        State state = State::incomplete;
        QString message;
    };
    // Takes the line out of `device` once it is complete; leaves an incomplete one where it is.
    static ReceivedLine readLine(QIODevice &device);

Q_SIGNALS:
    // A link, or activateMessage, from another launch of this user.
    void messageReceived(const QString &message);

private:
    // The lock file exists, its owner cannot be read, and it is stale by the rule above.
    bool isUnreadableAndStale() const;
    // Removes a stale unreadable lock and takes the lock in its place, one launch at a time.
    bool takeOverUnreadableLock();
    void acceptConnection();
    void readFrom(QLocalSocket *socket);

    QString m_folder;
    bool m_usable = false;
    bool m_mayHold;
    QLockFile m_lock;
    bool m_held = false;
    std::unique_ptr<QLocalServer> m_server;
};

// The process id and user id of the other end of a local socket; uid -1 when unknown.
struct PeerCredentials
{
    qint64 pid = -1;
    qint64 uid = -1;
};
PeerCredentials peerCredentials(qintptr socketDescriptor);

} // namespace quorvel
