// The Recording page in the app as a user opens it: over the shared services, in a real settings window that
// openbox manages, with no sound server running.
#include "AppLaunch.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using quorvel::test::AppLaunch;

TEST(RecordingSettingsUnderWindowManagerTest, TheAppsSettingsWindowShowsThePageOverItsOwnServices)
{
    AppLaunch launch;
    if (launch.missingTool())
        GTEST_SKIP() << launch.problem().toStdString();
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    launch.setEnvironment(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + launch.homeFile(QStringLiteral("no-sound-server")));
    ASSERT_TRUE(launch.start({QStringLiteral("--open-settings"), QStringLiteral("--settings-page"), QStringLiteral("recording"),
                              QStringLiteral("--snapshot"), QStringLiteral("recording-settings"), QStringLiteral("--snapshot-delay"),
                              QStringLiteral("4")}))
        << launch.problem().toStdString();

    const QString picturePath = launch.snapshot(QStringLiteral("recording-settings.png"));
    const bool written = quorvel::test::waitUntil(
        [&] { return QFile::exists(picturePath) || launch.app().state() == QProcess::NotRunning; }, 120000);
    launch.stop();
    const QString output = launch.output();
    ASSERT_TRUE(written && QFile::exists(picturePath)) << output.toStdString();
    EXPECT_FALSE(QImage(picturePath).isNull());
    // A binding or type the page could not resolve in the app shows up as a QML message naming the file.
    EXPECT_FALSE(output.contains(QStringLiteral("RecordingSettingsPage.qml"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("SaveIndicator.qml"))) << output.toStdString();
    if (qEnvironmentVariableIsSet("TUVO_TEST_OUTPUT"))
        QFile::copy(picturePath, qEnvironmentVariable("TUVO_TEST_OUTPUT") + QStringLiteral("/recording-settings-app.png"));
}

} // namespace
