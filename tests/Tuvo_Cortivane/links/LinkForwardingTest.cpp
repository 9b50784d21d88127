// Two real launches of the app, as the desktop starts them for a link.
#include "TestEnvironment.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The id is in lower case here and in upper case in the line the app prints, so the two strings
// cannot be built from one another by plain insertion.
const QString linkedNote = u"quorvel://open/note/6f9619ff-8b86-d011-b42d-00c04fc964ff"_s;
// Without a backend the running copy cannot check the note; this line shows it received the link.
const QString handledLine = u"note link 6F9619FF-8B86-D011-B42D-00C04FC964FF: couldn't check the note, not opened"_s;

// Gives the launched apps a home, runtime folder and XDG folders of their own inside one temporary
// folder, so copies started by one test meet each other but not the user's running app or
// settings.
class LinkForwardingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_runtime = m_home.filePath(u"run"_s);
        QDir().mkpath(m_runtime);
        // The XDG rules want the runtime folder to be accessible to its owner alone.
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        // Comes before the inserts below, so that their values stand whatever this call sets.
        quorvel::test::detachFromTheDesktop(m_environment, m_runtime);
        m_environment.insert(u"HOME"_s, m_home.path());
        m_environment.insert(u"XDG_DATA_HOME"_s, dataHome());
        m_environment.insert(u"XDG_CONFIG_HOME"_s, configHome());
        m_environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
        m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime);
        m_environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    }

    void TearDown() override
    {
        // Covers the two member processes, also after a failed assertion. Each gets ten seconds to
        // end by itself before it is killed. A process local to a test is ended by that test.
        for (QProcess *app : {&m_first, &m_second}) {
            if (app->state() == QProcess::NotRunning)
                continue;
            app->terminate();
            if (!app->waitForFinished(10000)) {
                app->kill();
                app->waitForFinished(10000);
            }
        }
    }

    QString dataHome() const { return m_home.filePath(u"data"_s); }
    QString configHome() const { return m_home.filePath(u"config"_s); }
    QString socketPath() const { return m_runtime + u"/tuvo-cortivane.socket"_s; }

    // The environment is read at each start, so a variable a test inserts beforehand reaches the
    // copies started after it. Merged channels let readAll return the error output along with the
    // standard one.
    void start(QProcess &app, const QStringList &arguments)
    {
        app.setProcessEnvironment(m_environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(TUVO_APP_EXECUTABLE), arguments);
        ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();
    }

    // The socket file's identity: its inode and change time (an inode number can be reused at once).
    std::optional<std::tuple<ino_t, time_t, long>> socketIdentity() const
    {
        struct stat status{};
        // No socket file gives an empty value, which differs from every real identity.
        if (::stat(QFile::encodeName(socketPath()).constData(), &status) != 0)
            return std::nullopt;
        return std::tuple{status.st_ino, status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
    }

    // Waits on the first copy, not on a timer: it listens once its own socket exists (not one left behind).
    void startListening(QProcess &app)
    {
        // Must be taken before the start: read afterwards, it could already be the new socket's
        // identity, and the wait would then run to its limit. With no earlier socket it is empty,
        // and the first socket to appear ends the wait.
        const auto leftBehind = socketIdentity();
        start(app, {});
        ASSERT_TRUE(test::waitUntil([&] {
            const auto current = socketIdentity();
            // An app that ends early also stops the wait, and the check below then reports its
            // output instead of a long timeout.
            return (current && current != leftBehind) || app.state() == QProcess::NotRunning;
        }, 60000));
        ASSERT_EQ(app.state(), QProcess::Running) << app.readAll().toStdString();
    }

    // Needs a first copy that already listens, so call startListening before it. The second
    // process must end with code 0, and the link must then show up in the first one's output.
    void expectLinkReachesFirstCopy()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        start(m_second, {linkedNote});
        // A loaded machine can take far longer than a desktop to start a process: wait generously, and
        // report how long the hand-over took.
        ASSERT_TRUE(m_second.waitForFinished(60000)) << "the second launch hands over and ends:\n"
                                                      << m_second.readAll().toStdString();
        RecordProperty("handOverMs", std::to_string(elapsed.elapsed()));
        EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_second.exitCode(), 0) << m_second.readAll().toStdString();

        QString output;
        EXPECT_TRUE(test::waitUntil([&] {
            // readAll empties the buffer, so the pieces are gathered across polls; the awaited
            // line may arrive split between two reads.
            output += QString::fromUtf8(m_first.readAll());
            return output.contains(handledLine);
        }, 60000)) << output.toStdString();
    }

    // Declared first, so it is destroyed last, after the processes that work inside it.
    QTemporaryDir m_home;
    QString m_runtime;
    QProcessEnvironment m_environment;
    QProcess m_first;
    QProcess m_second;
};

TEST_F(LinkForwardingTest, ALaterLaunchHandsItsLinkToTheRunningCopy)
{
    startListening(m_first);
    expectLinkReachesFirstCopy();
    EXPECT_EQ(m_first.state(), QProcess::Running);

    // The running copy writes its scheme handler on the thread pool.
    QFile desktop(dataHome() + u"/applications/tuvo-cortivane-links.desktop"_s);
    // Waiting for this file alone is enough only if the desktop entry is written before it, since
    // the entry is opened next without a wait of its own.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(configHome() + u"/mimeapps.list"_s); }, 60000));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // The line breaks on both sides make this a match of the whole line. %u is the desktop entry
    // code for a single link.
    EXPECT_TRUE(entry.contains(u"\nExec="_s + QStringLiteral(TUVO_APP_EXECUTABLE) + u" %u\n"_s)) << entry.toStdString();
    EXPECT_TRUE(entry.contains(u"\nMimeType=x-scheme-handler/quorvel;\n"_s));
    QFile mimeapps(configHome() + u"/mimeapps.list"_s);
    ASSERT_TRUE(mimeapps.open(QIODevice::ReadOnly));
    EXPECT_EQ(mimeapps.readAll(), "[Default Applications]\nx-scheme-handler/quorvel=tuvo-cortivane-links.desktop\n");
}

TEST_F(LinkForwardingTest, ABoundCommandHandsItsActionToTheRunningCopyAndAnUnknownOneListsTheActions)
{
    // Nothing runs yet: the command says so and fails, and takes no lock a later launch would meet.
    start(m_second, {u"--action"_s, u"focus"_s});
    ASSERT_TRUE(m_second.waitForFinished(60000));
    // The exit codes tell the cases apart: 1 when no copy runs, 0 when the action was handed over,
    // and 2 for an unknown action.
    EXPECT_EQ(m_second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(m_second.readAll()).contains(u"not running"_s));

    startListening(m_first);
    // m_second is used again for each command, which works because every pass waits for it to
    // finish first. The awaited line contains the action's name, so the line for "focus" cannot
    // satisfy the pass for "read-aloud".
    for (const QString &name : {u"focus"_s, u"read-aloud"_s}) {
        start(m_second, {u"--action"_s, name});
        ASSERT_TRUE(m_second.waitForFinished(60000)) << m_second.readAll().toStdString();
        EXPECT_EQ(m_second.exitCode(), 0) << m_second.readAll().toStdString();
        QString output;
        EXPECT_TRUE(test::waitUntil([&] {
            output += QString::fromUtf8(m_first.readAll());
            return output.contains(name + u" from a bound command"_s);
        }, 60000)) << output.toStdString();
    }

    // A copy is running at this point, so the failure comes from the name itself and not from a
    // missing copy. That copy must survive it.
    start(m_second, {u"--action"_s, u"explode"_s});
    ASSERT_TRUE(m_second.waitForFinished(60000));
    EXPECT_EQ(m_second.exitCode(), 2);
    const QString listed = QString::fromUtf8(m_second.readAll());
    for (const QString &name : {u"dictate"_s, u"polish"_s, u"quick-note"_s, u"meeting"_s, u"call"_s, u"read-aloud"_s,
                                u"focus"_s, u"save-link"_s})
        EXPECT_TRUE(listed.contains(name)) << listed.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(LinkForwardingTest, TheSocketOfAKilledCopyIsTakenOverAndAForeignDefaultStays)
{
    QDir().mkpath(configHome());
    QFile mimeapps(configHome() + u"/mimeapps.list"_s);
    ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
    // Another program already holds the quorvel scheme here. The whole file is compared later, so
    // the unrelated text/html line must survive as well.
    const QByteArray foreign = "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/quorvel=other-notes.desktop\n";
    mimeapps.write(foreign);
    mimeapps.close();
    // Run as an AppImage: the desktop must start the image, not its temporary mount.
    const QString appImage = m_home.filePath(u"Tuvo_Cortivane-x86_64.AppImage"_s);
    // Inserted before any start, so both the killed copy and the one that takes over run with it.
    m_environment.insert(u"APPIMAGE"_s, appImage);

    QProcess killed;
    startListening(killed);
    // A kill cannot be caught, so the app gets no chance to remove its socket; the check below
    // confirms that the leftover this test needs is really there.
    killed.kill();
    killed.waitForFinished(10000);
    ASSERT_TRUE(QFile::exists(socketPath())) << "a killed copy leaves its socket";

    // The leftover file already exists, so this wait ends only when a socket with another inode or
    // change time has replaced it.
    startListening(m_first);
    expectLinkReachesFirstCopy();

    // The running copy writes its scheme handler on the thread pool; the user's default stays.
    QFile desktop(dataHome() + u"/applications/tuvo-cortivane-links.desktop"_s);
    ASSERT_TRUE(test::waitUntil([&] { return desktop.exists(); }, 60000));
    ASSERT_TRUE(mimeapps.open(QIODevice::ReadOnly));
    EXPECT_EQ(mimeapps.readAll(), foreign);
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // The entry must name the path from APPIMAGE, although the process was started from the test's
    // own executable path.
    EXPECT_TRUE(entry.contains(u"\nExec="_s + appImage + u" %u\n"_s)) << entry.toStdString();
}

TEST_F(LinkForwardingTest, DemonstrationLaunchesNeitherListenNorHandOver)
{
    QProcess demo;
    start(demo, {u"--demo-meeting-alert"_s});
    // Past the hand-over once it says what the backend lacks.
    QString output;
    // The absence of a socket means something only once the demonstration has passed the point
    // where it could have listened, hence the wait for this line first.
    ASSERT_TRUE(test::waitUntil([&] {
        output += QString::fromUtf8(demo.readAll());
        return output.contains(u"No backend is configured"_s) || demo.state() == QProcess::NotRunning;
    }, 30000));
    EXPECT_FALSE(QFile::exists(socketPath()));
    EXPECT_EQ(demo.state(), QProcess::Running) << output.toStdString();

    // Run while the demonstration is still alive: the normal copy must create its own socket and
    // keep running instead of handing over and ending.
    startListening(m_first);
    EXPECT_EQ(demo.state(), QProcess::Running) << "a normal copy starts beside a demonstration";
    // TearDown does not know this local process, so it is ended here.
    demo.kill();
    demo.waitForFinished(10000);
}

} // namespace
} // namespace quorvel::test
