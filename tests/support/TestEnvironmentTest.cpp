// A test process, and every program it starts, meets nothing of the desktop it runs on: its own home and XDG
// folders, and no session bus, system bus or sound server but those a test starts.
#include "TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>

#include <gtest/gtest.h>

namespace test_environment {

using namespace Qt::StringLiterals;
using quorvel::test::GivenDisplay;

// A folder of the process's own: in the temporary folder, not the user's.
bool isPrivate(const QString &path)
{
    return !path.isEmpty() && QDir::cleanPath(path).startsWith(QDir::cleanPath(QDir::tempPath()) + u'/');
}

TEST(TestEnvironmentTest, TheProcessRunsInFoldersOfItsOwnWithNoBusOrSoundServerOfTheMachines)
{
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        EXPECT_TRUE(isPrivate(qEnvironmentVariable(name))) << name << " is " << qPrintable(qEnvironmentVariable(name));
    // Set, so nothing autolaunches a bus or autospawns a server, and where nothing listens.
    const struct
    {
        const char *name;
        const char *scheme;
    } addresses[] = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path="}, {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path="}, {"PULSE_SERVER", "unix:"}};
    for (const auto &address : addresses) {
        const QString value = qEnvironmentVariable(address.name);
        ASSERT_TRUE(value.startsWith(QLatin1String(address.scheme))) << address.name << " is " << qPrintable(value);
        const QString socket = value.mid(qstrlen(address.scheme));
        EXPECT_TRUE(isPrivate(socket)) << address.name << " is " << qPrintable(value);
        EXPECT_FALSE(QFile::exists(socket)) << address.name << " is " << qPrintable(value);
    }
}

TEST(TestEnvironmentTest, WhatADesktopSessionSetsIsLeftBehind)
{
    // A GNOME session on Wayland with Flatpak, as a developer's desktop has it, and a backend of their own.
    const QList<std::pair<QString, QString>> desktop = {
        {u"DISPLAY"_s, u":0"_s},
        {u"WAYLAND_DISPLAY"_s, u"wayland-0"_s},
        {u"XDG_SESSION_TYPE"_s, u"wayland"_s},
        {u"XDG_CURRENT_DESKTOP"_s, u"GNOME"_s},
        {u"XDG_SESSION_DESKTOP"_s, u"gnome"_s},
        {u"DESKTOP_SESSION"_s, u"gnome"_s},
        {u"SESSION_MANAGER"_s, u"local/robin:@/tmp/.ICE-unix/1804,unix/robin:/tmp/.ICE-unix/1804"_s},
        {u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/run/user/1000/bus"_s},
        {u"DBUS_SYSTEM_BUS_ADDRESS"_s, u"unix:path=/run/dbus/system_bus_socket"_s},
        {u"PULSE_SERVER"_s, u"unix:/run/user/1000/pulse/native"_s},
        {u"PIPEWIRE_REMOTE"_s, u"pipewire-0"_s},
        {u"GNOME_KEYRING_CONTROL"_s, u"/run/user/1000/keyring"_s},
        {u"AT_SPI_BUS_ADDRESS"_s, u"unix:path=/run/user/1000/at-spi/bus"_s},
        {u"QT_QPA_PLATFORMTHEME"_s, u"gtk3"_s},
        {u"QT_SCALE_FACTOR"_s, u"2"_s},
        {u"FONTCONFIG_FILE"_s, u"/home/robin/.config/fonts.conf"_s},
        {u"XDG_DATA_DIRS"_s, u"/usr/share/gnome:/var/lib/flatpak/exports/share:/usr/local/share/:/usr/share/"_s},
        {u"XDG_CONFIG_DIRS"_s, u"/etc/xdg/xdg-gnome:/etc/xdg"_s},
        {u"TUVO_BACKEND_URL"_s, u"https://robin.example.test"_s},
    };
    for (const GivenDisplay display : {GivenDisplay::Dropped, GivenDisplay::Kept}) {
        QProcessEnvironment environment;
        for (const auto &[name, value] : desktop)
            environment.insert(name, value);
        environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
        environment.insert(u"LANG"_s, u"en_GB.UTF-8"_s);
        quorvel::test::detachFromTheDesktop(environment, u"/tmp/test-run"_s, display);
        for (const auto &[name, value] : desktop) {
            if (name == u"DISPLAY"_s && display == GivenDisplay::Kept)
                EXPECT_EQ(environment.value(name), value) << "a display xvfb-run gave is the test's own";
            else
                EXPECT_NE(environment.value(name), value) << qPrintable(name);
        }
        EXPECT_EQ(environment.value(u"DBUS_SESSION_BUS_ADDRESS"_s), u"unix:path=/tmp/test-run/bus"_s);
        EXPECT_EQ(environment.value(u"PULSE_SERVER"_s), u"unix:/tmp/test-run/pulse/native"_s);
        EXPECT_EQ(environment.value(u"XDG_DATA_DIRS"_s), u"/usr/local/share:/usr/share"_s);
        EXPECT_EQ(environment.value(u"PATH"_s), u"/usr/bin:/bin"_s);
        EXPECT_EQ(environment.value(u"LANG"_s), u"en_GB.UTF-8"_s);
    }
}

} // namespace test_environment
