// The app as a user launches it: a recording an earlier run left behind is recovered at launch, and damaged
// files of an earlier run (a lock, the preferences, a record) neither stop it nor cost what they describe; a
// file-size limit on the process does not end it.
#include "AppLaunch.h"
#include "TestEnvironment.h"
#include "AudioSignals.h"
#include "BackendDouble.h"

#include "capture/PendingCaptureStore.h"
#include "EventWait.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace quorvel;

// Runs in three phases: lay out a temporary home, start the real executable on it and wait for its
// work to appear on disk, then stop it and read the result with the project's own
// PendingCaptureStore.
TEST(AppLaunchTest, RecoversARecordingAnEarlierRunLeftBehind)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("data"));
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // The XDG base directory rules want the runtime folder open to its owner alone; mkpath would
    // leave whatever the umask allows.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString recordings = data + QStringLiteral("/Quorvel/recordings");
    QDir().mkpath(recordings);

    // A voice note an hour old, its last write ten minutes before this launch.
    const QDateTime recordedAt = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // The name carries the recording time in milliseconds, 3600 s ago, while the modification time
    // set below is only 600 s ago. The recordedAt check at the end thus tells the two sources
    // apart: a time taken from the file's date would be 3000 s off.
    const QString leftover =
        recordings + QStringLiteral("/recording_%1.m4a").arg(recordedAt.toMSecsSinceEpoch());
    test::writeToneFile(leftover, 2.0);
    {
        // ReadWrite keeps the tone that was just written, where WriteOnly alone would truncate it.
        // setFileTime needs an open file, and it comes after the writing, which would otherwise
        // renew the date.
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600), QFileDevice::FileModificationTime));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No backend (nothing leaves the machine) and no desktop bus.
    quorvel::test::detachFromTheDesktop(environment, runtime);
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
    // The wait also ends when the process dies, so a failed start is reported at once and not
    // after 60 s. A true result therefore does not prove a recovery by itself; exitedEarly has to
    // be looked at too.
    const bool recovered = test::waitUntil(
        [&] {
            return !QDir(pending).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty()
                   || app.state() == QProcess::NotRunning;
        },
        60000);
    const QString output = QString::fromLocal8Bit(app.readAll());
    // Has to be read before terminate(), after which a healthy app counts as not running as well.
    const bool exitedEarly = app.state() == QProcess::NotRunning;
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(10000);
    }
    // Judged only once the app is stopped, because a failing ASSERT leaves the test at this point.
    ASSERT_TRUE(recovered && !exitedEarly) << "the app never recovered the recording:\n" << output.toStdString();

    const QList<PendingCapture> captures = PendingCaptureStore(pending).all();
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(captures.first().origin, PendingCapture::Origin::recovered);
    EXPECT_EQ(captures.first().status, PendingCapture::Status::awaitingConfirmation());
    // Compared in whole seconds, so a record that drops the milliseconds still matches.
    EXPECT_EQ(captures.first().recordedAt.toSecsSinceEpoch(), recordedAt.toSecsSinceEpoch());
    EXPECT_FALSE(QFile::exists(leftover));
}

TEST(AppLaunchTest, StartsOverDamagedFilesAndKeepsWhatTheyDescribe)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("data"));
    const QString config = home.filePath(QStringLiteral("config"));
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDateTime aMinuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60);
    // An ASSERT in here returns from the lambda only: the failure is recorded, but the test body
    // carries on.
    const auto writeFile = [](const QString &path, const QByteArray &bytes, const QDateTime &modified) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // QFile buffers its writes. Without the flush the bytes would reach the disk on close,
        // after setFileTime, and the file would look new again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    // A lock left empty by a crash between its creation and its write.
    const QString lock = runtime + QStringLiteral("/tuvo-cortivane.lock");
    // An empty lock names no process, so QLockFile can call it stale only by age. Its default
    // stale time is 30 s, which the 60 s here exceed.
    writeFile(lock, {}, aMinuteAgo);
    const QString preferences = config + QStringLiteral("/Quorvel/preferences.conf");
    // The length is given because the first byte is zero: measured as a C string, the content
    // would be empty. Five bytes and the four letters make 9.
    writeFile(preferences, QByteArray("\x00\xff\xfe\x13\x89junk", 9), aMinuteAgo);
    // A good recording in the upload folder whose record was cut short.
    const QString pending = data + QStringLiteral("/Quorvel/pending");
    const QString id = QStringLiteral("6f9619ff-8b86-4011-b42d-00c04fc964ff");
    QDir().mkpath(pending);
    test::writeToneFile(pending + QLatin1Char('/') + id + QStringLiteral(".m4a"), 2.0);
    {
        QFile audio(pending + QLatin1Char('/') + id + QStringLiteral(".m4a"));
        ASSERT_TRUE(audio.open(QIODevice::ReadWrite));
        ASSERT_TRUE(audio.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600), QFileDevice::FileModificationTime));
    }
    // The text breaks off inside the id, so neither the whole id nor a duration can be read from
    // it. The file name has the id in full, in lower case as the later comparison expects.
    writeFile(pending + QLatin1Char('/') + id + QStringLiteral(".json"), "{\"id\":\"6F9619FF-8B86-4011-B42D-00C0", aMinuteAgo);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    quorvel::test::detachFromTheDesktop(environment, runtime);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(TUVO_APP_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();

    PendingCaptureStore store(pending);
    const bool recovered = test::waitUntil(
        [&] {
            // The records are written by another process, so the store is read from disk again on
            // each pass.
            store.reload();
            return !store.all().isEmpty() || app.state() == QProcess::NotRunning;
        },
        60000);
    qint64 lockOwner = 0;
    QString host, application;
    // Only reads the lock and never takes it. This and the process id have to be fetched while the
    // app runs: QLockFile removes its file on unlocking, and QProcess reports 0 for an ended
    // process.
    const bool lockNamesItsOwner = QLockFile(lock).getLockInfo(&lockOwner, &host, &application);
    const qint64 appPid = app.processId();
    const QString output = QString::fromLocal8Bit(app.readAll());
    const bool exitedEarly = app.state() == QProcess::NotRunning;
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(10000);
    }
    // Checked before recovered, which is also true when the wait ended because the process did.
    ASSERT_FALSE(exitedEarly) << "the app did not start:\n" << output.toStdString();
    ASSERT_TRUE(recovered) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("already running"))) << output.toStdString();
    EXPECT_TRUE(lockNamesItsOwner);
    EXPECT_EQ(lockOwner, appPid) << "the damaged lock was taken over";

    // Nothing is reloaded after the stop: these are the captures of the wait's last pass.
    const QList<PendingCapture> captures = store.all();
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(captures.first().id.toString(QUuid::WithoutBraces), id);
    EXPECT_EQ(captures.first().status, PendingCapture::Status::awaitingConfirmation());
    // The cut record holds no duration, so this one has to come from the audio; 1.75 to 2.25 s is
    // accepted for the 2 s tone.
    EXPECT_NEAR(captures.first().durationSeconds, 2.0, 0.25);
    EXPECT_TRUE(QFile::exists(pending + QLatin1Char('/') + id + QStringLiteral(".json.damaged")));

    QFile aside(preferences + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the damaged preferences were kept aside";
    // The copy must match byte for byte, so the length is spelled out here as well.
    EXPECT_EQ(aside.readAll(), QByteArray("\x00\xff\xfe\x13\x89junk", 9));
}

// `ulimit -f 1024` in the shell that starts it: the first shared-memory file Qt or the sound library sizes is
// past the limit, and the app runs on through its start-up instead of being ended by SIGXFSZ.
TEST(AppLaunchTest, RunsOnUnderAProcessFileSizeLimit)
{
    // Declared before the launch so that it is destroyed after it and the app never outlives its
    // backend.
    test::BackendDouble backend;
    test::AppLaunch launch(test::AppLaunch::Display::Offscreen);
    launch.useBackend(backend.url());
    // Runs in the child between fork and exec, so the test process keeps its own limit and signal
    // handling. Both settings last through exec, and so would an ignored SIGXFSZ.
    launch.app().setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // RLIMIT_FSIZE counts bytes: 1 << 20 is 1048576, or 1024 units of 1024 bytes. Only the
        // soft limit changes; the hard one stays as getrlimit read it.
        limit.rlim_cur = 1 << 20;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // As a shell leaves it, whatever this test process does with the signal.
        ::signal(SIGXFSZ, SIG_DFL);
    });
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    // Matched word for word against the app's log, so rewording that message makes this test wait
    // its full 60 s and fail.
    const QString settled = QStringLiteral("Auth initialization complete - isAuthenticated: false");
    test::waitUntil([&] { return launch.output().contains(settled) || launch.app().state() == QProcess::NotRunning; }, 60000);
    // Taken before stop(), which ends the process in either case.
    const bool running = launch.app().state() == QProcess::Running;
    const int exitCode = launch.app().exitCode();
    launch.stop();
    EXPECT_TRUE(running) << "ended with " << exitCode << ":\n" << launch.output().toStdString();
    EXPECT_TRUE(launch.output().contains(settled)) << launch.output().toStdString();
}
