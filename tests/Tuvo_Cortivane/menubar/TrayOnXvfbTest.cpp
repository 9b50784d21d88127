// The tray icon as a desktop panel sees it: a StatusNotifierItem registered with a stand-in watcher on a private
// session bus, the child drawing on Xvfb.
#include "PrivateSessionBus.h"
#include "EventWait.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The panel's side: takes the registrations of status notifier items and says a host is there.
class StatusNotifierWatcherStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    QStringList registered;
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return registered; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service) { registered.append(service); }
    void RegisterStatusNotifierHost(const QString &) {}
};

class TrayOnXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"xvfb-run"_s).isEmpty())
            GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        watcherConnection = bus.connect(u"watcher-stand-in"_s);
        ASSERT_TRUE(watcherConnection->registerService(u"org.kde.StatusNotifierWatcher"_s));
        ASSERT_TRUE(watcherConnection->registerObject(u"/StatusNotifierWatcher"_s, &watcher,
                                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.remove(u"DISPLAY"_s);
        child.setProcessEnvironment(environment);
        child.start(u"xvfb-run"_s, {u"-a"_s, QStringLiteral(TUVO_TRAY_CHILD)});
        ASSERT_TRUE(child.waitForStarted(10000));
    }

    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            child.closeWriteChannel();
            if (!child.waitForFinished(10000)) {
                child.kill();
                child.waitForFinished(10000);
            }
        }
    }

    bool waitForOutput(const QString &text)
    {
        return quorvel::test::waitUntil(
                   [&] {
                       output += QString::fromUtf8(child.readAllStandardOutput());
                       return output.contains(text) || child.state() == QProcess::NotRunning;
                   },
                   30000)
            && output.contains(text);
    }

    // What a panel reads of the item, as dbus-send prints it.
    QString itemCall(const QStringList &call)
    {
        QProcess send;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        send.setProcessEnvironment(environment);
        send.start(u"dbus-send"_s, QStringList{u"--session"_s, u"--print-reply"_s, u"--dest="_s + watcher.registered.value(0),
                                                u"/StatusNotifierItem"_s} + call);
        send.waitForFinished(10000);
        return QString::fromUtf8(send.readAllStandardOutput() + send.readAllStandardError());
    }
    QString toolTip()
    {
        return itemCall({u"org.freedesktop.DBus.Properties.Get"_s, u"string:org.kde.StatusNotifierItem"_s, u"string:ToolTip"_s});
    }

    quorvel::test::PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> watcherConnection;
    StatusNotifierWatcherStandIn watcher;
    QProcess child;
    QString output;
};

TEST_F(TrayOnXvfbTest, RegistersFollowsTheStateAndOpensThePopupOnActivate)
{
    ASSERT_TRUE(waitForOutput(u"tray available"_s)) << output.toStdString() << child.readAllStandardError().toStdString();
    ASSERT_TRUE(quorvel::test::waitUntil([&] { return !watcher.registered.isEmpty(); }, 10000))
        << "the item registers with the watcher";
    EXPECT_EQ(watcher.registered.size(), 1) << watcher.registered.join(u' ').toStdString();
    EXPECT_TRUE(toolTip().contains(u"\"Tuvo Cortivane\""_s)) << toolTip().toStdString();

    const struct
    {
        const char *command;
        const char *tooltip;
    } steps[] = {
        {"recording", "Tuvo Cortivane — Recording"},
        {"focus 24:10", "Tuvo Cortivane — Focus 24:10"},
        {"paused 3:05", "Tuvo Cortivane — Focus paused 3:05"},
        {"logo", "Tuvo Cortivane"},
    };
    for (const auto &step : steps) {
        child.write(QByteArray(step.command) + "\n");
        ASSERT_TRUE(waitForOutput(u"label "_s + QString::fromUtf8(step.tooltip) + u"\n"_s)) << output.toStdString();
        EXPECT_TRUE(toolTip().contains(u"\""_s + QString::fromUtf8(step.tooltip) + u"\""_s)) << toolTip().toStdString();
    }

    itemCall({u"org.kde.StatusNotifierItem.Activate"_s, u"int32:200"_s, u"int32:10"_s});
    EXPECT_TRUE(waitForOutput(u"popup shown"_s)) << output.toStdString();
}

} // namespace

#include "TrayOnXvfbTest.moc"
