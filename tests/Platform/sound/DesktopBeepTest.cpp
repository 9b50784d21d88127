/*
 * Checks which route a beep reports: the theme sound, the X bell or none. Two tests cut libpulse
 * off through the environment and vary the X display given to the beep; the third plays on the
 * fixture's sound server. Where Xvfb or the theme's bell file isn't available, the test that needs
 * it is skipped, not failed.
 */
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
    // The variable belongs to the whole process, so declare this before the beep that should see
    // it.
    NoSoundServer()
        : m_previous(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", "unix:/nonexistent/tuvo-no-sound-server");
    }
    ~NoSoundServer()
    {
        // `qgetenv` gives an empty array for an unset variable too, so an empty value is put back
        // as unset.
        if (m_previous.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", m_previous);
    }

private:
    QByteArray m_previous;
};

// A private X server (Xvfb) on a display number of its own, stopped by its process id.
class PrivateXServer
{
public:
    // Nothing is thrown on failure: the reason goes into `m_problem`, which a test must check
    // before it uses the display.
    PrivateXServer()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            m_problem = QStringLiteral("Xvfb is not installed (scripts/setup installs it)");
            return;
        }
        // Gives 400 to 899, so test processes with neighbouring ids don't share a display: process
        // 12345 gets 345 + 400 = 745.
        const int number = 400 + static_cast<int>(QCoreApplication::applicationPid() % 500);
        m_display = ":" + QByteArray::number(number);
        m_process.start(program, {QString::fromLatin1(m_display), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                  QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("64x64x24")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        // The wait also ends early if Xvfb exits. The state is checked again because a socket file
        // left by another server can end the wait although this process has died.
        if (!QTest::qWaitFor([&] { return QFile::exists(socket) || m_process.state() == QProcess::NotRunning; }, 10000)
            || m_process.state() == QProcess::NotRunning)
            m_problem = QStringLiteral("Xvfb did not start on ") + QString::fromLatin1(m_display);
    }
    ~PrivateXServer()
    {
        // Also skips the case where Xvfb was not found and no process was started.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }
    const QByteArray &display() const { return m_display; }
    const QString &problem() const { return m_problem; }

private:
    QProcess m_process;
    QByteArray m_display;
    QString m_problem;
};

using DesktopBeepOnSoundServerTest = test::PulseServerTest;

} // namespace

TEST(DesktopBeep, WithNoSoundServerAndNoDisplayNothingSoundsAndNothingBreaks)
{
    const NoSoundServer noServer;
    DesktopBeep beep({"pulse", {}});
    EXPECT_EQ(beep.play(), BeepRoute::none);
    EXPECT_EQ(beep.play(), BeepRoute::none) << "a second try after a failed one";

    // Outside the range `PrivateXServer` picks from, so it can't meet a display started here.
    DesktopBeep unreachableDisplay({"pulse", ":9987"});
    EXPECT_EQ(unreachableDisplay.play(), BeepRoute::none);
}

TEST(DesktopBeep, RingsTheXBellWhenTheSoundThemeCannotPlay)
{
    const PrivateXServer x;
    if (!x.problem().isEmpty())
        GTEST_SKIP() << x.problem().toStdString();
    // Without this, a sound server on the machine could play the theme and the bell would not be
    // reached.
    const NoSoundServer noServer;
    DesktopBeep beep({"pulse", x.display()});
    EXPECT_EQ(beep.play(), BeepRoute::x11Bell);
}

TEST_F(DesktopBeepOnSoundServerTest, PlaysTheThemeBellOnTheSoundServer)
{
    if (!QFile::exists(QStringLiteral("/usr/share/sounds/freedesktop/stereo/bell.oga")))
        GTEST_SKIP() << "the freedesktop sound theme is not installed (scripts/setup installs it)";
    // With no display given, the X bell can't stand in for the theme sound.
    DesktopBeep beep({"pulse", {}});
    EXPECT_EQ(beep.play(), BeepRoute::soundTheme);
    EXPECT_EQ(beep.play(), BeepRoute::soundTheme) << "the kept context plays again";
}
