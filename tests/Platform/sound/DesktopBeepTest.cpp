#include "PrivateXServer.h"
#include "PulseServer.h"

#include "sound/DesktopBeep.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Points libpulse at a socket nobody listens on while it lives.
class NoSoundServer
{
public:
    NoSoundServer()
        : m_previous(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", "unix:/nonexistent/tuvo-no-sound-server");
    }
    ~NoSoundServer()
    {
        if (m_previous.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", m_previous);
    }

private:
    QByteArray m_previous;
};

using DesktopBeepOnSoundServerTest = test::PulseServerTest;

} // namespace

TEST(DesktopBeep, WithNoSoundServerAndNoDisplayNothingSoundsAndNothingBreaks)
{
    const NoSoundServer noServer;
    DesktopBeep beep({"pulse", {}});
    EXPECT_EQ(beep.play(), BeepRoute::none);
    EXPECT_EQ(beep.play(), BeepRoute::none) << "a second try after a failed one";

    DesktopBeep unreachableDisplay({"pulse", ":9987"});
    EXPECT_EQ(unreachableDisplay.play(), BeepRoute::none);
}

TEST(DesktopBeep, RingsTheXBellWhenTheSoundThemeCannotPlay)
{
    const test::PrivateXServer x;
    if (!x.problem().isEmpty())
        GTEST_SKIP() << x.problem().toStdString();
    const NoSoundServer noServer;
    DesktopBeep beep({"pulse", x.display()});
    EXPECT_EQ(beep.play(), BeepRoute::x11Bell);
}

TEST_F(DesktopBeepOnSoundServerTest, PlaysTheThemeBellOnTheSoundServer)
{
    if (!QFile::exists(QStringLiteral("/usr/share/sounds/freedesktop/stereo/bell.oga")))
        GTEST_SKIP() << "the freedesktop sound theme is not installed (scripts/setup installs it)";
    DesktopBeep beep({"pulse", {}});
    EXPECT_EQ(beep.play(), BeepRoute::soundTheme);
    EXPECT_EQ(beep.play(), BeepRoute::soundTheme) << "the kept context plays again";
}
