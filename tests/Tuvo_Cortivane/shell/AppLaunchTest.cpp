// The app as a user launches it: a recording an earlier run left behind is recovered at launch.
#include "AudioSignals.h"

#include "capture/PendingCaptureStore.h"
#include "gateway/BackendSettings.h"
#include "EventWait.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace quorvel;

TEST(AppLaunchTest, RecoversARecordingAnEarlierRunLeftBehind)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("data"));
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString recordings = data + QStringLiteral("/Quorvel/recordings");
    QDir().mkpath(recordings);

    // A voice note an hour old, its last write ten minutes before this launch.
    const QDateTime recordedAt = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QString leftover =
        recordings + QStringLiteral("/recording_%1.m4a").arg(recordedAt.toMSecsSinceEpoch());
    test::writeToneFile(leftover, 2.0);
    {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600), QFileDevice::FileModificationTime));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No backend (nothing leaves the machine) and no desktop bus.
    for (const char *name : {BackendSettings::urlVariable, BackendSettings::anonKeyVariable,
                             BackendSettings::publicLinkPrefixVariable, "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(TUVO_APP_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();

    // Waits on the other process, not on a timer of this one.
    const QString pending = data + QStringLiteral("/Quorvel/pending");
    const bool recovered = test::waitUntil(
        [&] {
            return !QDir(pending).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty()
                   || app.state() == QProcess::NotRunning;
        },
        60000);
    const QString output = QString::fromLocal8Bit(app.readAll());
    const bool exitedEarly = app.state() == QProcess::NotRunning;
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(10000);
    }
    ASSERT_TRUE(recovered && !exitedEarly) << "the app never recovered the recording:\n" << output.toStdString();

    const QList<PendingCapture> captures = PendingCaptureStore(pending).all();
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(captures.first().origin, PendingCapture::Origin::recovered);
    EXPECT_EQ(captures.first().status, PendingCapture::Status::awaitingConfirmation());
    EXPECT_EQ(captures.first().recordedAt.toSecsSinceEpoch(), recordedAt.toSecsSinceEpoch());
    EXPECT_FALSE(QFile::exists(leftover));
}
