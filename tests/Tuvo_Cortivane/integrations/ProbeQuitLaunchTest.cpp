// The app as a user starts it, signed in with the Claude Code bridge on, over a stand-in claude tool that hangs
// on one of its probes, ignores the terminate and leaves a child in its group, one in a session of its own, and two
// in sessions of their own with cleared environments: one whose parent lives, one whose parent has gone (a double
// fork).
// The desktop's SIGTERM at each step of the probe sequence ends the app, and no process of the tool is left
// once it has gone: the probe the quit ended is followed by no other.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "TaggedProcesses.h"
#include "../shell/SignedInAppOnScreen.h"
#include "StoredSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <csignal>

// Named, not anonymous: the test program is built in unity batches.
namespace probe_quit_launch {

using namespace Qt::StringLiterals;
using quorvel::test::AppLaunch;
using quorvel::test::BackendDouble;
using quorvel::test::waitUntil;

const char *const userId = "4f1c2d3e-0000-4000-8000-00000000c1a0";

// The stand-ins and what they started.
QList<qint64> tagged(const QString &tag)
{
    return quorvel::test::processesTagged("TUVO_STAND_IN_TAG", tag);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The noted pids that still run the stand-in's sleep (zombies aside).
QList<qint64> stillAsleep(const QString &noted)
{
    QList<qint64> alive;
    for (const QByteArray &line : contents(noted).split('\n')) {
        const qint64 pid = line.trimmed().toLongLong();
        const QByteArray stat = pid > 0 ? contents(QStringLiteral("/proc/%1/stat").arg(pid)) : QByteArray();
        if (stat.contains("(sleep)") && !stat.contains(") Z"))
            alive.append(pid);
    }
    return alive;
}

TEST(ProbeQuitLaunchTest, TheDesktopsTerminateAtEachProbeLeavesNoProcessOfTheTool)
{
    // The probe the stand-in holds: it answers the ones before it at once.
    for (const char *held : {"--version", "auth"}) {
        SCOPED_TRACE(held);
        BackendDouble backend;
        signed_in_app::serveAccount(backend, userId, {});
        AppLaunch launch(AppLaunch::Display::Offscreen);
        launch.useBackend(backend.url(), quorvel::test::storedSession(userId));
        signed_in_app::answeredTheFirstRunQuestions(launch);
        {
            QSettings preferences(launch.homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s), QSettings::IniFormat);
            preferences.setValue(u"claudeCodeBridgeEnabled"_s, true);
            preferences.sync();
        }
        const QString tag = QUuid::createUuid().toString(QUuid::Id128);
        const QString asked = launch.homeFile(u"asked"_s);
        const QString escapes = launch.homeFile(u"escapes"_s);
        launch.setEnvironment(u"TUVO_STAND_IN_TAG"_s, tag);
        const QString tool = launch.homeFile(u".local/bin/claude"_s);
        QDir().mkpath(QFileInfo(tool).path());
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >> '" + asked.toUtf8() + "'\n"
                     "if [ \"$1\" != '" + QByteArray(held) + "' ]; then\n"
                     "  case \"$1\" in --version) echo '2.1.3 (Claude Code)' ;; auth) echo '{\"loggedIn\": true}' ;; esac\n"
                     "  exit 0\nfi\n"
                     "trap '' TERM\nsleep 300 &\nsetsid sleep 300 &\n"
                     "( setsid env -i /bin/sh -c \"echo \\$\\$ >> '" + escapes.toUtf8() + "'; exec sleep 300\" & sleep 300 ) &\n"
                     "( setsid env -i /bin/sh -c \"echo \\$\\$ >> '" + escapes.toUtf8() + "'; exec sleep 300\" & ) &\n"
                     "sleep 300\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
        // The held probe runs with its two children.
        ASSERT_TRUE(waitUntil([&] {
            return contents(asked).contains(held) && tagged(tag).size() >= 4 && stillAsleep(escapes).size() == 2;
        }, 120000))
            << contents(asked).toStdString() << launch.output().toStdString();
        const QByteArray askedBefore = contents(asked);

        ::kill(pid_t(launch.pid()), SIGTERM);
        ASSERT_TRUE(waitUntil([&] { return launch.app().state() == QProcess::NotRunning; }, 60000)) << launch.output().toStdString();
        EXPECT_TRUE(waitUntil([&] { return tagged(tag).isEmpty(); }, 60000)) << tagged(tag).size() << " still alive";
        EXPECT_TRUE(waitUntil([&] { return stillAsleep(escapes).isEmpty(); }, 60000))
            << stillAsleep(escapes).size() << " in sessions of their own with cleared environments still alive";
        for (const qint64 pid : stillAsleep(escapes))
            ::kill(pid_t(pid), SIGKILL);
        EXPECT_EQ(contents(asked), askedBefore) << "a probe started once the quit had begun";
        for (const qint64 pid : tagged(tag))
            ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace probe_quit_launch
