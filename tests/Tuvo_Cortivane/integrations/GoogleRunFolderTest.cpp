// The runtime folder of the Google endpoints' runs holds something only while a run is served: an endpoint
// dropped takes the folder with its last run, one still alive at the quit goes at the quit, and the real app,
// started and quit as a user does (and after a killed run), leaves nothing of it in XDG_RUNTIME_DIR.
#include "AppLaunch.h"
#include "EventWait.h"
#include "FolderOwners.h"
#include "ManualClock.h"

#include "google/GoogleReadLog.h"
#include "google/GoogleReadTools.h"
#include "integrations/GoogleRunEndpoint.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class RuntimeFolder
{
public:
    RuntimeFolder()
        : m_previous(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", m_folder.path().toUtf8());
    }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", m_previous); }

    QStringList entries() const { return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

std::shared_ptr<GoogleRunEndpoint> startEndpoint(ManualClock &clock)
{
    auto get = [](QUrl, QString) -> QCoro::Task<GoogleReadTools::Answer> { co_return GoogleReadTools::Answer{}; };
    return GoogleRunEndpoint::start(
        GoogleReadTools({u"probe@example.test"_s}, u"UTC"_s, clock, std::make_shared<GoogleReadLog>(), get));
}

TEST(GoogleRunFolderTest, TheRunsFolderIsThereOnlyWhileARunIsServed)
{
    RuntimeFolder runtime;
    ManualClock clock;
    GoogleRunEndpoint::removeLeftovers();
    EXPECT_EQ(runtime.entries(), QStringList()) << "looking for leftovers makes nothing";

    std::shared_ptr<GoogleRunEndpoint> first = startEndpoint(clock);
    std::shared_ptr<GoogleRunEndpoint> second = startEndpoint(clock);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(runtime.entries(), QStringList{u"quorvel-mcp"_s});
    // Another process's start meanwhile: the runs are served, so their configurations stay.
    GoogleRunEndpoint::removeLeftovers();
    EXPECT_TRUE(QFile::exists(first->configFile()) && QFile::exists(second->configFile()));
    first.reset();
    EXPECT_EQ(runtime.entries(), QStringList{u"quorvel-mcp"_s}) << "another run is still served from it";
    second.reset();
    EXPECT_EQ(runtime.entries(), QStringList()) << "the last run takes the folder with it";

    // A run still alive when the app quits: its configuration (with its bearer) and the folder go at the quit.
    std::shared_ptr<GoogleRunEndpoint> alive = startEndpoint(clock);
    ASSERT_TRUE(alive);
    const QString config = alive->configFile();
    ASSERT_TRUE(QFile::exists(config));
    GoogleRunEndpoint::removeAtQuit();
    EXPECT_FALSE(QFile::exists(config));
    EXPECT_EQ(runtime.entries(), QStringList());
    alive.reset();
    EXPECT_EQ(runtime.entries(), QStringList());
}

// The app as a user starts and quits it: what a killed run left is cleared at the start, a run served in
// between (the Claude Code probe's endpoint mode) goes with its run, and the quit leaves the runtime folder
// without the runs' folder.
TEST(GoogleRunFolderQuitTest, TheRealQuitLeavesNoRunsFolderInTheRuntimeFolder)
{
    struct Launch
    {
        const char *what;
        QStringList arguments;
    };
    const Launch launches[] = {
        {"a plain start", {}},
        {"a start that serves a run", {u"--probe-claude-code"_s, u"google"_s}},
    };
    for (const Launch &run : launches) {
        SCOPED_TRACE(run.what);
        AppLaunch launch(AppLaunch::Display::Offscreen);
        ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
        // A killed run's configuration, with its bearer, and the lock its process held.
        const QString runsFolder = launch.homeFile(u"run/quorvel-mcp"_s);
        const QString leftover = FolderOwners::ofADeadOwner(runsFolder, u"run-Ab12Cd"_s);
        ASSERT_FALSE(leftover.isEmpty());
        QFile::setPermissions(runsFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(leftover, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile config(leftover + u"/mcp.json"_s);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"({"mcpServers":{}})");
        config.close();

        ASSERT_TRUE(launch.start(run.arguments)) << launch.problem().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !QFile::exists(leftover) || launch.app().state() == QProcess::NotRunning; }, 120000))
            << launch.output().toStdString();
        ASSERT_FALSE(QFile::exists(leftover)) << launch.output().toStdString();
        if (!run.arguments.isEmpty())
            ASSERT_TRUE(launch.waitForReportLine(u"claude-code.txt"_s, [](const QString &line) {
                return line.endsWith(u"  PASS google"_s) || line.endsWith(u"  FAIL google"_s);
            })) << launch.output().toStdString();
        // As at logout: the app quits through its own clean-up.
        ::kill(pid_t(launch.pid()), SIGTERM);
        ASSERT_TRUE(launch.waitForQuit(60000)) << launch.output().toStdString();
        EXPECT_EQ(launch.app().exitCode(), 0) << launch.output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(runsFolder))
            << QDir(runsFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
    }
}

} // namespace
} // namespace quorvel::test
