// The app started in a Wayland session with XWayland, as a GNOME or KDE user starts it: a headless weston
// compositor with its XWayland, WAYLAND_DISPLAY and DISPLAY set and no Qt platform chosen; and as a native
// Wayland client, as a user who chose Qt's Wayland platform starts it.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "HeadlessWeston.h"
#include "PrivateXServer.h"
#include "StoredSession.h"
#include "TestOutput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <iostream>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const char *const waylandUserId = "4f1c2d3e-0000-4000-8000-00000000b22d";

// The island's drawn pill near the top of the screen: a solid run of near-black rows, narrower than the
// screen (weston's own panel spans it and is lighter), that holds no other colour between its ends.
std::optional<QRect> pillAtTop(const QImage &screen)
{
    if (screen.isNull())
        return std::nullopt;
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    const auto black = [&](int x, int y) {
        const QColor pixel = image.pixelColor(x, y);
        return pixel.red() < 12 && pixel.green() < 12 && pixel.blue() < 12;
    };
    QRect found;
    for (int y = 0; y < std::min(80, image.height()); ++y) {
        int first = -1;
        int last = -1;
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (!black(x, y))
                continue;
            if (first < 0)
                first = x;
            last = x;
            ++count;
        }
        const int run = last - first + 1;
        if (first < 0 || run < 40 || run > image.width() / 2 || count < run * 9 / 10)
            continue;
        found = found.united(QRect(first, y, run, 1));
    }
    if (found.height() < 6)
        return std::nullopt;
    return found;
}

TEST(WaylandSessionLaunchTest, OnXWaylandTheIslandSitsAtTheTopCentreAndTheMainWindowOpens)
{
    HeadlessWeston weston;
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();

    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", waylandUserId}, {"email", "wayland@example.test"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    launch.useBackend(backend.url(), storedSession(waylandUserId));
    launch.setEnvironment(u"WAYLAND_DISPLAY"_s, weston.waylandDisplay());
    launch.setEnvironment(u"DISPLAY"_s, weston.display());
    launch.setEnvironment(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    // As on a desktop: no platform chosen, so the app makes its own choice.
    launch.setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();

    // Signed in: the app asks the backend as the user.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &request : backend.requests())
            if (request.path.startsWith("/rest/v1/") && request.header("Authorization") == "Bearer launch-access-token")
                return true;
        return launch.app().state() == QProcess::NotRunning;
    }, 90000)) << launch.output().toStdString();

    // Both windows are X11 windows of XWayland: the app chose xcb by itself. (weston's window manager keeps
    // frames at the X origin and places them on its own screen, so the place is read from the grab.)
    QStringList island;
    QStringList mainWindow;
    const bool shown = waitUntil([&] {
        island = weston.windowsNamed(u"Capture island"_s);
        // The main window is titled after its page once the signed-in dashboard is up.
        mainWindow = weston.windowsNamed(u"Dashboard"_s);
        return (!island.isEmpty() && !mainWindow.isEmpty()) || launch.app().state() == QProcess::NotRunning;
    }, 90000);
    ASSERT_TRUE(shown) << launch.output().toStdString() << "\nweston:\n" << weston.log().toStdString();
    ASSERT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
    EXPECT_GT(mainWindow.constFirst().split(u' ')[2].toInt(), 400) << mainWindow.join(u", "_s).toStdString();

    const QString picture = QDir(testOutputFolder()).filePath(u"wayland-session-xwayland.png"_s);
    // What the user sees, once the island has drawn its pill: the island at the top centre of the screen.
    bool centred = false;
    QString seen;
    waitUntil([&] {
        // The last look is what the message names: a grab that failed is said so, never an older picture.
        if (!weston.grab(picture)) {
            seen = u"no screen grab (weston-screenshooter failed)"_s;
            return false;
        }
        const QImage screen(picture);
        const std::optional<QRect> drawn = pillAtTop(screen);
        seen = drawn ? u"%1,%2 %3x%4"_s.arg(drawn->x()).arg(drawn->y()).arg(drawn->width()).arg(drawn->height()) : u"none"_s;
        seen += u"; X windows "_s + weston.windowsNamed(u"Capture island"_s).join(u", "_s);
        centred = drawn && std::abs(drawn->center().x() - screen.width() / 2) <= 3 && drawn->top() < 60;
        return centred;
    }, 60000);
    std::cout << "screen grab of the Wayland session: " << picture.toStdString() << '\n';
    EXPECT_TRUE(centred) << "the island's pill: " << seen.toStdString();
    launch.stop();
}

// The shortcut pages of the settings window on XWayland in a session with no desktop portal at all (weston's):
// each opened on its own, the screen grabbed for the reader of the test output. What each page says is
// checked over the real QML in the settings pages' own tests; here the app itself finds it has no portal.
TEST(WaylandSessionLaunchTest, WithoutPortalsTheShortcutPagesOpenOnXWaylandForTheirPictures)
{
    HeadlessWeston weston;
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
    for (const QString &page : {u"dictation"_s, u"recording"_s, u"readAloud"_s, u"focusTimer"_s}) {
        SCOPED_TRACE(page.toStdString());
        BackendDouble backend;
        backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", waylandUserId}, {"email", "wayland@example.test"}}));
        AppLaunch launch(AppLaunch::Display::Offscreen);
        launch.useBackend(backend.url(), storedSession(waylandUserId));
        launch.setEnvironment(u"WAYLAND_DISPLAY"_s, weston.waylandDisplay());
        launch.setEnvironment(u"DISPLAY"_s, weston.display());
        launch.setEnvironment(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
        launch.setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
        ASSERT_TRUE(launch.start({u"--open-settings"_s, u"--settings-page"_s, page})) << launch.problem().toStdString();
        ASSERT_TRUE(waitUntil([&] {
            return !weston.windowsNamed(u"Settings"_s).isEmpty() || launch.app().state() == QProcess::NotRunning;
        }, 90000)) << launch.output().toStdString();
        ASSERT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
        EXPECT_TRUE(waitUntil([&] { return launch.output().contains(u"offers no global shortcuts"_s); }, 30000))
            << launch.output().toStdString();
        const QString picture = QDir(testOutputFolder()).filePath(u"wayland-session-settings-"_s + page + u".png"_s);
        // The windows have drawn once little of the screen is still black (a window not drawn yet is) and the
        // screen holds still between two grabs.
        const auto blackShare = [](const QImage &screen) {
            const QImage image = screen.convertToFormat(QImage::Format_RGB32);
            qint64 black = 0;
            for (int y = 0; y < image.height(); y += 4)
                for (int x = 0; x < image.width(); x += 4)
                    black += qGray(image.pixel(x, y)) < 8;
            return double(black) / double((image.height() / 4) * (image.width() / 4));
        };
        QImage previous;
        const bool drawn = waitUntil([&] {
            if (!weston.grab(picture))
                return false;
            const QImage now(picture);
            const bool still = !previous.isNull() && now == previous && blackShare(now) < 0.2;
            previous = now;
            return still;
        }, 60000);
        std::cout << "the " << page.toStdString() << " page on XWayland without portals: " << picture.toStdString() << '\n';
        EXPECT_TRUE(drawn) << "the windows never drew";
        launch.stop();
    }
}

// The screens a new user walks through, on XWayland and as a native client of a compositor with no desktop portal:
// the first run from its start, a few of its steps, the dashboard and the shortcut pages, each opened on its own and
// the screen grabbed for the reader of the test output. What each says is checked over the real QML in their own tests.
TEST(WaylandSessionLaunchTest, WithoutPortalsTheWalkedScreensOpenForTheirPictures)
{
    const struct
    {
        const char *screen;
        QStringList arguments;
    } screens[] = {
        {"first-run", {u"--force-first-run"_s}},
        {"first-run-meetings", {u"--force-first-run"_s, u"--wizard-step"_s, u"3"_s}},
        {"first-run-ready", {u"--force-first-run"_s, u"--wizard-step"_s, u"12"_s}},
        {"dashboard", {u"--open-dashboard"_s}},
        {"settings-dictation", {u"--open-settings"_s, u"--settings-page"_s, u"dictation"_s}},
        {"settings-recording", {u"--open-settings"_s, u"--settings-page"_s, u"recording"_s}},
        {"settings-readAloud", {u"--open-settings"_s, u"--settings-page"_s, u"readAloud"_s}},
    };
    for (const bool native : {false, true}) {
        HeadlessWeston weston(native ? HeadlessWeston::X::none : HeadlessWeston::X::withXWayland);
        ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
        const QString session = native ? u"native"_s : u"xwayland"_s;
        const QString empty = QDir(testOutputFolder()).filePath(u"wayland-walk-"_s + session + u"-desktop.png"_s);
        const auto blackShare = [](const QImage &screen) {
            qint64 black = 0;
            for (int y = 0; y < screen.height(); y += 8)
                for (int x = 0; x < screen.width(); x += 8)
                    black += qGray(screen.pixel(x, y)) < 8;
            return double(black) / double((screen.height() / 8) * (screen.width() / 8));
        };
        // The empty desktop once weston has drawn its background and holds still.
        QImage desktop;
        ASSERT_TRUE(waitUntil([&] {
            if (!weston.grab(empty))
                return false;
            const QImage now = QImage(empty).convertToFormat(QImage::Format_RGB32);
            const bool settled = now == desktop && blackShare(now) < 0.2;
            desktop = now;
            return settled;
        }, 60000));
        for (const auto &c : screens) {
            SCOPED_TRACE((session + u' ' + QString::fromLatin1(c.screen)).toStdString());
            BackendDouble backend;
            backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", waylandUserId}, {"email", "wayland@example.test"}}));
            AppLaunch launch(AppLaunch::Display::Offscreen);
            launch.useBackend(backend.url(), storedSession(waylandUserId));
            launch.setEnvironment(u"WAYLAND_DISPLAY"_s, weston.waylandDisplay());
            launch.setEnvironment(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
            if (native) {
                launch.setEnvironment(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
                launch.setEnvironment(u"DISPLAY"_s, QString());
            } else {
                launch.setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
                launch.setEnvironment(u"DISPLAY"_s, weston.display());
            }
            ASSERT_TRUE(launch.start(c.arguments)) << launch.problem().toStdString();
            // Signed in first: the app asks the backend as the user.
            ASSERT_TRUE(waitUntil([&] {
                for (const auto &request : backend.requests())
                    if (request.path.startsWith("/rest/v1/") && request.header("Authorization") == "Bearer launch-access-token")
                        return true;
                return launch.app().state() == QProcess::NotRunning;
            }, 90000)) << launch.output().toStdString();
            const QString picture = QDir(testOutputFolder()).filePath(u"wayland-walk-"_s + session + u'-'
                                                                      + QString::fromLatin1(c.screen) + u".png"_s);
            // Drawn: much of the screen no longer shows the empty desktop, and it holds still over eight grabs
            // (the signed-in page replaces the sign-in screen once the account's first answers are in); a screen
            // that animates (the island's coach) is taken after forty drawn grabs.
            QImage previous;
            int stillFor = 0;
            int drawnFor = 0;
            const bool drawn = waitUntil([&] {
                if (launch.app().state() == QProcess::NotRunning || !weston.grab(picture))
                    return false;
                const QImage now = QImage(picture).convertToFormat(QImage::Format_RGB32);
                if (now.size() != desktop.size())
                    return false;
                qint64 changed = 0;
                for (int y = 0; y < now.height(); y += 8)
                    for (int x = 0; x < now.width(); x += 8)
                        changed += now.pixel(x, y) != desktop.pixel(x, y);
                const bool drawnNow = changed > (now.height() / 8) * (now.width() / 8) / 5 && blackShare(now) < 0.2;
                stillFor = drawnNow && now == previous ? stillFor + 1 : 0;
                drawnFor += drawnNow ? 1 : 0;
                previous = now;
                return stillFor >= 8 || drawnFor >= 40;
            }, 90000);
            std::cout << "the " << c.screen << " screen (" << session.toStdString() << ", no portals): " << picture.toStdString() << '\n';
            EXPECT_TRUE(drawn) << launch.output().toStdString();
            EXPECT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
            launch.stop();
        }
    }
}

// A Wayland session whose X server will not take the app (its XAUTHORITY not passed on, or XWayland gone) and no
// platform chosen: the app starts as a native client of the compositor, says what the island cannot do there and
// draws its main window, and never aborts on the X server it could not reach.
TEST(WaylandSessionLaunchTest, WhereTheSessionsXServerRefusesTheAppItStartsNatively)
{
    for (const bool refuses : {true, false}) {
        SCOPED_TRACE(refuses ? "an X server that asks for a cookie the app was not given" : "an X server that is gone");
        HeadlessWeston weston(HeadlessWeston::X::none);
        ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
        QTemporaryDir folder;
        const QString cookies = folder.filePath(u"server-cookies"_s);
        const QString noCookies = folder.filePath(u"no-cookies"_s);
        {
            QFile empty(noCookies);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
            // The server's own list: one cookie for its display, which the app's (empty) list lacks.
            QProcess add;
            add.start(u"xauth"_s, {u"-f"_s, cookies, u"add"_s, u":0"_s, u"."_s, u"0123456789abcdef0123456789abcdef"_s});
            ASSERT_TRUE(add.waitForFinished(10000) && add.exitCode() == 0) << "xauth is needed (scripts/setup installs it)";
        }
        auto server = std::make_unique<PrivateXServer>(QStringList{u"-auth"_s, cookies});
        ASSERT_TRUE(server->problem().isEmpty()) << server->problem().toStdString();
        const QString display = QString::fromLatin1(server->display());
        if (!refuses)
            server.reset();
        const QString empty = QDir(testOutputFolder()).filePath(u"wayland-session-refused-x-desktop.png"_s);
        ASSERT_TRUE(weston.grab(empty));
        const QImage desktop = QImage(empty).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(desktop.isNull());

        BackendDouble backend;
        backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", waylandUserId}, {"email", "wayland@example.test"}}));
        AppLaunch launch(AppLaunch::Display::Offscreen);
        launch.useBackend(backend.url(), storedSession(waylandUserId));
        launch.setEnvironment(u"WAYLAND_DISPLAY"_s, weston.waylandDisplay());
        launch.setEnvironment(u"DISPLAY"_s, display);
        launch.setEnvironment(u"XAUTHORITY"_s, noCookies);
        launch.setEnvironment(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
        launch.setEnvironment(u"QT_QPA_PLATFORM"_s, QString());
        ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();

        ASSERT_TRUE(waitUntil([&] {
            for (const auto &request : backend.requests())
                if (request.path.startsWith("/rest/v1/") && request.header("Authorization") == "Bearer launch-access-token")
                    return true;
            return launch.app().state() == QProcess::NotRunning;
        }, 90000)) << launch.output().toStdString();
        ASSERT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
        EXPECT_FALSE(launch.output().contains(u"no Qt platform plugin could be initialized"_s)) << launch.output().toStdString();
        EXPECT_TRUE(waitUntil([&] {
            return launch.output().contains(u"started as a native Wayland client, where the capture island cannot show"_s)
                && launch.output().contains(u"no capture island here"_s);
        }, 30000)) << launch.output().toStdString();
        // Its main window on the compositor's screen.
        const QString picture = QDir(testOutputFolder()).filePath(u"wayland-session-refused-x-"_s
                                                                  + (refuses ? u"refuses"_s : u"gone"_s) + u".png"_s);
        const bool drawn = waitUntil([&] {
            if (!weston.grab(picture))
                return false;
            const QImage screen = QImage(picture).convertToFormat(QImage::Format_RGB32);
            if (screen.size() != desktop.size())
                return false;
            qint64 changed = 0;
            for (int y = 0; y < screen.height(); y += 8)
                for (int x = 0; x < screen.width(); x += 8)
                    changed += screen.pixel(x, y) != desktop.pixel(x, y);
            return changed > (screen.height() / 8) * (screen.width() / 8) / 5;
        }, 60000);
        std::cout << "the app natively beside a refused X server: " << picture.toStdString() << '\n';
        EXPECT_TRUE(drawn) << launch.output().toStdString();
        EXPECT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
        launch.stop();
    }
}

// Qt's Wayland platform chosen by the user: the app starts as a native client (Qt's platform plugin is there),
// signs in and draws its main window; with no X server of its own there is no island.
TEST(WaylandSessionLaunchTest, AsANativeWaylandClientTheAppStartsAndDrawsItsWindowWithNoIsland)
{
    HeadlessWeston weston(HeadlessWeston::X::none);
    ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
    const QString picture = QDir(testOutputFolder()).filePath(u"wayland-session-native.png"_s);
    ASSERT_TRUE(weston.grab(picture));
    const QImage desktop = QImage(picture).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(desktop.isNull());

    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", waylandUserId}, {"email", "wayland@example.test"}}));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    launch.useBackend(backend.url(), storedSession(waylandUserId));
    launch.setEnvironment(u"WAYLAND_DISPLAY"_s, weston.waylandDisplay());
    launch.setEnvironment(u"XDG_SESSION_TYPE"_s, u"wayland"_s);
    launch.setEnvironment(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();

    ASSERT_TRUE(waitUntil([&] {
        for (const auto &request : backend.requests())
            if (request.path.startsWith("/rest/v1/") && request.header("Authorization") == "Bearer launch-access-token")
                return true;
        return launch.app().state() == QProcess::NotRunning;
    }, 90000)) << launch.output().toStdString();
    ASSERT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
    EXPECT_FALSE(launch.output().contains(u"Could not find the Qt platform plugin"_s)) << launch.output().toStdString();
    // No island as a native client: the recording panel and the HUDs take its place.
    EXPECT_TRUE(waitUntil([&] { return launch.output().contains(u"no capture island here"_s); }, 30000))
        << launch.output().toStdString();

    // The main window on weston's screen: a large part of the screen no longer shows the empty desktop.
    const auto changedShare = [&](const QImage &screen) {
        qint64 changed = 0;
        for (int y = 0; y < desktop.height(); y += 4)
            for (int x = 0; x < desktop.width(); x += 4)
                changed += screen.pixel(x, y) != desktop.pixel(x, y);
        return double(changed) / double((desktop.height() / 4) * (desktop.width() / 4));
    };
    double share = 0;
    bool island = false;
    waitUntil([&] {
        if (!weston.grab(picture))
            return false;
        const QImage screen = QImage(picture).convertToFormat(QImage::Format_RGB32);
        if (screen.size() != desktop.size())
            return false;
        share = changedShare(screen);
        island = pillAtTop(screen).has_value();
        return share > 0.2;
    }, 60000);
    std::cout << "screen grab of the native Wayland session: " << picture.toStdString() << '\n';
    EXPECT_GT(share, 0.2) << "the main window never showed:\n" << launch.output().toStdString();
    EXPECT_FALSE(island) << "no island without an X server";
    EXPECT_EQ(launch.app().state(), QProcess::Running) << launch.output().toStdString();
    launch.stop();
}

} // namespace
} // namespace quorvel::test
