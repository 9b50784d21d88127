// The dictation card as a native Wayland client of weston, which gives every newly mapped window the keyboard:
// another program in front keeps the keyboard through a whole dictation started from outside the app, keys typed
// meanwhile reach it, and the dictation's end is either on the clipboard or said to be not copied.
#include "EventWait.h"
#include "HeadlessWeston.h"
#include "PrivateSessionBus.h"
#include "XTestKeyboard.h"
#include "../../Platform/notifications/NotificationsStandIn.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class HudFocusUnderWestonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(weston.problem().isEmpty()) << weston.problem().toStdString();
        ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
        ASSERT_FALSE(QStandardPaths::findExecutable(u"wl-paste"_s).isEmpty()) << "scripts/setup installs wl-clipboard";
        connection = bus.connect(u"hud-notifications"_s);
        ASSERT_TRUE(connection->registerService(u"org.freedesktop.Notifications"_s));
        ASSERT_TRUE(connection->registerObject(u"/org/freedesktop/Notifications"_s, &notifications,
                                               QDBusConnection::ExportAllSlots));
        seat = xcb_connect(weston.seatDisplay().toLatin1().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(seat));
        keyboard = std::make_unique<XTestKeyboard>(seat);
    }
    void TearDown() override
    {
        for (QProcess *process : {&app, &other}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished(10000);
        }
        keyboard.reset();
        if (seat)
            xcb_disconnect(seat);
    }

    void start(QProcess &process, const QString &mode)
    {
        QProcessEnvironment environment = weston.clientEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
        environment.remove(u"DISPLAY"_s);
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QString::fromUtf8(TUVO_HUD_FOCUS_CHILD), {mode});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Collects what the child printed; true once `line` is among it.
    bool printed(QProcess &process, QString &seen, const QString &line)
    {
        seen += QString::fromUtf8(process.readAllStandardOutput());
        return seen.split(u'\n').contains(line);
    }
    // Types `letter` into whatever weston gives the keyboard until the other program has it, or it lost the
    // keyboard (the first keys may reach weston before its keyboard focus has settled).
    bool reachesTheOtherProgram(char letter)
    {
        const QString line = u"key "_s + QLatin1Char(letter);
        return waitUntil([&] {
            keyboard->chord({quint32(letter)});
            return printed(other, otherSaid, line) || lostTheKeyboard();
        }, 30000) && !lostTheKeyboard();
    }
    bool lostTheKeyboard() const { return otherSaid.split(u'\n').contains(u"active 0"_s); }
    QString pasted()
    {
        QProcess paste;
        paste.setProcessEnvironment(weston.clientEnvironment());
        paste.start(u"wl-paste"_s, {u"--no-newline"_s});
        if (!paste.waitForFinished(20000)) {
            paste.kill();
            paste.waitForFinished(5000);
            return {};
        }
        return QString::fromUtf8(paste.readAllStandardOutput());
    }
    bool notified(const QString &summary) const
    {
        return std::any_of(notifications.notifies.cbegin(), notifications.notifies.cend(),
                           [&](const NotificationsStandIn::NotifyCall &call) { return call.summary == summary; });
    }

    HeadlessWeston weston{HeadlessWeston::X::none};
    PrivateSessionBus bus;
    QTemporaryDir home;
    NotificationsStandIn notifications;
    std::unique_ptr<QDBusConnection> connection;
    xcb_connection_t *seat = nullptr;
    std::unique_ptr<XTestKeyboard> keyboard;
    QProcess app;
    QProcess other;
    QString appSaid;
    QString otherSaid;
};

TEST_F(HudFocusUnderWestonTest, ADictationFromOutsideLeavesTheKeyboardWithTheProgramInFront)
{
    start(app, u"dictation"_s);
    start(other, u"other"_s);
    ASSERT_TRUE(waitUntil([&] { return printed(other, otherSaid, u"active 1"_s); }, 30000)) << otherSaid.toStdString();
    ASSERT_TRUE(reachesTheOtherProgram('a')) << otherSaid.toStdString();

    // The bound command's press: listening, with the card shown or said in its place.
    app.write("toggle\n");
    ASSERT_TRUE(waitUntil([&] {
        printed(app, appSaid, {});
        return appSaid.contains(u"panel exposed"_s) || appSaid.contains(u"notice Listening"_s);
    }, 30000)) << appSaid.toStdString();
    EXPECT_TRUE(reachesTheOtherProgram('b')) << "the program in front lost the keyboard while listening:\n"
                                             << otherSaid.toStdString();

    // The second press ends it: the words are copied, or the app says it could not copy them.
    app.write("toggle\n");
    const QString copiedOrNot = u"phase 1"_s;
    ASSERT_TRUE(waitUntil([&] { return printed(app, appSaid, copiedOrNot); }, 30000)) << appSaid.toStdString();
    EXPECT_TRUE(reachesTheOtherProgram('c')) << "the program in front lost the keyboard at the end:\n"
                                             << otherSaid.toStdString() << "\nthe app:\n" << appSaid.toStdString();
    // Read last: wl-paste takes the keyboard itself where the compositor offers no clipboard manager protocol.
    const QString notCopied = u"Couldn't copy \u2014 open Dictation history to copy it"_s;
    const bool said = waitUntil([&] { return notified(notCopied); }, 10000);
    EXPECT_TRUE(said || pasted() == u"words from the test"_s) << appSaid.toStdString();
}

} // namespace
} // namespace quorvel::test
