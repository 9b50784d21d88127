// Sign Out in the launched app while the desktop's keyring takes calls and never answers, as a hung or restarting
// secret service does: the window shows the signed-out state at once, though the keyring still holds the sign-in;
// the next start, with the same settings and a keyring that answers and still holds it, comes up signed out and
// reads nothing of the account.
#include "WalkAccounts.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The key the app keeps its sign-in under for the backend double's address.
QString sessionKey(const BackendDouble &backend)
{
    return u"sb-%1-auth-token"_s.arg(backend.url().host().section(u'.', 0, 0));
}

bool readTheAccount(const BackendDouble &backend)
{
    for (const RecordedRequest &request : backend.requests())
        if (request.path.startsWith("/rest/v1/journal_entries") && request.header("Authorization").startsWith("Bearer "))
            return true;
    return false;
}

// The moment the test saw each report line holding one of `markers` (first sight only).
struct LineClock
{
    explicit LineClock(QStringList markers)
        : markers(std::move(markers))
    {
        clock.start();
    }
    std::function<void(const QString &)> watcher()
    {
        return [this](const QString &line) {
            for (const QString &marker : std::as_const(markers))
                if (line.contains(marker) && !seenAt.contains(marker))
                    seenAt.insert(marker, clock.elapsed());
        };
    }
    QStringList markers;
    QElapsedTimer clock;
    QHash<QString, qint64> seenAt;
};

ControlWalkPlan scripted(const QStringList &steps, bool stalling)
{
    ControlWalkPlan plan{.seed = 5,
                         .presses = int(steps.size()),
                         .script = steps,
                         .onlyScript = true,
                         .ceilingMs = 240000,
                         .cycle = true,
                         // Long enough for the old wait on the keyring's two removals (25 s each) to show.
                         .stepTurns = 600,
                         .restEvery = 0,
                         .stallingServices = stalling};
    return plan;
}

TEST(SignOutOverStalledKeyringLaunchTest, TheWindowSignsOutAtOnceAndTheNextStartStaysSignedOut)
{
    const QString confirm = u"signOutConfirmConfirm"_s;
    const QString welcome = u"createAccountButton"_s;
    // The first run's settings, kept past its home.
    QTemporaryDir settingsFolder;
    ASSERT_TRUE(settingsFolder.isValid());
    {
        BackendDouble backend;
        AppLaunch launch;
        ASSERT_FALSE(launch.missingTool()) << launch.problem().toStdString();
        ASSERT_TRUE(walk_accounts::stageUsedAccount(launch, backend, 5, 5)) << launch.problem().toStdString();
        backend.on("POST", "/auth/v1/logout", ScriptedReply{.status = 204, .body = {}, .headers = {}});
        ControlWalkPlan plan = scripted({u"press:\"Tuvo Cortivane\""_s, u"press:settingsActionItem"_s,
                                         u"press:settingsRow_account"_s, u"press:signOutButton"_s, u"press:"_s + confirm,
                                         u"hover:"_s + welcome},
                                        true);
        LineClock lines({confirm, welcome});
        plan.onReportLine = lines.watcher();
        ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
        ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
        const ControlWalkResult result = finishControlWalk(launch, plan);
        EXPECT_TRUE(result.appAlive) << result.faults().toStdString() << '\n' << result.tail.toStdString();
        EXPECT_TRUE(result.missing.isEmpty()) << result.missing.join(u", "_s).toStdString() << '\n'
                                              << result.tail.toStdString();
        EXPECT_FALSE(backend.requestsTo("POST", "/auth/v1/logout").isEmpty()) << result.tail.toStdString();
        ASSERT_TRUE(lines.seenAt.contains(confirm)) << result.tail.toStdString();
        ASSERT_TRUE(lines.seenAt.contains(welcome)) << "the welcome screen never showed after Sign Out\n"
                                                    << result.tail.toStdString();
        // The walk's turns and the report's polling take part of it; the keyring's 25 s bound is far past it.
        RecordProperty("welcomeAfterSignOutMs", int(lines.seenAt.value(welcome) - lines.seenAt.value(confirm)));
        EXPECT_LT(lines.seenAt.value(welcome) - lines.seenAt.value(confirm), 5000) << result.tail.toStdString();
        // The stalled keyring never removed the sign-in: what the next start must not restore.
        const std::optional<QByteArray> kept = launch.keyringEntry(sessionKey(backend));
        EXPECT_TRUE(kept && !kept->isEmpty()) << "the keyring no longer holds the sign-in: the test shows nothing";
        launch.stop();
        const QString settings = launch.homeFile(u"xdg_config_home/Quorvel"_s);
        ASSERT_TRUE(QFileInfo::exists(settings + u"/ended-sign-ins"_s)) << "nothing kept the sign-out beside the settings";
        for (const QString &name : QDir(settings).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(settings + u'/' + name, settingsFolder.filePath(name))) << name.toStdString();
    }

    // The same person's settings and a keyring that answers and still holds the sign-in.
    BackendDouble backend;
    AppLaunch launch;
    ASSERT_TRUE(walk_accounts::stageUsedAccount(launch, backend, 5, 5)) << launch.problem().toStdString();
    const QString ownSettings = launch.homeFile(u"xdg_config_home/Quorvel"_s);
    ASSERT_TRUE(QDir().mkpath(ownSettings));
    for (const QString &name : QDir(settingsFolder.path()).entryList(QDir::Files)) {
        QFile::remove(ownSettings + u'/' + name);
        ASSERT_TRUE(QFile::copy(settingsFolder.filePath(name), ownSettings + u'/' + name)) << name.toStdString();
    }
    ControlWalkPlan plan = scripted({u"hover:"_s + welcome}, false);
    plan.stepTurns = 200;
    ASSERT_TRUE(prepareControlWalk(launch, plan)) << launch.problem().toStdString();
    ASSERT_TRUE(launch.start({})) << launch.problem().toStdString();
    const ControlWalkResult result = finishControlWalk(launch, plan);
    launch.stop();
    EXPECT_TRUE(result.appAlive) << result.tail.toStdString();
    EXPECT_TRUE(result.missing.isEmpty()) << "the next start did not come up signed out\n" << result.tail.toStdString();
    EXPECT_FALSE(readTheAccount(backend)) << signed_in_app::askedPaths(backend) << '\n' << launch.output().toStdString();
}

} // namespace
} // namespace quorvel::test
