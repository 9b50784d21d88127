// The launched app on a desktop whose services are there and stall: every name it talks to on the session bus takes
// its calls and never answers (the keyring once it has handed over the stored sign-in), and speech-dispatcher is
// stopped. The app still signs in, shows its main window and quits within a bound; the stand-ins show that the
// stall was met at every name the app called, and that no name the app asked for was missing when it asked.
#include "MainThreadWaits.h"
#include "SignedInAppOnScreen.h"
#include "StoredSession.h"
#include "TaggedProcesses.h"

#include <QtCore/QElapsedTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const char *const userId = "4f1c2d3e-0000-4000-8000-00000000a5a1";

std::string describe(const QList<StallingDesktopServices::Call> &calls)
{
    QStringList lines;
    for (const StallingDesktopServices::Call &call : calls)
        lines << u"%1 %2 %3 %4 (pid %5)"_s.arg(call.name, call.path, call.interface, call.member).arg(call.pid);
    lines.removeDuplicates();
    return lines.join(u'\n').toStdString();
}

QList<StallingDesktopServices::Call> madeBy(const QList<StallingDesktopServices::Call> &calls, qint64 pid)
{
    QList<StallingDesktopServices::Call> made;
    for (const StallingDesktopServices::Call &call : calls)
        if (call.pid == pid)
            made << call;
    return made;
}

// Whether the keyring's stand-in holds a call of the app's made after the sign-in was read (the refreshed sign-in's write).
bool keyringHolds(const StallingDesktopServices &services, qint64 pid)
{
    const QList<StallingDesktopServices::Call> held = madeBy(services.held(), pid);
    return std::any_of(held.begin(), held.end(), [](const auto &call) { return call.name == u"org.freedesktop.secrets"_s; });
}

// The speech-dispatcher processes running in the launch's home.
QList<qint64> dispatchersOf(const AppLaunch &launch)
{
    QList<qint64> found;
    for (const qint64 process : processesTagged("HOME", launch.homePath()))
        if (AppLaunch::contents(u"/proc/%1/comm"_s.arg(process)).trimmed() == u"speech-dispatch"_s)
            found << process;
    return found;
}

bool askedAsTheUser(const BackendDouble &backend)
{
    for (const RecordedRequest &request : backend.requests())
        if (request.path.startsWith("/rest/v1/") && request.header("Authorization") == "Bearer launch-access-token")
            return true;
    return false;
}

// A signed-in launch on a private Xvfb under openbox with every desktop service stalling (never) and speech-dispatcher
// stopped. The stored access token has expired: the app refreshes it first and writes the new one to the keyring,
// whose stand-in holds that write as it holds everything after the sign-in was read.
struct StalledLaunch
{
    StalledLaunch()
    {
        signed_in_app::serveAccount(backend, userId, {});
        backend.on("POST", "/auth/v1/token", ScriptedReply::json(200, nlohmann::ordered_json::parse(storedSession(userId).toStdString())));
        launch.useBackend(backend.url(), storedSession(userId, "launch@example.test", -60));
        launch.answerFirstRunPrompts();
    }

    // False (and the launch's problem) when the stand-ins, the keyring or the dispatcher could not be staged.
    bool start()
    {
        return launch.stallDesktopServices(StallingDesktopServices::Mode::never()) && launch.stopSpeechDispatcher()
            && launch.start({});
    }

    BackendDouble backend;
    AppLaunch launch;
};

TEST(StallingServicesLaunchTest, TheAppSignsInShowsItsWindowAndQuitsWhileEveryDesktopServiceStalls)
{
    StalledLaunch run;
    AppLaunch &launch = run.launch;
    // scripts/setup installs Xvfb, openbox, dbus, gnome-keyring and speech-dispatcher: a run without them fails.
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    // The stalling keyring is a Secret Service; the desktop wallet's stand-in (QUORVEL_TEST_KEYRING=wallet) answers at once.
    ASSERT_EQ(AppLaunch::keyring(), AppLaunch::Keyring::SecretService);
    ASSERT_TRUE(run.start()) << launch.problem().toStdString();
    const qint64 pid = launch.pid();
    const StallingDesktopServices &services = *launch.stallingServices();
    signed_in_app::Session app(launch);

    ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();
    // The accessibility bus held its answer: Qt's bridge stays off for the run, and the log says so once.
    EXPECT_EQ(launch.output().count(u"The desktop's accessibility bus did not answer"_s), 1) << launch.output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return askedAsTheUser(run.backend); }, 60000)) << signed_in_app::askedPaths(run.backend);
    // The refreshed sign-in goes to the keyring, which holds the write.
    EXPECT_TRUE(waitUntil([&] { return keyringHolds(services, pid); }, 60000)) << services.record().toStdString();

    // Every name the app sent a call to met the stall: a stand-in took the call (the keyring's first ones it
    // answered, handing over the sign-in). A name with no stand-in would have failed at once instead.
    const QList<StallingDesktopServices::Call> taken = madeBy(services.held() + services.passed(), pid);
    QStringList called;
    for (const StallingDesktopServices::Call &call : madeBy(services.busCalls(), pid))
        if (!call.name.startsWith(u':') && call.name != u"org.freedesktop.DBus"_s && !called.contains(call.name))
            called << call.name;
    EXPECT_FALSE(called.isEmpty()) << services.record().toStdString();
    for (const QString &name : std::as_const(called))
        EXPECT_TRUE(std::any_of(taken.begin(), taken.end(), [&](const auto &call) { return call.name == name; }))
            << name.toStdString() << " was called but no stand-in took the call\n" << describe(taken);
    // Every name the app asked for (called, NameHasOwner, GetNameOwner, a match on its owner) was held when it asked:
    // a service it gains is found here, named, until the sources or the libraries' names hold it.
    EXPECT_TRUE(madeBy(services.unheld(), pid).isEmpty()) << describe(madeBy(services.unheld(), pid));

    // libspeechd's autospawn started no speech-dispatcher beside the stopped one.
    const StoppedSpeechDispatcher &speech = *launch.stoppedSpeechDispatcher();
    EXPECT_EQ(dispatchersOf(launch), QList<qint64>{speech.pid()});

    // SIGTERM (a logout) quits through the clean-up while the keyring still holds the write: the quit gives the
    // keyring a few seconds, not the 25 s of the bus's timeout or of the quit's own bound, and says so.
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer quitting;
    quitting.start();
    EXPECT_TRUE(launch.waitForQuit(60000)) << launch.output().toStdString();
    EXPECT_LT(quitting.elapsed(), 15000) << "the quit waited on the keyring";
    EXPECT_TRUE(launch.output().contains(u"The session store has not kept the newest session within"_s))
        << launch.output().toStdString();
    EXPECT_EQ(launch.app().exitStatus(), QProcess::NormalExit) << launch.output().toStdString();
    EXPECT_EQ(launch.app().exitCode(), 0) << launch.output().toStdString();
    launch.stop();
    // The dispatcher was continued and ended with its modules.
    EXPECT_TRUE(speech.processes().isEmpty());
    EXPECT_TRUE(dispatchersOf(launch).isEmpty());
}

// The app's main thread never waits on a stalled service (a blocking call waits 25 s for the bus's timeout): the
// tray check at start, which Qt asks the tray watcher synchronously, waits for an answer asked asynchronously first,
// and Qt's accessibility bridge is made only once the accessibility bus answered, or kept off when it did not.
TEST(StallingServicesLaunchTest, TheMainThreadNeverWaitsOnAStalledService)
{
    StalledLaunch run;
    AppLaunch &launch = run.launch;
    ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
    ASSERT_TRUE(run.start()) << launch.problem().toStdString();
    const qint64 pid = launch.pid();
    MainThreadWaits waits(pid, std::chrono::seconds(3));
    signed_in_app::Session app(launch);
    ASSERT_TRUE(app.waitForWindow("Dashboard")) << launch.output().toStdString();
    // Until the app has asked the keyring to keep the refreshed sign-in, the last call of its start.
    EXPECT_TRUE(waitUntil([&] { return keyringHolds(*launch.stallingServices(), pid); }, 60000));
    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(launch.waitForQuit(60000));
    launch.stop();
    EXPECT_LT(waits.longest(), std::chrono::seconds(3)) << "the main thread waited " << waits.longest().count() << " ms:\n"
                                                        << waits.stacks().join(u"\n----\n").toStdString();
}

} // namespace
} // namespace quorvel::test
