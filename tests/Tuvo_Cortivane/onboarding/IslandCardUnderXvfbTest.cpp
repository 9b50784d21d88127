// The first-run coach card under the capture island on a private Xvfb with openbox managing it (a child
// process, since the tests' own application is offscreen): it hangs under the island, follows an XTEST
// drag of it, never takes the keyboard until its key field is clicked, and stays below the dialogs that ask
// the user something.
#include "EventWait.h"
#include "PrivateXServer.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts a private X server and openbox, then runs the child program against that display and
// compares its standard output with a fixed transcript. The checks on the card are made inside the
// child; this process only supplies the desktop and judges the exit code and the lines. Server,
// manager and child are locals declared in that order, so on an early return they are destroyed in
// reverse and the display outlives its clients.
TEST(IslandCardUnderXvfbTest, HangsUnderTheIslandFollowsItsDragAndTakesKeysOnlyWhenItsFieldIsClicked)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    // A missing tool skips the test rather than failing it, and so does a server that gives no
    // display name.
    if (openbox.isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    quorvel::test::PrivateXServer server({}, QStringLiteral("1024x768x24"));
    if (server.display().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    // A copy of the caller's environment may name a running Wayland session; without this entry
    // the processes started here have only the private display to find.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess manager;
    manager.setProcessEnvironment(environment);
    // Openbox's error text has to be in what readAll() returns for the failure message below.
    manager.setProcessChannelMode(QProcess::MergedChannels);
    QTemporaryDir marks;
    const QString ready = marks.filePath(QStringLiteral("openbox-ready"));
    // Openbox runs the startup command once it is up, so the marker file tells when windows will
    // be managed; a started process alone doesn't.
    manager.start(openbox, {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    ASSERT_TRUE(manager.waitForStarted(10000));
    // The wait also ends when openbox exits, which saves the full 30 seconds; the second look at
    // the file then tells readiness from an early death.
    ASSERT_TRUE(quorvel::test::waitUntil([&] { return QFile::exists(ready) || manager.state() == QProcess::NotRunning; }, 30000)
                && QFile::exists(ready))
        << "openbox did not start: " << manager.readAll().toStdString();

    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(TUVO_ISLAND_CARD_CHILD), {});
    // The result is kept and asserted only after openbox has been stopped, so a child that hangs
    // still gets the manager shut down in order.
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    manager.terminate();
    if (!manager.waitForFinished(5000)) {
        manager.kill();
        manager.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the child did not finish";
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << errors.toStdString();
    // The whole list must match in order, so one extra line on standard output fails the test.
    // Trimming drops the final newline: "a\nb\n" splits into two entries, not three with an empty
    // last one.
    EXPECT_EQ(output.trimmed().split(u'\n'), (QStringList{
                                                 QStringLiteral("card under-island"),
                                                 QStringLiteral("card.width 392"),
                                                 QStringLiteral("focus.shown other"),
                                                 QStringLiteral("island dragged"),
                                                 QStringLiteral("card.after-drag under-island"),
                                                 QStringLiteral("focus.dragged other"),
                                                 QStringLiteral("focus.clicked card"),
                                                 QStringLiteral("focus.escaped other"),
                                                 QStringLiteral("card.flag refuses"),
                                                 QStringLiteral("step.island cut-to-card"),
                                                 QStringLiteral("step.meeting cut-to-card"),
                                                 QStringLiteral("step.dictate cut-to-card"),
                                                 QStringLiteral("card.rehung above-island"),
                                                 QStringLiteral("consent.shown above-card"),
                                                 QStringLiteral("consent.rehung above-card"),
                                                 QStringLiteral("primer.shown above-card"),
                                                 QStringLiteral("primer.rehung above-card"),
                                                 QStringLiteral("card.ended hidden"),
                                             }))
        << output.toStdString() << errors.toStdString();
}

} // namespace
