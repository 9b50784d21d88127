/*
 * Tests that one copy of the app runs per folder and that a later launch hands its link to that
 * copy. A lock file settles who runs, and a local socket beside it takes one line per connection
 * and answers "ok". The tests play the other side themselves with raw sockets, threads and forked
 * children, among them a copy that hangs, a listener of another user and a lock file left damaged.
 * Where a server lives on the test's own thread, that thread has to keep handling events while a
 * launch waits for it. Steps that need a second user run as root alone.
 */
#include "links/LinkHandover.h"
#include "links/SingleInstance.h"
#include "EventWait.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QDateTime>
#include <QtCore/QLockFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Sends raw bytes the way another launch would, and returns what the running copy answered.
QByteArray sendRaw(const QString &socketPath, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // The server is on this same thread, so a blocking wait would keep it from accepting. This
    // asks without waiting and leaves the rest to waitUntil.
    if (!socket.waitForConnected(0) && socket.state() != QLocalSocket::ConnectedState) {
        if (!test::waitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }, 2000))
            return "no connection";
    }
    socket.write(bytes);
    QByteArray answer;
    [[maybe_unused]] const bool answered = test::waitUntil([&] {
        answer += socket.readAll();
        // A refused line brings a closed connection and no answer, so the loop ends on that as
        // well as on a line feed. The caller then gets an empty text.
        return answer.endsWith('\n') || socket.state() == QLocalSocket::UnconnectedState;
    }, 2000);
    return answer;
}

TEST(SingleInstanceTest, TheFirstCopyHoldsUntilItEnds)
{
    QTemporaryDir folder;
    // Held by pointer so that the test can end this copy halfway through and free its lock.
    auto first = std::make_unique<SingleInstance>(folder.filePath(u"run"_s));
    SingleInstance second(folder.filePath(u"run"_s));
    SingleInstance probe(folder.filePath(u"run"_s), false);
    // Asking is what takes the lock, so the first copy has to ask before the second one does.
    EXPECT_FALSE(first->anotherCopyRunning());
    EXPECT_TRUE(second.anotherCopyRunning());
    EXPECT_TRUE(probe.anotherCopyRunning());
    EXPECT_FALSE(first->anotherCopyRunning()) << "held for the process lifetime";
    first.reset();
    EXPECT_FALSE(probe.anotherCopyRunning()) << "a probe asks without taking the lock";
    // Comes after the probe's question on purpose: had the probe taken the lock, this would still
    // find another copy.
    EXPECT_FALSE(second.anotherCopyRunning()) << "alone again, the second copy takes over";
    EXPECT_FALSE(probe.listen()) << "a probe never listens";
}

TEST(SingleInstanceTest, LivesInTheRuntimeFolderAndOnlyThisUserMayConnect)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        EXPECT_EQ(SingleInstance::defaultFolder(), QString::fromLocal8Bit(runtime));
    }

    QTemporaryDir folder;
    SingleInstance instance(folder.path());
    ASSERT_TRUE(instance.listen());
    EXPECT_EQ(instance.socketPath(), folder.filePath(u"tuvo-cortivane.socket"_s));
    // Masks out the owner's bits and expects none of the group's and others' read and write bits
    // to be left.
    EXPECT_EQ(QFileInfo(instance.socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());

    int pair[2];
    // Both ends belong to this process, so the peer's user and process ids are known without a
    // second program.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const PeerCredentials peer = peerCredentials(pair[0]);
    EXPECT_EQ(peer.uid, qint64(getuid()));
    EXPECT_EQ(peer.pid, qint64(getpid()));
    close(pair[0]);
    close(pair[1]);

    if (getuid() == 0) {
        // Another user cannot even reach the socket.
        const pid_t child = fork();
        // The child gives up root for user 65534 and tries to connect: 0 means it was kept out, 1
        // that it got in, 3 that it could not change user. _exit skips the exit handlers inherited
        // from the test process.
        if (child == 0) {
            if (setuid(65534) != 0)
                _exit(3);
            QLocalSocket socket;
            socket.connectToServer(instance.socketPath());
            _exit(socket.waitForConnected(1000) ? 1 : 0);
        }
        int status = 0;
        // Collects the child, and makes sure it is done before the instance and its folder go
        // away.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

TEST(SingleInstanceTest, TakesOneLineOfAtMost8KiBPerConnection)
{
    QTemporaryDir folder;
    SingleInstance instance(folder.path());
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);

    const QByteArray link = "quorvel://open/note/6F9619FF-8B86-D011-B42D-00C04FC964FF";
    // Two lines go out in one write; the second must be dropped, not taken as another message.
    EXPECT_EQ(sendRaw(instance.socketPath(), link + "\nquorvel://auth/second\n"), "ok\n");
    // The text before the filler is 23 bytes long, so the line is exactly as long as allowed, and
    // the line feed does not count towards the limit.
    const QByteArray longest = "https://example.com/?q=" + QByteArray(SingleInstance::maxMessageBytes - 23, 'a');
    ASSERT_EQ(longest.size(), SingleInstance::maxMessageBytes);
    EXPECT_EQ(sendRaw(instance.socketPath(), longest + "\n"), "ok\n");
    EXPECT_EQ(sendRaw(instance.socketPath(), longest + "b\n"), "") << "one byte more is refused";
    // No line feed is sent at all: the reader has to give up once the limit is passed instead of
    // waiting for the end of the line.
    EXPECT_EQ(sendRaw(instance.socketPath(), QByteArray(20000, 'x')), "");
    // Answered like a good line though it is not valid UTF-8; the difference shows in the signals
    // counted below.
    EXPECT_EQ(sendRaw(instance.socketPath(), "\xff\xfe\n"), "ok\n");
    QCoreApplication::processEvents();

    // Five connections but two messages: the link and the longest line. The indexes below rely on
    // that count.
    ASSERT_EQ(received.size(), 2) << "one line per connection; invalid text is dropped";
    EXPECT_EQ(received[0][0].toString(), QString::fromUtf8(link));
    EXPECT_EQ(received[1][0].toString().size(), SingleInstance::maxMessageBytes);
}

// The line reader on what a connection has buffered so far, from complete links to bytes that are not text.
TEST(SingleInstanceTest, ReadsOneLineOfUtf8AndNothingElse)
{
    using State = SingleInstance::ReceivedLine::State;
    // Found by the fuzzer (its first byte is its read size): a sequence cut off before the line feed
    // used to be dropped silently and the rest handed on as the link.
    QFile found(QStringLiteral(TUVO_TEST_DATA_DIR "/fuzz/handover-cut-utf8.bin"));
    ASSERT_TRUE(found.open(QIODevice::ReadOnly));
    const QByteArray cutOff = found.readAll().mid(1);
    const QByteArray tooLong(SingleInstance::maxMessageBytes + 1, 'a');
    const struct
    {
        QByteArray buffered;
        // A short text without a line feed is incomplete, since the rest may still come. One past
        // the limit is tooLong with or without a line feed. An empty line and broken UTF-8, such
        // as a three-byte character cut after two bytes, are ignored.
        State state;
        QString message;
    } cases[] = {
        {"quorvel://open/note/1\nmore", State::message, u"quorvel://open/note/1"_s},
        {"caf\xc3\xa9\n", State::message, u"café"_s},
        {cutOff, State::ignored, {}},
        {"quorvel://x\xe2\x82\n", State::ignored, {}},
        {"\xff\xfe\n", State::ignored, {}},
        {"\n", State::ignored, {}},
        {"quorvel://not-yet", State::incomplete, {}},
        {tooLong, State::tooLong, {}},
        {tooLong + "\n", State::tooLong, {}},
    };
    for (const auto &c : cases) {
        // QBuffer works on a byte array it can modify and does not own, so it gets a copy that
        // lives as long as the device.
        QByteArray bytes = c.buffered;
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const SingleInstance::ReceivedLine line = SingleInstance::readLine(device);
        EXPECT_EQ(line.state, c.state) << c.buffered.left(40).toStdString();
        // Empty in the states other than message, so no part of a rejected line can be taken for a
        // link.
        EXPECT_EQ(line.message, c.message);
    }
}

// The running copy hangs and its queue of unaccepted connections is full: a new launch gives up at its
// deadline instead of waiting for ever.
TEST(SingleInstanceTest, ALaunchGivesUpOnACopyThatStoppedAccepting)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"stuck.socket"_s);
    const QByteArray encoded = QFile::encodeName(path);
    // Zeroed first because the path is copied without its ending zero byte. It has to be shorter
    // than the address field.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    // One waiting connection fills a queue of length 0; nobody ever accepts.
    const int queued = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(queued, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);

    // Runs on another thread because it may block. The deadline is 200 ms and the test allows 10
    // seconds, so a slow machine does not fail it.
    auto handed = std::async(std::launch::async, [&] { return SingleInstance::forward(path, "activate", 200); });
    const bool ended = handed.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended)
        shutdown(listener, SHUT_RDWR); // wakes the stuck connect so the test can end
    close(listener);
    EXPECT_TRUE(ended) << "the launch waited past its deadline";
    // Taken after the listener is gone: get() waits for the thread, which would hang the test if
    // the connect were still stuck.
    EXPECT_FALSE(handed.get());
    close(queued);
}

// Looks at the entry itself and does not follow a link. Gives 0 when there is nothing there, which
// no expected mode matches.
mode_t folderMode(const QString &path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 0777) : 0;
}

// The lock and socket live only in a folder of this user's that nobody else may enter.
TEST(SingleInstanceTest, TheFolderIsPrivateToThisUserOrNotUsedAtAll)
{
    QTemporaryDir home;
    const QString fresh = home.filePath(u"fresh/run"_s);
    // The parent folder is missing too and has to be created on the way.
    EXPECT_TRUE(SingleInstance::preparePrivateFolder(fresh));
    EXPECT_EQ(folderMode(fresh), mode_t(0700));

    const QString open = home.filePath(u"open"_s);
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_TRUE(SingleInstance::preparePrivateFolder(open)) << "ours: closed to the others";
    EXPECT_EQ(folderMode(open), mode_t(0700));

    const QString link = home.filePath(u"link"_s);
    // The target is the folder that was just accepted, so being a link is the one reason left to
    // refuse it.
    ASSERT_TRUE(QFile::link(fresh, link));
    QString problem;
    EXPECT_FALSE(SingleInstance::preparePrivateFolder(link, &problem));
    EXPECT_TRUE(problem.contains(u"not a folder"_s)) << problem.toStdString();

    if (::getuid() == 0) {
        const QString foreign = home.filePath(u"foreign"_s);
        QDir().mkpath(foreign);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstance::preparePrivateFolder(foreign, &problem));
        EXPECT_TRUE(problem.contains(u"another user"_s)) << problem.toStdString();
        // With a folder it may not use, a copy behaves as if it were alone: it reports no other
        // copy, does not listen and leaves no socket behind.
        SingleInstance instance(foreign);
        EXPECT_FALSE(instance.isUsable());
        EXPECT_FALSE(instance.anotherCopyRunning());
        EXPECT_FALSE(instance.listen());
        EXPECT_FALSE(QFile::exists(foreign + u"/tuvo-cortivane.socket"_s));
    }
}

// A socket at our path that another user listens on never gets the link.
TEST(SingleInstanceTest, ALaunchHandsNothingToAListenerOfAnotherUser)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    QTemporaryDir folder;
    ::chmod(QFile::encodeName(folder.path()).constData(), 0777);
    const QString path = folder.filePath(u"tuvo-cortivane.socket"_s);
    const QByteArray encoded = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user has changed, the process no longer has the right to
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 || listen(listener, 4) != 0)
            _exit(4);
        ::chmod(encoded.constData(), 0777);
        // Says "ok" to whoever connects, so a launch that did not look at the listener's user
        // would count its link as delivered. The loop has no end; the parent kills the child.
        for (;;) {
            const int connection = accept(listener, nullptr, nullptr);
            char buffer[256];
            [[maybe_unused]] const ssize_t got = read(connection, buffer, sizeof(buffer));
            [[maybe_unused]] const ssize_t sent = write(connection, "ok\n", 3);
            close(connection);
        }
    }
    ASSERT_GT(child, 0);
    const bool listening = test::waitUntil([&] { return QFileInfo::exists(path); }, 10000);
    const bool handed = listening && SingleInstance::forward(path, "quorvel://open/note/x", 3000);
    ::kill(child, SIGKILL);
    // The child is collected before the assertions, so a failed one cannot leave it running.
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(listening);
    EXPECT_FALSE(handed);
}

// The wait is 30 seconds less the age of the lock, but at least 2 seconds. An age of 10000 ms
// leaves 20000; 29500 would leave 500 and is raised to 2000. A negative age gives 2000 too, not
// 35000, and so does an unknown one.
TEST(SingleInstanceTest, ALaunchWaitsLongerForACopyThatIsStillStarting)
{
    EXPECT_EQ(SingleInstance::handOverTimeout(std::nullopt), 2000);
    EXPECT_EQ(SingleInstance::handOverTimeout(0), 30000) << "a lock taken just now";
    EXPECT_EQ(SingleInstance::handOverTimeout(10000), 20000);
    EXPECT_EQ(SingleInstance::handOverTimeout(29500), 2000);
    EXPECT_EQ(SingleInstance::handOverTimeout(3600000), 2000) << "a copy that has run for long answers at once";
    EXPECT_EQ(SingleInstance::handOverTimeout(-5000), 2000) << "a clock set back";

    QTemporaryDir folder;
    SingleInstance running(folder.path());
    ASSERT_TRUE(running.listen());
    SingleInstance later(folder.path());
    ASSERT_TRUE(later.lockAgeMs().has_value());
    // The lock was taken a moment ago, so nearly the full 30 seconds remain; the bound leaves room
    // for 10 seconds of delay.
    EXPECT_GT(SingleInstance::handOverTimeout(later.lockAgeMs()), 20000);
}

// What a crash or a full disk between the lock's creation and its write leaves.
void writeDamagedLock(const QString &path, const QByteArray &bytes, qint64 secondsOld = 60)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Has to come before the time is set, because bytes written later would make the file look new
    // again.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsOld), QFileDevice::FileModificationTime));
}

// A launch run the way main runs it, on a thread of its own: its hand-over blocks while this thread answers.
std::optional<int> launchBesides(const QString &folder)
{
    auto launch = std::async(std::launch::async, [folder] {
        // Made inside the thread, as a separate launch would make its own; it shares the folder
        // with the running copy and nothing else.
        SingleInstance instance(folder);
        return handOverToRunningCopy(instance, {u"tuvo-cortivane"_s});
    });
    // Waits in a way that lets this thread's server answer. Going straight to get() would block
    // both sides until the hand-over timed out.
    [[maybe_unused]] const bool ended =
        test::waitUntil([&] { return launch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
    return launch.get();
}

// The hand-over returns nothing when the launch should carry on as the running copy, and an exit
// code when its work is done. Both outcomes are checked for each kind of damage.
TEST(SingleInstanceTest, ADamagedLockThatNothingHoldsDoesNotKeepTheAppFromStarting)
{
    const struct
    {
        const char *name;
        // The junk row gives its length because it begins with a zero byte, which would otherwise
        // end the text at once.
        QByteArray bytes;
    } damages[] = {
        {"empty", {}},
        {"junk bytes", QByteArray("\x00\xff\xfe\x01junk\n\x7f", 11)},
        {"an owner line cut off", "not-a-pid\ntuvo"},
    };
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir folder;
        SingleInstance probe(folder.path(), false);
        SingleInstance first(folder.path());
        // Dated a minute back by default: a fresh file could belong to a copy that is still
        // writing it, which the next test covers.
        writeDamagedLock(first.lockPath(), damage.bytes);
        EXPECT_FALSE(probe.anotherCopyRunning()) << "nothing runs";

        // The first launch takes the lock over and becomes the running copy; the next one hands over to it.
        EXPECT_EQ(handOverToRunningCopy(first, {u"tuvo-cortivane"_s}), std::nullopt);
        ASSERT_TRUE(first.listen());
        qint64 pid = 0;
        QString host, application;
        // Used just to read who owns the lock; it does not try to take it.
        QLockFile written(first.lockPath());
        EXPECT_TRUE(written.getLockInfo(&pid, &host, &application)) << "the lock names its owner again";
        EXPECT_EQ(pid, qint64(::getpid()));
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        EXPECT_EQ(launchBesides(folder.path()), 0);
        // The launch can end before the signal has been delivered here, so the message is waited
        // for.
        ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }, 10000));
        // The launch had no link among its arguments, so it asks the running copy to come forward
        // instead.
        EXPECT_EQ(received.at(0).at(0).toString(), QString::fromLatin1(SingleInstance::activateMessage));
        EXPECT_TRUE(probe.anotherCopyRunning());
    }
}

// A damaged lock that may still belong to a live copy is respected.
TEST(SingleInstanceTest, ADamagedLockThatACopyMayStillOwnIsRespected)
{
    // Three signs of life that each suffice: a system lock on the file, a listener on the socket,
    // or a file so new that its owner may not have finished writing.
    enum class Owner { holdsTheLock, listens, writesItNow };
    for (const Owner owner : {Owner::holdsTheLock, Owner::listens, Owner::writesItNow}) {
        SCOPED_TRACE(int(owner));
        QTemporaryDir folder;
        SingleInstance later(folder.path());
        writeDamagedLock(later.lockPath(), {}, owner == Owner::writesItNow ? 0 : 60);
        int held = -1;
        QLocalServer listener;
        if (owner == Owner::holdsTheLock) {
            held = ::open(QFile::encodeName(later.lockPath()).constData(), O_RDONLY | O_CLOEXEC);
            // This kind of lock belongs to the opened file and not to the process, so it gets in
            // the instance's way although both are in the same program.
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        } else if (owner == Owner::listens) {
            ASSERT_TRUE(listener.listen(later.socketPath()));
        }
        EXPECT_TRUE(later.anotherCopyRunning());
        EXPECT_FALSE(later.listen());
        // The damaged file must still be there: removing it would let a second copy make a new
        // lock beside a live owner.
        EXPECT_TRUE(QFile::exists(later.lockPath()));
        if (held >= 0)
            ::close(held);
    }
}

// The link is found by its form and not by its place: it may follow an option, and a plain file
// name is not taken for one.
TEST(SingleInstanceTest, FindsTheLaunchLink)
{
    const struct
    {
        QStringList arguments;
        std::optional<QString> link;
    } cases[] = {
        {{u"tuvo"_s}, std::nullopt},
        {{u"tuvo"_s, u"quorvel://open/note/x"_s}, u"quorvel://open/note/x"_s},
        {{u"tuvo"_s, u"--appearance"_s, u"quorvel://auth/callback?code=1"_s}, u"quorvel://auth/callback?code=1"_s},
        {{u"tuvo"_s, u"notes.txt"_s}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(launchLink(c.arguments), c.link) << c.arguments.join(u' ').toStdString();
}

} // namespace
} // namespace quorvel::test
