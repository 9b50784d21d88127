// The capture island's window on a private Xvfb with openbox managing it (a child process, since the
// tests' own application is offscreen): frameless, above a normal window, on every desktop, focused only
// when asked, dragged with the server's own pointer, clamped at the edge and docked again near the top, a
// card hanging under it following (and never taken for a window covering it); the quick note typed into it
// with the server's own keys.
#include "EventWait.h"
#include "PrivateXServer.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(IslandPanelUnderXvfbTest, FloatsAboveEverythingTakesKeysOnlyWhenAskedAndDocksAfterADrag)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    quorvel::test::PrivateXServer server({}, QStringLiteral("1024x768x24"));
    if (server.display().isEmpty())
        GTEST_SKIP() << server.problem().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess manager;
    manager.setProcessEnvironment(environment);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    // openbox runs its start-up command once it manages the screen; windows made before that go unmanaged.
    QTemporaryDir marks;
    const QString ready = marks.filePath(QStringLiteral("openbox-ready"));
    manager.start(openbox, {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    ASSERT_TRUE(manager.waitForStarted(10000));
    ASSERT_TRUE(quorvel::test::waitUntil([&] { return QFile::exists(ready) || manager.state() == QProcess::NotRunning; }, 30000)
                && QFile::exists(ready))
        << "openbox did not start: " << manager.readAll().toStdString();

    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(TUVO_ISLAND_PANEL_CHILD), {});
    // Each of the child's steps waits for its condition with its own ceiling; a busy machine may need several.
    const bool finished = child.waitForFinished(280000);
    if (!finished)
        child.kill();
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    manager.terminate();
    if (!manager.waitForFinished(5000)) {
        manager.kill();
        manager.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the child did not finish; it had said:\n" << output.toStdString() << errors.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << errors.toStdString();
    EXPECT_EQ(output.trimmed().split(u'\n'), (QStringList{
                                                 QStringLiteral("frame none"),
                                                 QStringLiteral("above yes"),
                                                 QStringLiteral("type dock"),
                                                 QStringLiteral("desktop ffffffff"),
                                                 QStringLiteral("stacked above"),
                                                 QStringLiteral("placement shelf"),
                                                 QStringLiteral("focus.before other"),
                                                 QStringLiteral("focus.asked island"),
                                                 QStringLiteral("focus.flag refuses"),
                                                 QStringLiteral("under.card displayed"),
                                                 QStringLiteral("grip ready"),
                                                 QStringLiteral("dragged -200,300"),
                                                 QStringLiteral("dragging.placement floating"),
                                                 QStringLiteral("dropped 152,0"),
                                                 QStringLiteral("dropped.placement shelf"),
                                                 QStringLiteral("hanging 222,22"),
                                                 QStringLiteral("saved 412,0"),
                                                 QStringLiteral("pointer free"),
                                                 QStringLiteral("composer.before empty"),
                                                 QStringLiteral("composer.focus field"),
                                                 QStringLiteral("composer.typed hi"),
                                                 QStringLiteral("composer.open no"),
                                                 QStringLiteral("composer.after other"),
                                                 QStringLiteral("composer.flag refuses"),
                                             }))
        << output.toStdString() << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("level → floating"))) << errors.toStdString();
}

} // namespace
