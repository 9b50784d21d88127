// The bridge's chat work over the backend double: the status push from session files in a temporary
// config folder, the project save, and the desktop app's import list.
#include "ClaudeStub.h"

#include "BackendServiceFixture.h"
#include "TaskRunner.h"

#include "integrations/ClaudeCodeBridge.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QUuid syncUser(u"2b5a1c9e-0000-4000-8000-0000000000cd"_s);
// Kept as text because the scripted project row needs it as JSON; the tests turn it into a QUuid
// to look up chatCounts().
const QString syncProject = u"6f1b2c3d-0000-4000-8000-00000000000a"_s;

// Makes the two passes callable from the tests, so each can be run on its own and at a chosen
// moment.
class SyncBridge : public ClaudeCodeBridge
{
public:
    using ClaudeCodeBridge::ClaudeCodeBridge;
    using ClaudeCodeBridge::importPendingChats;
    using ClaudeCodeBridge::pushChatStatus;
};

// Serves the bridge's tables from a scripted backend and records what it writes. The session
// handlers read the fixture's members on each request, so a test can change the server's rows or
// make a call fail between two passes.
class ClaudeChatSyncTest : public ClaudeStubTest
{
protected:
    ClaudeChatSyncTest()
    {
        backend.on("GET", "/rest/v1/cc_projects", ScriptedReply::json(200, nlohmann::ordered_json::array({nlohmann::ordered_json{
            {"id", syncProject.toStdString()}, {"name", "Web"}, {"aliases", nlohmann::ordered_json::array()},
            {"repo_path", "/r/web"}, {"default_branch", "main"}, {"github_repo", nullptr}}})));
        backend.on("GET", "/rest/v1/cc_sessions", [this](const RecordedRequest &) { return ScriptedReply::json(200, serverRows); });
        backend.on("GET", "/rest/v1/cc_jobs", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        backend.on("POST", "/rest/v1/cc_sessions", [this](const RecordedRequest &request) {
            // Recorded before the outcome is chosen, so refused attempts count in upserts too; the
            // deletes below work the same way.
            upserts.append(request.json());
            return upsertOk ? ScriptedReply::json(201, nlohmann::ordered_json::array()) : ScriptedReply::json(500, {{"message", "down"}});
        });
        backend.on("DELETE", "/rest/v1/cc_sessions", [this](const RecordedRequest &request) {
            deletes.append(QString::fromUtf8(request.rawQuery));
            return deleteOk ? ScriptedReply::json(204, nullptr) : ScriptedReply::json(500, {{"message", "down"}});
        });
        backend.on("POST", "/rest/v1/cc_projects", [this](const RecordedRequest &) {
            ++projectSaves;
            return ScriptedReply::json(201, nlohmann::ordered_json::array());
        });
    }

    // Builds a signed-in bridge over this fixture's files, clock and preferences. Calling it again
    // gives a bridge that starts from what the earlier one stored, since the preferences are
    // shared.
    std::unique_ptr<SyncBridge> makeBridge()
    {
        cli = makeCli();
        ClaudeCodeBridge::Collaborators collaborators;
        collaborators.cli = cli.get();
        collaborators.service = std::make_shared<ClaudeCodeService>(rig.client, rig.clock);
        collaborators.clock = &rig.clock;
        // The idle time, the app's running state and the opened links go through lambdas on the
        // fixture, so a test can change them after the bridge exists.
        collaborators.idleTime = [this]() -> QCoro::Task<std::chrono::milliseconds> { co_return idle; };
        collaborators.deviceName = []() -> QCoro::Task<QString> { co_return u"studio"_s; };
        collaborators.home = folder();
        collaborators.dataFolder = pathTo(u"data"_s);
        collaborators.journalPath = pathTo(u"data/jobs.json"_s);
        collaborators.configFolder = pathTo(u"config"_s);
        collaborators.desktopAppRunning = [this] { return appRunning; };
        collaborators.openChatLink = [this](const QUrl &link) {
            opened.append(link.toString());
            return true;
        };
        auto bridge = std::make_unique<SyncBridge>(preferences, std::move(collaborators));
        // The user is set before the bridge is handed out, so a test can start a pass straight
        // away.
        bridge->userChanged(syncUser);
        return bridge;
    }
    // A session file of the desktop app, active `ago` before now.
    void chatFile(const QString &id, std::chrono::seconds ago, const char *title = "Fix login", const char *cwd = "/r/web/src",
                  bool archived = false)
    {
        // The activity time is counted back from the virtual clock in milliseconds, so a chat's
        // age doesn't depend on when the test runs. Writing the same id again replaces the file,
        // which is how tests change a chat.
        nlohmann::ordered_json file{{"cliSessionId", id.toStdString()}, {"cwd", cwd}, {"isArchived", archived},
                                    {"lastActivityAt", rig.clock.now().addSecs(-ago.count()).toMSecsSinceEpoch()}};
        // A null title leaves the key out altogether, which is how the untitled chat is made.
        if (title)
            file["title"] = title;
        const QString path = pathTo(u"config/Claude/claude-code-sessions/local_"_s + id + u".json"_s);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(file.dump()));
    }
    void removeChat(const QString &id) { QFile::remove(pathTo(u"config/Claude/claude-code-sessions/local_"_s + id + u".json"_s)); }
    // Pumps the event loop until the pass is done. Virtual time stands still meanwhile; tests that
    // need a later time advance the rig's clock themselves.
    void run(QCoro::Task<> task)
    {
        auto outcome = std::make_shared<TaskOutcome>();
        auto kept = trackOutcome(std::move(task), outcome);
        ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 10000));
    }
    QStringList upsertedIds(qsizetype index) const
    {
        QStringList ids;
        for (const auto &row : upserts.at(index))
            ids.append(QString::fromStdString(row.at("session_id").get<std::string>()));
        return ids;
    }

    BackendServiceRig rig{u"anon-cc"_s};
    BackendDouble &backend = rig.backend;
    InMemoryPreferences preferences;
    std::unique_ptr<ClaudeCLI> cli;
    nlohmann::ordered_json serverRows = nlohmann::ordered_json::array();
    QList<nlohmann::ordered_json> upserts;
    QStringList deletes;
    QStringList opened;
    bool upsertOk = true;
    bool deleteOk = true;
    int projectSaves = 0;
    std::chrono::milliseconds idle = 0ms;
    bool appRunning = false;
};

TEST_F(ClaudeChatSyncTest, PushSendsRecentMatchedChatsThenOnlyChangedOrForcedOnes)
{
    chatFile(u"a"_s, 60s);
    chatFile(u"b"_s, 120s, nullptr);
    // 1,209,600 seconds are exactly 14 days, which is already too old to be sent.
    chatFile(u"old"_s, 1'209'600s);
    chatFile(u"archived"_s, 60s, "Old", "/r/web", true);
    chatFile(u"elsewhere"_s, 60s, "Other", "/r/other");
    // The server's title is used for b, whose file has none, while a's own title wins over the
    // server's "Untitled chat".
    serverRows = nlohmann::ordered_json::array({nlohmann::ordered_json{{"session_id", "b"}, {"title", "Server title"}, {"state", "idle"}},
                                                nlohmann::ordered_json{{"session_id", "a"}, {"title", "Untitled chat"}, {"state", "idle"}}});
    std::unique_ptr<SyncBridge> bridge = makeBridge();
    run(bridge->reloadProjects());

    ASSERT_EQ(upserts.size(), 1);
    // Of the five files only two go out: "old" is past the age limit, "archived" is flagged, and
    // "elsewhere" lies outside /r/web. desktopChatIds() still lists all five, while the project's
    // count covers just the two.
    EXPECT_EQ(upsertedIds(0), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(upserts.at(0).at(0).at("title"), "Fix login");
    EXPECT_EQ(upserts.at(0).at(1).at("title"), "Server title");
    EXPECT_EQ(upserts.at(0).at(1).at("source"), "desktop");
    EXPECT_EQ(bridge->desktopChatIds().size(), 5);
    EXPECT_EQ(bridge->chatCounts().value(QUuid(syncProject)), 2);
    EXPECT_EQ(bridge->lastSync(), rig.clock.now());
    EXPECT_TRUE(deletes.isEmpty());

    // Nothing has changed since the last acknowledged push, so no request is made.
    run(bridge->pushChatStatus());
    EXPECT_EQ(upserts.size(), 1);

    // A finished job forces its chat out once even though the row is unchanged; the plain push
    // after it sends nothing again.
    run(bridge->refreshAfterJob(u"a"_s));
    ASSERT_EQ(upserts.size(), 2);
    EXPECT_EQ(upsertedIds(1), QStringList{u"a"_s});
    run(bridge->pushChatStatus());
    EXPECT_EQ(upserts.size(), 2);

    chatFile(u"b"_s, 10s, "Renamed");
    // The removed chat leads to a delete that names only a, and the changed b to an upsert that
    // leaves a out.
    removeChat(u"a"_s);
    run(bridge->pushChatStatus());
    ASSERT_EQ(upserts.size(), 3);
    EXPECT_EQ(upsertedIds(2), QStringList{u"b"_s});
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_TRUE(deletes.at(0).contains(u"session_id=in.(a)"_s)) << deletes.at(0).toStdString();
    EXPECT_EQ(bridge->chatCounts().value(QUuid(syncProject)), 1);
}

TEST_F(ClaudeChatSyncTest, FailedCallsKeepWhatWasLastAcknowledged)
{
    chatFile(u"a"_s, 60s);
    std::unique_ptr<SyncBridge> bridge = makeBridge();
    // The refused upsert must leave neither a sync time nor counts behind, or the next pass would
    // take the row for sent and skip it.
    upsertOk = false;
    run(bridge->reloadProjects());
    ASSERT_TRUE(bridge->lastError());
    EXPECT_TRUE(bridge->lastError()->startsWith(u"Couldn't send chat status: "_s));
    EXPECT_FALSE(bridge->lastSync());
    EXPECT_TRUE(bridge->chatCounts().isEmpty());

    upsertOk = true;
    run(bridge->pushChatStatus());
    EXPECT_EQ(upserts.size(), 2); // resent: nothing was acknowledged before
    const std::optional<QDateTime> synced = bridge->lastSync();
    ASSERT_TRUE(synced);

    // Upsert fine, delete fails: the deletion is retried, unchanged rows are not resent.
    chatFile(u"b"_s, 30s);
    removeChat(u"a"_s);
    deleteOk = false;
    // Moves the clock so that a new sync time would differ from the stored one. Otherwise the two
    // lastSync() comparisons below could not tell a kept time from a fresh one.
    rig.clock.advance(5s);
    run(bridge->pushChatStatus());
    EXPECT_EQ(upserts.size(), 3);
    EXPECT_EQ(deletes.size(), 1);
    EXPECT_EQ(bridge->lastSync(), synced);
    deleteOk = true;
    run(bridge->pushChatStatus());
    EXPECT_EQ(upserts.size(), 4);
    // b is sent again because the pass that first sent it ended in a failed delete and so wasn't
    // acknowledged as a whole.
    EXPECT_EQ(upsertedIds(3), QStringList{u"b"_s});
    EXPECT_EQ(deletes.size(), 2);
    EXPECT_NE(bridge->lastSync(), synced);
}

TEST_F(ClaudeChatSyncTest, SavingAProjectReloadsAndResendsEveryRow)
{
    chatFile(u"a"_s, 60s);
    std::unique_ptr<SyncBridge> bridge = makeBridge();
    run(bridge->reloadProjects());
    ASSERT_EQ(upserts.size(), 1);
    CCProject project = bridge->projects().first();
    project.defaultBranch = u"trunk"_s;
    run(bridge->saveProject(project));
    EXPECT_EQ(projectSaves, 1);
    // The chat file is untouched since the first push, so this second upsert comes from the save
    // alone.
    ASSERT_EQ(upserts.size(), 2);
    EXPECT_EQ(upsertedIds(1), QStringList{u"a"_s});
}

TEST_F(ClaudeChatSyncTest, PassesRunOneAtATime)
{
    chatFile(u"a"_s, 60s);
    std::unique_ptr<SyncBridge> bridge = makeBridge();
    run(bridge->reloadProjects());
    chatFile(u"a"_s, 30s, "Newer");
    auto first = std::make_shared<TaskOutcome>();
    auto second = std::make_shared<TaskOutcome>();
    // Both handles are kept so that the tasks live until their outcomes are read. The first is
    // under way when the second is asked for.
    auto a = trackOutcome(bridge->pushChatStatus(), first);
    auto b = trackOutcome(bridge->pushChatStatus(), second);
    // The second ask returns at once and is folded into one more pass after the first.
    EXPECT_TRUE(second->done);
    ASSERT_TRUE(test::waitUntil([&] { return first->done; }, 10000));
    // One upsert came from the reload and one from the first pass. The folded pass finds nothing
    // new and adds none; the title shows that the newer file was read.
    EXPECT_EQ(upserts.size(), 2);
    EXPECT_EQ(upserts.at(1).at(0).at("title"), "Newer");
}

TEST_F(ClaudeChatSyncTest, ImportListOpensQuietlyAndForgetsListedChats)
{
    const QString one = u"0f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s;
    const QString two = u"1f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s;
    std::unique_ptr<SyncBridge> bridge = makeBridge();
    bridge->queueChatImport(u"chat"_s, u"plan"_s, one);
    bridge->queueChatImport(u"chat"_s, u"plan"_s, one);
    bridge->queueChatImport(u"job"_s, u"build"_s, two);
    bridge->queueChatImport(u"ask"_s, u"plan"_s, u"2f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s);
    // The repeated id is queued once and the "ask" entry not at all, which leaves two.
    EXPECT_EQ(bridge->pendingImportIds(), (QStringList{one, two}));
    // Their logs exist, so they can still be imported.
    for (const QString &id : {one, two}) {
        QDir().mkpath(pathTo(u".claude/projects/-r-web"_s));
        QFile log(pathTo(u".claude/projects/-r-web/"_s + id + u".jsonl"_s));
        // Empty files are enough, because only the log's existence matters here.
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    }

    // The desktop app doesn't run on this computer: nothing opens.
    idle = 60s;
    run(bridge->importPendingChats());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(bridge->pendingImportIds().size(), 2);

    appRunning = true;
    // The set names chats the app already lists, so two is forgotten without a link. one is opened
    // but stays queued, with one attempt counted, until it is listed as well.
    run(bridge->importPendingChats(QSet<QString>{two}));
    EXPECT_EQ(opened, QStringList{u"claude://resume?session="_s + one});
    EXPECT_EQ(bridge->pendingImportIds(), QStringList{one});
    // Stored and read back by the next bridge.
    std::unique_ptr<SyncBridge> again = makeBridge();
    ASSERT_EQ(again->pendingImports().size(), 1);
    EXPECT_EQ(again->pendingImports().first().attempts, 1);

    // One second more than a day (86,400 s): the entry is now too old and is dropped although it
    // was never seen in the list.
    rig.clock.advance(86'401s);
    run(again->importPendingChats());
    EXPECT_TRUE(again->pendingImports().isEmpty());
}

TEST_F(ClaudeChatSyncTest, PendingChatsWhoseLogIsGoneAreDropped)
{
    const QString kept = u"3f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s;
    const QString lost = u"4f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s;
    std::unique_ptr<SyncBridge> bridge = makeBridge();
    bridge->queueChatImport(u"new"_s, u"build"_s, kept);
    bridge->queueChatImport(u"new"_s, u"build"_s, lost);
    QDir().mkpath(pathTo(u".claude/projects/-r-web"_s));
    QFile log(pathTo(u".claude/projects/-r-web/"_s + kept + u".jsonl"_s));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();

    run(bridge->importPendingChats());
    EXPECT_EQ(bridge->pendingImportIds(), QStringList{kept});
    // Reads the stored list itself, to show that the dropped chat has left the preferences and not
    // just the bridge's memory.
    const QList<ClaudeChatImport::Pending> stored =
        ClaudeChatImport::decode(preferences.bytesValue(ClaudeChatImport::preferenceKey).value_or(QByteArray()));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().sessionId, kept);
    // Without the tool's projects folder no log can be found, so nothing is left to import.
    ASSERT_TRUE(QDir(pathTo(u".claude/projects"_s)).removeRecursively());
    run(bridge->importPendingChats());
    EXPECT_TRUE(bridge->pendingImportIds().isEmpty());
    // The app isn't running in this test, so entries leave the queue only because their logs are
    // missing.
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
} // namespace quorvel::test
