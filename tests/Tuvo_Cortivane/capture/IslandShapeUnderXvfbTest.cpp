// The capture island and the cards hanging under it on a private Xvfb with no compositing manager (a child
// process, since the tests' own application is offscreen), judged by the screen's pixels over a red window
// behind and by the windows' shapes and stacking: under openbox, the island cut to its surface in each
// state, a card hung again with other content, the bubble reopened, a full-screen window over the island;
// with no window manager, a window mapped over the island and its card.
#include "EventWait.h"
#include "PrivateXServer.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ChildRun
{
    QStringList lines;
    QString errors;
};

// Runs the child on a fresh server, under openbox when asked.
ChildRun runChild(bool withOpenbox)
{
    quorvel::test::PrivateXServer server({}, QStringLiteral("1024x768x24"));
    if (server.display().isEmpty())
        return {{}, server.problem()};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess manager;
    QTemporaryDir marks;
    if (withOpenbox) {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return {{}, QStringLiteral("openbox is not installed (scripts/setup installs it)")};
        manager.setProcessEnvironment(environment);
        manager.setProcessChannelMode(QProcess::MergedChannels);
        // openbox runs its start-up command once it manages the screen.
        const QString ready = marks.filePath(QStringLiteral("openbox-ready"));
        manager.start(openbox, {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        if (!manager.waitForStarted(10000)
            || !quorvel::test::waitUntil([&] { return QFile::exists(ready) || manager.state() == QProcess::NotRunning; }, 30000)
            || !QFile::exists(ready))
            return {{}, QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(manager.readAll())};
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(TUVO_ISLAND_SHAPE_CHILD),
                withOpenbox ? QStringList{} : QStringList{QStringLiteral("--no-window-manager")});
    const bool finished = child.waitForFinished(180000);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    ChildRun run{QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(u'\n'),
                 QString::fromLocal8Bit(child.readAllStandardError())};
    if (!finished)
        run.errors.prepend(QStringLiteral("the child did not finish\n"));
    else if (child.exitCode() != 0)
        run.errors.prepend(QStringLiteral("the child exited with %1\n").arg(child.exitCode()));
    if (withOpenbox) {
        manager.terminate();
        if (!manager.waitForFinished(5000)) {
            manager.kill();
            manager.waitForFinished(5000);
        }
    }
    return run;
}

TEST(IslandShapeUnderXvfbTest, UnderOpenboxWithoutACompositorOnlyTheSurfacesShowAndACoveredIslandHandsOver)
{
    const ChildRun run = runChild(true);
    EXPECT_EQ(run.lines, (QStringList{
                             QStringLiteral("pill cut"),
                             QStringLiteral("expanded cut"),
                             QStringLiteral("recording cut"),
                             QStringLiteral("call cut"),
                             QStringLiteral("card.first cut"),
                             QStringLiteral("card.second cut"),
                             QStringLiteral("card.stacked above"),
                             QStringLiteral("card.layer-lost above"),
                             QStringLiteral("card.rehung above"),
                             QStringLiteral("card.rehung.cut cut"),
                             // As tall as its rows on every opening, though they are as tall as last time.
                             QStringLiteral("bubble.1 90 cut"),
                             QStringLiteral("bubble.2 90 cut"),
                             QStringLiteral("bubble.3 90 cut"),
                             QStringLiteral("covered handed-over"),
                             QStringLiteral("uncovered island"),
                             QStringLiteral("clear-margin island"),
                             QStringLiteral("compositor whole"),
                             QStringLiteral("compositor.gone cut"),
                         }))
        << run.errors.toStdString();
}

TEST(IslandShapeUnderXvfbTest, WithoutAWindowManagerTheIslandAndItsCardRiseOverAWindowThatKeepsTheKeyboard)
{
    const ChildRun run = runChild(false);
    EXPECT_EQ(run.lines, (QStringList{
                             QStringLiteral("island above"),
                             QStringLiteral("card above"),
                             QStringLiteral("keyboard terminal"),
                             QStringLiteral("displayed yes"),
                         }))
        << run.errors.toStdString();
}

} // namespace
