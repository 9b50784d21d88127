#include "TestEnvironment.h"

#include "gateway/BackendSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtGlobal>

namespace quorvel::test {

namespace {

// What a desktop session sets for the programs in it, and our own variables that point the app elsewhere.
// A name added here is taken out of every test process and every app a test launches.
constexpr const char *sessionVariables[] = {
    // the compositor and the session
    "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
    "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "SESSION_MANAGER",
    // services found through the environment rather than the bus
    "GNOME_KEYRING_CONTROL", "AT_SPI_BUS_ADDRESS", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR",
    // theme, style, scale and fonts
    "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_QUICK_CONTROLS_STYLE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "GTK_THEME", "FONTCONFIG_FILE",
    "FONTCONFIG_PATH",
    // a backend of the developer's own
    BackendSettings::urlVariable, BackendSettings::anonKeyVariable, BackendSettings::publicLinkPrefixVariable,
};

} // namespace

void detachFromTheDesktop(QProcessEnvironment &environment, const QString &runtime, GivenDisplay display)
{
    for (const char *name : sessionVariables)
        environment.remove(QString::fromLatin1(name));
    if (display == GivenDisplay::Dropped)
        environment.remove(QStringLiteral("DISPLAY"));
    // Where the desktop keeps them, in a runtime folder with nothing in it: unset, the bus library would
    // autolaunch a bus with the machine's services and the sound library autospawn a server.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/bus").arg(runtime));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=%1/system_bus_socket").arg(runtime));
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:%1/pulse/native").arg(runtime));
    // The folders every system has, without those a desktop adds (its own services, portals and themes).
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
}

void giveHomeOfItsOwn(QProcessEnvironment &environment, const QString &home)
{
    const QDir folder(home);
    const QString runtime = folder.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    detachFromTheDesktop(environment, runtime);
    environment.insert(QStringLiteral("HOME"), home);
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = folder.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(name), path);
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("TMPDIR"), folder.filePath(QStringLiteral("tmp")));
    QDir().mkpath(folder.filePath(QStringLiteral("tmp")));
}

void isolateFromTheDesktop()
{
    // A test program a test starts again as a child (with a display or a bus of the test's own) already runs
    // detached: what its parent gave it is the test's, and stays.
    constexpr const char *detached = "TUVO_TEST_DETACHED_FROM_THE_DESKTOP";
    if (qEnvironmentVariableIsSet(detached))
        return;
    qputenv(detached, "1");
    static QTemporaryDir root;
    const QString base = root.path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A home of its own too: fontconfig reads ~/.fonts and git ~/.gitconfig whatever XDG_CONFIG_HOME says.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = base + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(name), path);
    }
    // Qt and PulseAudio's clients want the runtime folder their user's alone.
    const QString runtime = base + QStringLiteral("/XDG_RUNTIME_DIR");
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    detachFromTheDesktop(environment, runtime, GivenDisplay::Kept);

    const QProcessEnvironment before = QProcessEnvironment::systemEnvironment();
    for (const QString &name : before.keys())
        if (!environment.contains(name))
            qunsetenv(name.toLocal8Bit().constData());
    for (const QString &name : environment.keys())
        if (before.value(name) != environment.value(name) || !before.contains(name))
            qputenv(name.toLocal8Bit().constData(), environment.value(name).toLocal8Bit());
}

} // namespace quorvel::test
