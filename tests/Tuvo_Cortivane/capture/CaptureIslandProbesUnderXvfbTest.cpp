// The executable on a private Xvfb with the capture card's launch switches: the card shows in its own
// window, the probes click through it, write their reports beside the snapshots and quit.
#include "PrivateXServer.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using quorvel::test::PrivateXServer;

class CaptureIslandProbesUnderXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (server.display().isEmpty())
            GTEST_SKIP() << server.problem().toStdString();
        ASSERT_TRUE(home.isValid());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"TUVO_BACKEND_URL", "TUVO_BACKEND_ANON_KEY", "TUVO_PUBLIC_LINK_PREFIX",
                                 "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        const QString runtime = home.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("HOME"), home.path());
        for (const char *folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(folder), home.filePath(QString::fromLatin1(folder).toLower()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
        QDir().mkpath(home.filePath(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

    QString snapshot(const QString &name) const
    {
        return home.filePath(QStringLiteral("xdg_data_home/Quorvel/snapshots/") + name);
    }

    // Runs the app until it quits by itself (a probe), with a generous ceiling; answers its output.
    QString runProbe(const QString &probe)
    {
        QProcess app;
        app.setProcessEnvironment(environment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(TUVO_APP_EXECUTABLE), {probe});
        EXPECT_TRUE(app.waitForStarted(10000));
        const bool finished = app.waitForFinished(180000);
        const QString output = QString::fromLocal8Bit(app.readAll());
        if (!finished) {
            app.kill();
            app.waitForFinished(10000);
            ADD_FAILURE() << probe.toStdString() << " did not quit:\n" << output.toStdString();
        }
        return output;
    }

    static QString contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<no %1>").arg(path);
    }

    PrivateXServer server{{}, QStringLiteral("1280x800x24")};
    QTemporaryDir home;
};

TEST_F(CaptureIslandProbesUnderXvfbTest, ThePasteProbePassesAndPhotographsTheCard)
{
    const QString output = runProbe(QStringLiteral("--probe-capture-paste"));
    const QStringList lines = contents(snapshot(QStringLiteral("capture-paste.txt"))).split(u'\n');
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString() << "\n" << output.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("after the paste: chip=https://www.tiktok.com/"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("after ✕: chip=none field=“what is the hook https://"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("after typing a link: chip=none field=“https://exa.test”"));
    EXPECT_EQ(lines[3], QStringLiteral("PASS"));
    const QImage picture(snapshot(QStringLiteral("capture-paste.png")));
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 720);
}

TEST_F(CaptureIslandProbesUnderXvfbTest, TheImporterProbeSeesBothOpenPanels)
{
    const QString output = runProbe(QStringLiteral("--probe-capture-importer"));
    EXPECT_EQ(contents(snapshot(QStringLiteral("capture-importer.txt"))),
              QStringLiteral("photo: PRESENTED\nfile: PRESENTED"))
        << output.toStdString();
}

TEST_F(CaptureIslandProbesUnderXvfbTest, TheDemonstrationShowsBothChipsAndItsText)
{
    QProcess app;
    app.setProcessEnvironment(environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(TUVO_APP_EXECUTABLE),
              {QStringLiteral("--demo-capture-attachments"), QStringLiteral("--snapshot"), QStringLiteral("capture-demo"),
               QStringLiteral("--snapshot-delay"), QStringLiteral("3"), QStringLiteral("--snapshot-window"),
               QStringLiteral("captureIslandWindow")});
    ASSERT_TRUE(app.waitForStarted(10000));
    const QString picturePath = snapshot(QStringLiteral("capture-demo.png"));
    const bool written = quorvel::test::waitUntil(
        [&] { return QFile::exists(picturePath) || app.state() == QProcess::NotRunning; }, 120000);
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(10000);
    }
    const QString output = QString::fromLocal8Bit(app.readAll());
    ASSERT_TRUE(written && QFile::exists(picturePath)) << output.toStdString();
    // The seeded files, as the card attached them.
    const QString folder = home.filePath(QStringLiteral("tmp/capture-island-demo/"));
    EXPECT_EQ(QImage(folder + QStringLiteral("whiteboard.png")).size(), QSize(600, 600));
    EXPECT_EQ(contents(folder + QStringLiteral("Q3 planning notes.txt")).count(u'\n'), 2);
    const QImage picture(picturePath);
    EXPECT_EQ(picture.width(), 720);
}

} // namespace
