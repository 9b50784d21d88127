#include "../integrations/ClaudeStub.h"

#include "BackendServiceFixture.h"
#include "QmlHarness.h"
#include "TaskRunner.h"

#include "ClaudeCodeProjectSheetState.h"
#include "ClaudeCodeSettingsPageState.h"
#include "integrations/ClaudeCodeBridge.h"
#include "integrations/PowerAssertion.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"
#include "ResidentMemory.h"
#include "processes/ChildPrograms.h"

#include <QtCore/QTimer>

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// ---- the project sheet -------------------------------------------------------------------------

TEST(ClaudeCodeProjectSheetTest, AliasesAreSplitTrimmedAndKeptInOrder)
{
    EXPECT_EQ(ClaudeCodeProjectSheetState::aliasesFrom(u"api, Backend ,, api"_s), (QStringList{u"api"_s, u"Backend"_s, u"api"_s}));
    EXPECT_TRUE(ClaudeCodeProjectSheetState::aliasesFrom(u" , ,\t,"_s).isEmpty());
}

TEST(ClaudeCodeProjectSheetTest, BranchNamesGitWouldRefuseCannotBeSaved)
{
    for (const char *good : {"main", "develop", "release/2.0", "feature-x", "v1.2"})
        EXPECT_TRUE(ClaudeCodeProjectSheetState::isValidBranchName(QString::fromUtf8(good))) << good;
    for (const char *bad : {"", "-rf", "--upload-pack=x", "a..b", "a b", " main", "x@{1}", "@", "/x", "x/", "a//b", ".hidden",
                            "a/.b", "x.lock", "x.", "a~1", "a^", "a:b", "a?", "a*", "a[", "a\\b", "a\tb"})
        EXPECT_FALSE(ClaudeCodeProjectSheetState::isValidBranchName(QString::fromUtf8(bad))) << bad;
}

TEST(ClaudeCodeProjectSheetTest, CommitCancelAndRemove)
{
    CCProject project{QUuid::createUuid(), u"App"_s, {u"a"_s, u"b"_s}, u"/home/a/app"_s, u"main"_s, u"me/app"_s};
    std::optional<std::optional<CCProject>> done;
    int deletes = 0;
    ClaudeCodeProjectSheetState::Callbacks callbacks{[&](std::optional<CCProject> p) { done.emplace(p); }, [&] { ++deletes; }};
    ClaudeCodeProjectSheetState sheet(project, false, callbacks);
    EXPECT_EQ(sheet.aliasText(), u"a, b"_s);
    EXPECT_EQ(sheet.confirmTitle(), u"Save"_s);
    sheet.setName(u"   "_s);
    EXPECT_FALSE(sheet.canCommit());
    sheet.commit();
    EXPECT_FALSE(done);
    sheet.setName(u"  Backend app\t"_s);
    sheet.setAliasText(u"api, Backend ,, api"_s);
    sheet.setDefaultBranch(u"-x"_s);
    EXPECT_FALSE(sheet.canCommit());
    EXPECT_FALSE(sheet.branchError().isEmpty());
    sheet.setDefaultBranch(u"develop"_s);
    sheet.commit();
    ASSERT_TRUE(done && *done);
    EXPECT_EQ((*done)->name, u"Backend app"_s);
    EXPECT_EQ((*done)->aliases, (QStringList{u"api"_s, u"Backend"_s, u"api"_s}));
    EXPECT_EQ((*done)->id, project.id);
    EXPECT_EQ((*done)->githubRepo, u"me/app"_s);
    sheet.cancel();
    EXPECT_EQ(*done, std::nullopt);
    sheet.remove();
    EXPECT_EQ(deletes, 1);

    ClaudeCodeProjectSheetState fresh(project, true, callbacks);
    EXPECT_EQ(fresh.confirmTitle(), u"Add"_s);
    fresh.remove();
    EXPECT_EQ(deletes, 1) << "a new project has nothing to remove";
}

class ClaudeCodeRepositoryFolderTest : public TempFolderTest
{
};

TEST_F(ClaudeCodeRepositoryFolderTest, AFolderBecomesAProjectWithItsOriginsBranch)
{
    const QString repo = pathTo(u"MyApp"_s);
    QDir().mkpath(repo + u"/.git/refs/remotes/origin"_s);
    CCProject project = ClaudeCodeProjectSheetState::fromRepositoryFolder(repo);
    EXPECT_EQ(project.name, u"MyApp"_s);
    EXPECT_EQ(project.aliases, QStringList{u"myapp"_s});
    EXPECT_EQ(project.repoPath, repo);
    EXPECT_EQ(project.defaultBranch, u"main"_s) << "no origin HEAD";
    EXPECT_EQ(project.githubRepo, std::nullopt);
    EXPECT_FALSE(project.id.isNull());
    QFile head(repo + u"/.git/refs/remotes/origin/HEAD"_s);
    ASSERT_TRUE(head.open(QIODevice::WriteOnly));
    head.write("ref: refs/remotes/origin/develop\n");
    head.close();
    EXPECT_EQ(ClaudeCodeProjectSheetState::fromRepositoryFolder(repo).defaultBranch, u"develop"_s);
}

// ---- the page ----------------------------------------------------------------------------------

class ExposedBridge : public ClaudeCodeBridge
{
public:
    using ClaudeCodeBridge::ClaudeCodeBridge;
    using ClaudeCodeBridge::setRunningJobs;
};

nlohmann::ordered_json jobRow(int index, const char *status)
{
    return {{"id", QUuid(QStringLiteral("6f1b2c3d-0000-4000-8000-%1").arg(index, 12, 10, QChar(u'0'))).toString(QUuid::WithoutBraces).toStdString()},
            {"project_id", "6f1b2c3d-0000-4000-8000-00000000000a"},
            {"kind", "code"},
            {"mode", "build"},
            {"task", "Task " + std::to_string(index)},
            {"status", status}};
}

class ClaudeCodeSettingsPageTest : public ClaudeStubTest
{
protected:
    ClaudeCodeSettingsPageTest()
    {
        backend.on("POST", "/rest/v1/cc_bridges", ScriptedReply::json(201, nlohmann::ordered_json::array()));
        backend.on("POST", "/rest/v1/cc_projects", ScriptedReply::json(201, nlohmann::ordered_json::array()));
        backend.on("DELETE", "/rest/v1/cc_projects", ScriptedReply::json(204, nullptr));
    }

    ExposedBridge &bridge()
    {
        if (!m_bridge) {
            m_cli = makeCli();
            ClaudeCodeBridge::Collaborators collaborators;
            collaborators.cli = m_cli.get();
            collaborators.service = std::make_shared<ClaudeCodeService>(rig.client, rig.clock);
            collaborators.clock = &rig.clock;
            collaborators.watchUser = [](QObject *, ClaudeCodeBridge::UserHandler) {};
            collaborators.idleTime = []() -> QCoro::Task<std::chrono::milliseconds> { co_return 0s; };
            collaborators.deviceName = []() -> QCoro::Task<QString> { co_return u"studio"_s; };
            collaborators.appVersion = u"3.4"_s;
            collaborators.ownerName = [] { return u"Sam"_s; };
            collaborators.keepAwake = [] { return std::make_unique<PowerAssertion>(PowerAssertion::jobReason, QDBusConnection(u"none"_s)); };
            collaborators.home = folder();
            collaborators.dataFolder = pathTo(u"data"_s);
            collaborators.journalPath = pathTo(u"data/jobs.json"_s);
            collaborators.configFolder = pathTo(u"config"_s);
            m_bridge = std::make_unique<ExposedBridge>(preferences, std::move(collaborators));
        }
        return *m_bridge;
    }

    ClaudeCodeSettingsPageState &page()
    {
        if (!m_page)
            m_page = std::make_unique<ClaudeCodeSettingsPageState>(bridge());
        return *m_page;
    }

    // Signs in with the switch on and waits for the first heartbeat pass.
    void runBridge()
    {
        // Replies given before the first read queue up, so the empty lists only stand in for unscripted ones.
        if (!projectsScripted)
            backend.on("GET", "/rest/v1/cc_projects", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        if (!jobsScripted)
            backend.on("GET", "/rest/v1/cc_jobs", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        projectsScripted = jobsScripted = true;
        preferences.setBool(ClaudeCodeBridge::enabledKey, true);
        bridge().userChanged(QUuid(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s));
        ASSERT_TRUE(test::waitUntil([&] { return bridge().statusLine() != u"Starting…"_s; }, 10000));
        ASSERT_EQ(bridge().lastError(), std::nullopt) << bridge().statusLine().toStdString() << " " << bridge().lastError()->toStdString();
    }

    // Moves virtual time a second at a time until the condition holds (a tick that is still talking to
    // the backend lets the next second pass without it).
    bool ticksUntil(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor([&] {
            if (condition())
                return true;
            rig.clock.advance(1s);
            return condition();
        }, 20000);
    }

    void withProjects()
    {
        projectsScripted = true;
        backend.on("GET", "/rest/v1/cc_projects",
                   ScriptedReply::json(200, nlohmann::ordered_json::array(
                                                {{{"id", "6f1b2c3d-0000-4000-8000-00000000000a"},
                                                  {"name", "App"},
                                                  {"aliases", {"app", "the app"}},
                                                  {"repo_path", "/home/sam/src/app"},
                                                  {"default_branch", "main"}},
                                                 {{"id", "6f1b2c3d-0000-4000-8000-00000000000b"},
                                                  {"name", "Website"},
                                                  {"aliases", nlohmann::ordered_json::array()},
                                                  {"repo_path", "/home/sam/src/a-rather-long-folder-name/website"},
                                                  {"default_branch", "main"}}})));
    }

    QQuickWindow *show()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.engine().rootContext()->setContextProperty(u"testPageState"_s, &page());
        QQuickWindow *window = harness.loadInline(R"(
            import QtQuick
            import QtQuick.Controls
            import TuvoCortivane
            import TuvoCortivane.Settings
            ApplicationWindow {
                width: 620; height: 900; visible: true
                ClaudeCodeSettingsPage { anchors.fill: parent; anchors.margins: 16; pageState: testPageState }
            }
        )");
        if (!window && test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        return window;
    }

    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    BackendServiceRig rig{u"anon-cc"_s};
    BackendDouble &backend = rig.backend;
    InMemoryPreferences preferences;
    bool projectsScripted = false;
    bool jobsScripted = false;
    std::unique_ptr<ClaudeCLI> m_cli;
    std::unique_ptr<ExposedBridge> m_bridge;
    std::unique_ptr<ClaudeCodeSettingsPageState> m_page;
    // Gone before the page state it shows.
    QmlHarness harness;
};

TEST_F(ClaudeCodeSettingsPageTest, ToolRowsAndTheTokenBlock)
{
    EXPECT_EQ(page().statusLine(), u"Off"_s);
    EXPECT_FALSE(page().installed());
    EXPECT_TRUE(page().installedText().startsWith(u"Claude Code isn't installed. Install it from https://"_s));
    EXPECT_EQ(page().signedInText(), u"No"_s);
    EXPECT_TRUE(page().showTokenBlock());

    const QString claude = writeClaude(true);
    runTask(bridge().refreshInfo());
    EXPECT_EQ(page().installedText(), u"2.1.3 · "_s + claude);
    EXPECT_EQ(page().signedInText(), u"Yes"_s);
    EXPECT_FALSE(page().showTokenBlock()) << "signed in by its own login, no token stored";
    runTask(bridge().setToken(u"tok"_s));
    runTask(bridge().refreshInfo());
    EXPECT_EQ(page().signedInText(), u"Yes (token saved here)"_s);
    EXPECT_TRUE(page().showTokenBlock());

    page().setTokenDraft(u"  \t"_s);
    EXPECT_FALSE(page().canSaveToken());
    page().setTokenDraft(u" new\ntoken "_s);
    EXPECT_TRUE(page().canSaveToken());
    page().saveToken();
    EXPECT_EQ(page().tokenDraft(), QString());
    ASSERT_TRUE(test::waitUntil([&] { return secrets.contents().value(ClaudeCLI::tokenKey) == "newtoken"; }, 10000));
    page().removeToken();
    ASSERT_TRUE(test::waitUntil([&] { return !page().hasToken() && !secrets.contents().contains(ClaudeCLI::tokenKey); }, 10000));
}

// A keyring that does not take the change: the page says so and shows the token as the keyring holds it, which
// is what the next start finds.
TEST_F(ClaudeCodeSettingsPageTest, ATokenTheKeyringKeptIsShownAsKept)
{
    writeClaude(false);
    runTask(bridge().setToken(u"tok"_s));
    runTask(bridge().refreshInfo());
    ASSERT_TRUE(page().hasToken());

    secrets.setFailing(true);
    page().removeToken();
    ASSERT_TRUE(test::waitUntil([&] { return !page().tokenError().isEmpty(); }, 10000)) << "the failed removal was not said";
    EXPECT_EQ(page().tokenError(), ClaudeCodeSettingsPageState::tokenNotRemovedSentence);
    secrets.setFailing(false);
    runTask(bridge().refreshInfo());
    EXPECT_TRUE(page().hasToken()) << "shown as removed while the keyring still holds it";
    EXPECT_EQ(secrets.contents().value(ClaudeCLI::tokenKey), "tok");

    secrets.setFailing(true);
    page().setTokenDraft(u"newer"_s);
    page().saveToken();
    ASSERT_TRUE(test::waitUntil([&] { return page().tokenError() == ClaudeCodeSettingsPageState::tokenNotSavedSentence; }, 10000));
    EXPECT_EQ(page().tokenDraft(), u"newer"_s) << "the pasted token was dropped";
    secrets.setFailing(false);
    page().removeToken();
    ASSERT_TRUE(test::waitUntil([&] { return !page().hasToken() && !secrets.contents().contains(ClaudeCLI::tokenKey); }, 10000));
    EXPECT_TRUE(page().tokenError().isEmpty());
}

TEST_F(ClaudeCodeSettingsPageTest, ClosingWhileTheToolAnswersEndsItsChildAndResumesIntoNothing)
{
    const QByteArray release = pathTo(u"release"_s).toUtf8();
    const QString group = pathTo(u"group"_s);
    const QString calls = pathTo(u"calls"_s);
    // Holds its version answer until the test lets it go.
    writeScript(u".local/bin/claude"_s, "echo \"$1\" >> '" + calls.toUtf8() + "'\n"
                "case \"$1\" in\n"
                "  --version) echo $$ > '" + group.toUtf8() + ".new'; mv '" + group.toUtf8() + ".new' '" + group.toUtf8() + "'\n"
                "     while [ ! -f '" + release + "' ]; do sleep 0.02; done\n"
                "     echo '2.1.3 (Claude Code)' ;;\n"
                "  auth) echo '{\"loggedIn\": true}' ;;\nesac\n");
    page().load();
    pid_t leader = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        QFile file(group);
        leader = file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
        return leader > 0;
    }, 10000));
    ASSERT_EQ(::getpgid(leader), leader) << "the stand-in leads a group of its own";

    m_page.reset();
    m_bridge.reset();
    m_cli.reset();
    const auto groupGone = [leader] { return ::kill(-leader, 0) != 0 && errno == ESRCH; };
    const bool endedWithTheTool = test::waitUntil(groupGone, 10000);
    // Let it answer; it has nobody left to answer to.
    QFile(QString::fromUtf8(release)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(test::waitUntil(groupGone, 10000));
    EXPECT_TRUE(endedWithTheTool) << "the stand-in's group outlived the tool";
    // Reaped, the child wakes its probe on the next turn of the event loop: it asks nothing more.
    for (int turn = 0; turn < 3; ++turn)
        settle();
    QFile log(calls);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "--version\n");
}

// While the tool is asked (a slow or hanging one) its rows say so instead of "isn't installed" and "No",
// the account's projects arrive from the backend without waiting for it, and showing the page again
// joins the check that is out rather than starting another probe.
TEST_F(ClaudeCodeSettingsPageTest, WhileTheToolIsAskedItsRowsSayCheckingAndTheProjectsCome)
{
    const QByteArray release = pathTo(u"release"_s).toUtf8();
    const QString calls = pathTo(u"calls"_s);
    writeScript(u".local/bin/claude"_s, "echo \"$1\" >> '" + calls.toUtf8() + "'\n"
                "case \"$1\" in\n"
                "  --version) while [ ! -f '" + release + "' ]; do sleep 0.02; done\n"
                "     echo '2.1.3 (Claude Code)' ;;\n"
                "  auth) echo '{\"loggedIn\": true}' ;;\nesac\n");
    withProjects();
    QQuickWindow *window = show();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(calls); }, 10000)) << "the page asked the tool";
    ASSERT_TRUE(test::waitUntil([&] { return page().projects().size() == 2; }, 10000)) << "the projects wait for the tool";
    settle();
    const auto rowValue = [&](const QString &row) {
        QQuickItem *item = harness.findVisualItem(row);
        return item && item->isVisible() ? item->property("value").toString() : u"(hidden)"_s;
    };
    EXPECT_EQ(rowValue(u"installedRow"_s), u"Checking…"_s);
    EXPECT_EQ(rowValue(u"signedInRow"_s), u"Checking…"_s);
    EXPECT_FALSE(harness.findVisualItem(u"notInstalledText"_s)->isVisible());
    EXPECT_FALSE(harness.findVisualItem(u"noProjectsText"_s)->isVisible());

    // Shown again while the check is out, and a page of another window: no second probe.
    page().load();
    ClaudeCodeSettingsPageState another(bridge());
    another.load();
    ASSERT_TRUE(test::waitUntil([&] { return backend.requestsTo("GET", "/rest/v1/cc_projects").size() >= 3; }, 10000));
    QFile(QString::fromUtf8(release)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(test::waitUntil([&] { return !bridge().isCheckingInfo(); }, 20000));
    EXPECT_EQ(page().installedText(), u"2.1.3 · "_s + pathTo(u".local/bin/claude"_s));
    EXPECT_EQ(page().signedInText(), u"Yes"_s);
    QFile log(calls);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "--version\nauth\n") << "one probe for three showings";
}

// A tool whose version output is huge or never ends: what is read stays bounded, the window keeps
// answering, the tool is ended, and the row shows a version of at most 64 characters.
TEST_F(ClaudeCodeSettingsPageTest, AFloodingVersionIsBoundedAndTheWindowAnswers)
{
    const struct
    {
        const char *why;
        QByteArray version;
    } cases[] = {
        {"64 MB on one line", "head -c 67108864 /dev/zero | tr '\\0' '7'"},
        {"without end, ignoring the terminate", "trap '' TERM; tr '\\0' '7' < /dev/zero"},
    };
    writeClaude(true);
    QQuickWindow *window = show();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return bridge().info().version == u"2.1.3"_s && !bridge().isCheckingInfo(); }, 20000));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        writeScript(u".local/bin/claude"_s, "case \"$1\" in\n  --version) " + c.version + " ;;\n"
                    "  auth) echo '{\"loggedIn\": true}' ;;\nesac\n");
        settle();
        const double before = residentMegabytes();
        // The window answers while the tool floods: what was posted to it meanwhile is taken in turn. (How
        // long a turn may take is a benchmark's figure, not this test's.)
        int answered = 0;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] { answered += bridge().isCheckingInfo() ? 1 : 0; });
        turns.start();
        double peak = before;
        page().load();
        ASSERT_TRUE(bridge().isCheckingInfo());
        ASSERT_TRUE(test::waitUntil([&] {
            peak = std::max(peak, residentMegabytes());
            return bridge().info().path && !bridge().isCheckingInfo();
        }, 60000));
        turns.stop();
        EXPECT_LT(peak - before, 20.0) << "resident memory grew from " << before << " MB to " << peak << " MB";
        EXPECT_GT(answered, 0) << "the window stood still while the tool was asked";
        ASSERT_TRUE(bridge().info().version.has_value());
        EXPECT_LE(bridge().info().version->size(), 64);
        EXPECT_TRUE(bridge().info().version->startsWith(u"7777"_s));
        settle();
        EXPECT_LE(harness.findVisualItem(u"installedRow"_s)->property("value").toString().section(u" · "_s, 0, 0).size(), 64);
        EXPECT_EQ(page().signedInText(), u"Yes"_s);
        EXPECT_TRUE(test::waitUntil([] { return ChildPrograms::shared().count() == 0; }, 10000)) << "the tool was ended";
    }
}

TEST_F(ClaudeCodeSettingsPageTest, JobsShowRunningOnceAndAtMostSixRecent)
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int i = 1; i <= 8; ++i)
        rows.push_back(jobRow(i, i == 2 ? "running" : i == 3 ? "failed" : "done"));
    EXPECT_TRUE(page().showNoJobs());
    jobsScripted = true;
    backend.on("GET", "/rest/v1/cc_jobs", ScriptedReply::json(200, rows));
    runBridge();
    bridge().setRunningJobs({CCJob::fromJson(jobRow(2, "running"))});
    const QVariantList running = page().runningJobs();
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(running[0].toMap().value(u"task"_s), u"Running: Task 2"_s);
    EXPECT_EQ(running[0].toMap().value(u"progress"_s), u"…"_s);
    const QVariantList recent = page().recentJobs();
    ASSERT_EQ(recent.size(), 6);
    EXPECT_EQ(recent[0].toMap().value(u"task"_s), u"Task 1"_s);
    EXPECT_EQ(recent[1].toMap().value(u"task"_s), u"Task 3"_s);
    EXPECT_EQ(recent[1].toMap().value(u"status"_s), u"Didn't finish"_s);
    EXPECT_EQ(recent[5].toMap().value(u"task"_s), u"Task 7"_s);
    EXPECT_FALSE(page().showNoJobs());
}

TEST_F(ClaudeCodeSettingsPageTest, ProjectsAddEditSaveAndRemove)
{
    withProjects();
    runBridge();
    const QVariantList projects = page().projects();
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0].toMap().value(u"aliases"_s), u"Also: app, the app"_s);
    EXPECT_EQ(projects[0].toMap().value(u"chats"_s), u"0 chats"_s);
    EXPECT_EQ(projects[1].toMap().value(u"aliases"_s), QString());

    runTask(page().addRepositoryFolderAsync(pathTo(u"plain"_s)));
    EXPECT_EQ(page().saveError(), u"That folder isn't a git repository."_s);
    EXPECT_EQ(page().sheet(), nullptr);

    page().editProject(0);
    ASSERT_NE(page().sheet(), nullptr);
    EXPECT_FALSE(page().sheet()->isNew());
    page().sheet()->setName(u"App two"_s);
    page().sheet()->commit();
    EXPECT_EQ(page().sheet(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return backend.requestsTo("POST", "/rest/v1/cc_projects").size() == 1; }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return page().saveError().isEmpty(); }, 10000));
    EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/cc_projects").first().json().at("name"), "App two");

    page().editProject(1);
    page().sheet()->remove();
    ASSERT_TRUE(test::waitUntil([&] { return backend.requestsTo("DELETE", "/rest/v1/cc_projects").size() == 1; }, 10000));
    EXPECT_TRUE(QByteArray::fromPercentEncoding(backend.requestsTo("DELETE", "/rest/v1/cc_projects").first().rawQuery)
                    .contains("id=eq.6f1b2c3d-0000-4000-8000-00000000000b"));

    bridge().userChanged(std::nullopt);
    page().editProject(0);
    page().sheet()->commit();
    ASSERT_TRUE(test::waitUntil([&] { return !page().saveError().isEmpty(); }, 10000));
    EXPECT_EQ(page().saveError(), u"Couldn't save: You're signed out. Sign in to Tuvo again."_s);
}

TEST_F(ClaudeCodeSettingsPageTest, Pictures)
{
    QQuickWindow *window = show();
    ASSERT_NE(window, nullptr);
    settle();
    EXPECT_TRUE(harness.findItem(u"tokenBlock"_s)->isVisible());
    harness.saveGrab(u"claude-code-settings-off-not-installed"_s);

    writeClaude(false);
    runBridge();
    ASSERT_TRUE(test::waitUntil([&] { return page().statusLine() == u"On, but Claude Code isn't signed in"_s; }, 10000));
    page().setTokenDraft(u"sk-ant-oat01-pasted"_s);
    settle();
    harness.saveGrab(u"claude-code-settings-on-token-block"_s);

    writeClaude(true);
    withProjects();
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int i = 1; i <= 4; ++i)
        rows.push_back(jobRow(i, i == 1 ? "awaiting_confirmation" : i == 2 ? "done" : i == 3 ? "failed" : "expired"));
    backend.on("GET", "/rest/v1/cc_jobs", ScriptedReply::json(200, rows));
    // Ticks go by (each claim reaches the backend between them) until the next heartbeat pass.
    ASSERT_TRUE(ticksUntil([&] { return page().statusLine() == u"On"_s && page().projects().size() == 2; }));
    bridge().setRunningJobs({CCJob::fromJson(jobRow(9, "running"))});
    settle();
    EXPECT_FALSE(harness.findItem(u"tokenBlock"_s)->isVisible());
    harness.saveGrab(u"claude-code-settings-on-projects-jobs"_s);

    const QString repo = pathTo(u"src/Notebook"_s);
    QDir().mkpath(repo + u"/.git"_s);
    runTask(page().addRepositoryFolderAsync(repo));
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return harness.findItem(u"claudeCodeProjectSheet"_s) && harness.findItem(u"claudeCodeProjectSheet"_s)->isVisible(); }, 5000));
    harness.saveGrab(u"claude-code-project-sheet-new"_s);
    page().sheet()->cancel();
    page().editProject(0);
    page().sheet()->setDefaultBranch(u"-oops"_s);
    settle();
    harness.saveGrab(u"claude-code-project-sheet-existing"_s);
    page().sheet()->cancel();
    (void)window;
}

TEST_F(ClaudeCodeSettingsPageTest, AClaimedJobRunsThenShowsItsStatus)
{
    const QByteArray go = pathTo(u"go"_s).toUtf8();
    writeScript(u".local/bin/claude"_s,
                "case \"$1\" in\n  --version) echo '2.1.3 (Claude Code)' ;;\n  auth) echo '{\"loggedIn\": true}' ;;\n"
                "  *) cat > /dev/null\n"
                "     printf '%s\\n' '{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"tool_use\",\"name\":\"Grep\"}]}}'\n"
                "     while [ ! -f '" + go + "' ]; do sleep 0.02; done\n"
                "     printf '%s\\n' '{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"It is.\"}' ;;\nesac\n");
    nlohmann::ordered_json job = jobRow(7, "running");
    job["kind"] = "ask";
    job["mode"] = "plan";
    job["task"] = "Is the login fix merged yet?";
    job["session_id"] = "0f1e2d3c-4b5a-4968-8776-655443322110";
    bool claimed = false;
    backend.on("POST", "/functions/v1/cc-bridge", [&](const RecordedRequest &request) {
        const nlohmann::ordered_json body = request.json();
        if (body.value("action", "") == "claim" && body.value("lane", "") == "ask" && !claimed) {
            claimed = true;
            return ScriptedReply::json(200, {{"job", job}, {"project", {{"id", "6f1b2c3d-0000-4000-8000-00000000000a"}, {"name", "App"},
                                                                        {"aliases", nlohmann::ordered_json::array()},
                                                                        {"repo_path", "/home/sam/src/app"}, {"default_branch", "main"}}}});
        }
        if (body.value("action", "") == "claim")
            return ScriptedReply::json(200, nlohmann::ordered_json::object());
        return ScriptedReply::json(200, {{"ok", true}, {"cancel_requested", false}});
    });
    nlohmann::ordered_json recent = nlohmann::ordered_json::array();
    jobsScripted = true;
    backend.on("GET", "/rest/v1/cc_jobs", [&](const RecordedRequest &request) {
        return ScriptedReply::json(200, request.rawQuery.contains("status=eq.running") ? nlohmann::ordered_json::array() : recent);
    });
    withProjects();
    QQuickWindow *window = show();
    ASSERT_NE(window, nullptr);
    runBridge();

    // The run's first tick publishes its label.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (page().runningJobs().size() == 1 && page().runningJobs().first().toMap().value(u"progress"_s) == u"Searching the code"_s)
            return true;
        clock.advance(1s);
        return false;
    }, 10000));
    settle();
    EXPECT_EQ(page().runningJobs().first().toMap().value(u"task"_s), u"Running: Is the login fix merged yet?"_s);
    harness.saveGrab(u"claude-code-settings-job-running"_s);

    job["status"] = "done";
    recent = nlohmann::ordered_json::array({job});
    QFile(QString::fromUtf8(go)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!page().recentJobs().isEmpty())
            return true;
        clock.advance(1s);
        return false;
    }, 20000));
    settle();
    EXPECT_TRUE(page().runningJobs().isEmpty());
    EXPECT_EQ(page().recentJobs().first().toMap().value(u"status"_s), CCJobStatuses::label(CCJobStatus::done));
    harness.saveGrab(u"claude-code-settings-job-done"_s);
    (void)window;
}

TEST_F(ClaudeCodeSettingsPageTest, ChatCountsLastReadAndSuggestions)
{
    const QString app = pathTo(u"src/app"_s);
    const QString tool = pathTo(u"src/tool"_s);
    QDir().mkpath(app + u"/.git"_s);
    QDir().mkpath(tool + u"/.git"_s);
    QDir().mkpath(pathTo(u"src/plain"_s));
    projectsScripted = true;
    backend.on("GET", "/rest/v1/cc_projects",
               ScriptedReply::json(200, nlohmann::ordered_json::array({{{"id", "6f1b2c3d-0000-4000-8000-00000000000a"},
                                                                        {"name", "App"},
                                                                        {"aliases", nlohmann::ordered_json::array()},
                                                                        {"repo_path", app.toStdString()},
                                                                        {"default_branch", "main"}}})));
    backend.on("POST", "/rest/v1/cc_sessions", ScriptedReply::json(201, nlohmann::ordered_json::array()));
    const auto chat = [&](int n, const QString &cwd, int minutesAgo) {
        const QString path = pathTo(u"config/Claude/claude-code-sessions/local_%1.json"_s.arg(n));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        nlohmann::ordered_json body{{"cliSessionId", "chat-" + std::to_string(n)}, {"cwd", cwd.toStdString()}, {"title", "Chat"},
                                    {"lastActivityAt", rig.clock.now().addSecs(-60 * minutesAgo).toMSecsSinceEpoch()}};
        file.write(QByteArray::fromStdString(body.dump()));
    };
    chat(1, app + u"/src"_s, 5);
    chat(2, app + u"/.claude/worktrees/fix-1"_s, 10);
    chat(3, tool + u"/.claude/worktrees/fix-2"_s, 20);
    chat(4, tool, 30);
    chat(5, pathTo(u"src/plain"_s), 1);
    EXPECT_EQ(ClaudeCodeSettingsPageState::computeSuggestions(pathTo(u"config"_s)), (QStringList{app, tool}));

    runBridge();
    page().load();
    ASSERT_TRUE(test::waitUntil([&] { return page().suggestions().size() == 1 && page().lastSyncText() != QString(); }, 10000));
    EXPECT_EQ(page().suggestions().first().toMap().value(u"label"_s), u"Suggested: tool"_s);
    EXPECT_EQ(page().projects().first().toMap().value(u"chats"_s), u"2 chats"_s);
    QQuickWindow *window = show();
    ASSERT_NE(window, nullptr);
    settle();
    harness.saveGrab(u"claude-code-settings-chats-and-suggestions"_s);
}

TEST_F(ClaudeCodeSettingsPageTest, EmptyProjectsPicture)
{
    runBridge();
    QQuickWindow *window = show();
    ASSERT_NE(window, nullptr);
    settle();
    harness.saveGrab(u"claude-code-settings-on-no-projects"_s);
}

} // namespace
} // namespace quorvel::test
