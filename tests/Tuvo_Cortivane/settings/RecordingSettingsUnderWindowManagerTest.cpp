// The Recording page in the app as a user opens it: over the shared services, in a real settings window that
// openbox manages, with no sound server running.
#include "AppLaunch.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSettings>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using quorvel::test::AppLaunch;

TEST(RecordingSettingsUnderWindowManagerTest, TheAppsSettingsWindowShowsThePageOverItsOwnServices)
{
    AppLaunch launch;
    // scripts/setup installs Xvfb and openbox: a machine without them fails here with the reason.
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

// A user who chose Dark starts the app again with the settings open: the real window, under openbox, is dark
// with light text on it. (A window made later, at the first Ctrl+, is SettingsWindowTest's case.)
TEST(RecordingSettingsUnderWindowManagerTest, AfterARestartInDarkTheSettingsWindowOpensDark)
{
    AppLaunch launch;
    // scripts/setup installs Xvfb and openbox: a machine without them fails here with the reason.
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    launch.setEnvironment(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + launch.homeFile(QStringLiteral("no-sound-server")));
    QDir().mkpath(launch.homeFile(QStringLiteral("xdg_config_home/Quorvel")));
    {
        QSettings preferences(launch.homeFile(QStringLiteral("xdg_config_home/Quorvel/preferences.conf")), QSettings::IniFormat);
        preferences.setValue(QStringLiteral("appearancePreference"), QStringLiteral("dark"));
        preferences.sync();
    }
    ASSERT_TRUE(launch.start({QStringLiteral("--open-settings"), QStringLiteral("--settings-page"), QStringLiteral("dictation"),
                              QStringLiteral("--snapshot"), QStringLiteral("dark-settings"), QStringLiteral("--snapshot-delay"),
                              QStringLiteral("4")}))
        << launch.problem().toStdString();
    const QString picturePath = launch.snapshot(QStringLiteral("dark-settings.png"));
    const bool written = quorvel::test::waitUntil(
        [&] { return QFile::exists(picturePath) || launch.app().state() == QProcess::NotRunning; }, 120000);
    launch.stop();
    const QString output = launch.output();
    ASSERT_TRUE(written && QFile::exists(picturePath)) << output.toStdString();
    const QImage picture(picturePath);
    ASSERT_FALSE(picture.isNull());
    if (qEnvironmentVariableIsSet("TUVO_TEST_OUTPUT"))
        QFile::copy(picturePath, qEnvironmentVariable("TUVO_TEST_OUTPUT") + QStringLiteral("/dark-settings-app.png"));

    // The page beside the 230-wide sidebar: its ground is the dark one, and its words are light on it.
    QHash<QRgb, int> colours;
    int lightInk = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 240; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            ++colours[pixel.rgb() & 0xfff0f0f0];
            if (pixel.lightnessF() > 0.75)
                ++lightInk;
        }
    QRgb ground = 0;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        if (it.value() > colours.value(ground))
            ground = it.key();
    EXPECT_LT(QColor::fromRgb(ground).lightnessF(), 0.2) << QColor::fromRgb(ground).name().toStdString();
    EXPECT_GT(lightInk, 400) << "the page's words are light";
}

} // namespace
