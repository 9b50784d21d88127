// The waiting-calls check over a small fixture tree: each kind of wait is named by its file and line, what is
// awaited or only mentioned passes, and an allowance holds while its call stands and fails once it is gone.
#include "WaitingCalls.h"
#include "FixtureTreeTest.h"


#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace waiting_calls {

class WaitingCallsTest : public quorvel::layout::FixtureTreeTest
{
protected:
    QStringList problems()
    {
        const quorvel::layout::Trees trees{m_folder.filePath(u"app"_s), m_folder.filePath(u"core"_s),
                                           m_folder.filePath(u"platform"_s), {}};
        return said(quorvel::layout::waitingCalls(trees, m_folder.filePath(u"allowed.txt"_s)));
    }

    static QString dbus(const QString &where, const QString &what)
    {
        return where + u": calls "_s + what
            + u", which waits for another program on the thread that calls it: call it asynchronously (asyncCall with a "
              "QDBusPendingCallWatcher, or co_await)"_s;
    }
    static QString child(const QString &where, const QString &what)
    {
        return where + u": calls "_s + what + u", which waits for another program on the thread that calls it: await the "
                                               "process's or socket's signals instead"_s;
    }
    static QString clipboard(const QString &where, const QString &what)
    {
        return where + u": calls "_s + what + u", which waits for another program on the thread that calls it: read it "
                                               "through TextInsertionService::clipboardText, bounded and off this thread"_s;
    }

};

TEST_F(WaitingCallsTest, EachKindOfWaitIsNamedAndWhatIsAwaitedPasses)
{
    write(u"allowed.txt"_s, "# none\n");
    write(u"platform/lock/Lock.cpp"_s,
          "#include <QtDBus/QDBusConnection>\n"
          "bool locked(QDBusConnection bus, QDBusMessage get)\n{\n"
          "    const QDBusMessage reply = bus.call(get, QDBus::Block, 500);\n"
          "    QDBusInterface portal(u\"org.example\"_s, u\"/\"_s);\n"
          "    if (bus.interface()->isServiceRegistered(u\"org.example\"_s))\n"
          "        QDBusReply<bool> answer = portal.call(u\"Get\"_s);\n"
          "    const QDBusMessage awaited = co_await request.call(u\"Get\"_s);\n"
          "    // bus.call(get) is only named here\n"
          "    return bus.asyncCall(get).isFinished();\n}\n");
    write(u"platform/lock/GLibLock.cpp"_s,
          "GVariant *locked(GDBusConnection *c)\n{\n"
          "    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);\n"
          "    sd_bus_call_method(user, \"org.example\", \"/\", \"org.example\", \"Get\", nullptr, &reply, \"\");\n"
          "    const QDBusConnection a11y = QDBusConnection::connectToBus(address, name);\n"
          "    g_dbus_connection_call(c, \"org.example\", \"/\", \"org.example\", \"Get\", 0, 0, 0, -1, 0, done, 0);\n"
          "    return g_dbus_connection_call_sync(c, \"org.example\", \"/\", \"org.example\", \"Get\", 0, 0, 0, -1, 0, 0);\n}\n");
    write(u"app/tools/Run.cpp"_s,
          "void run(QProcess &p, QProcess *q)\n{\n    p.waitForStarted();\n    q->waitForFinished(1000);\n"
          "    ::system(\"true\");\n    QProcess::execute(u\"true\"_s);\n    co_await qCoro(p).waitForFinished();\n"
          "    Clock &clock = Clock::system();\n    value.call();\n}\n");
    write(u"app/notes/Paste.cpp"_s,
          "QString pasted()\n{\n    return QGuiApplication::clipboard()->text();\n}\n"
          "const QMimeData *held(QClipboard *clipboard) { return clipboard->mimeData(QClipboard::Selection); }\n"
          "void copy(const QString &text) { QGuiApplication::clipboard()->setText(text); }\n");
    EXPECT_EQ(problems(),
              (QStringList{
                  clipboard(u"app/notes/Paste.cpp:3"_s, u"QClipboard::text()"_s),
                  clipboard(u"app/notes/Paste.cpp:5"_s, u"QClipboard::mimeData()"_s),
                  child(u"app/tools/Run.cpp:3"_s, u"waitForStarted()"_s),
                  child(u"app/tools/Run.cpp:4"_s, u"waitForFinished()"_s),
                  child(u"app/tools/Run.cpp:5"_s, u"system()"_s),
                  child(u"app/tools/Run.cpp:6"_s, u"QProcess::execute()"_s),
                  dbus(u"platform/lock/GLibLock.cpp:3"_s, u"g_bus_get_sync()"_s),
                  dbus(u"platform/lock/GLibLock.cpp:4"_s, u"sd_bus_call_method()"_s),
                  dbus(u"platform/lock/GLibLock.cpp:5"_s, u"QDBusConnection::connectToBus()"_s),
                  dbus(u"platform/lock/GLibLock.cpp:7"_s, u"g_dbus_connection_call_sync()"_s),
                  dbus(u"platform/lock/Lock.cpp:4"_s, u"QDBus::Block"_s),
                  dbus(u"platform/lock/Lock.cpp:4"_s, u"call()"_s),
                  dbus(u"platform/lock/Lock.cpp:5"_s, u"QDBusInterface"_s),
                  dbus(u"platform/lock/Lock.cpp:6"_s, u"isServiceRegistered()"_s),
                  dbus(u"platform/lock/Lock.cpp:7"_s, u"QDBusReply"_s),
                  dbus(u"platform/lock/Lock.cpp:7"_s, u"call()"_s),
              }));
}

TEST_F(WaitingCallsTest, AnAllowanceHoldsWhileItsCallStandsAndFailsOnceGone)
{
    write(u"allowed.txt"_s, "app/tools/Run.cpp | waitForFinished() | the pool's own work\n"
                            "app/tools/Gone.cpp | waitForStarted() | was here once\n"
                            "app/tools/Run.cpp | no reason given\n");
    write(u"app/tools/Run.cpp"_s, "void run(QFuture<void> &f) { f.waitForFinished(); }\n");
    EXPECT_EQ(problems(),
              (QStringList{
                  u"allowed.txt:3: is not \"<file> | <what is called> | <why it does not wait here>\""_s,
                  u"allowed.txt:2: allows app/tools/Gone.cpp to call waitForStarted(), which it no longer does: take the line out"_s,
              }));
}

} // namespace waiting_calls
