#include "ClaudeStub.h"

#include "BackendServiceFixture.h"
#include "TaskRunner.h"

#include "integrations/ClaudeCodeBridge.h"
#include "preferences/InMemoryPreferences.h"
#include "EventWait.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The bridge with its later steps recorded by tick.
class RecordingBridge : public ClaudeCodeBridge
{
public:
    using ClaudeCodeBridge::ClaudeCodeBridge;
    using ClaudeCodeBridge::setRunningJobs;

    QStringList steps;
    int recoveries = 0;

protected:
    QCoro::Task<> pushChatStatus() override
    {
        steps << u"push"_s;
        co_return;
    }
    QCoro::Task<> claim(QString lane) override
    {
        steps << u"claim "_s + lane;
        co_return;
    }
    QCoro::Task<> recoverAfterRestart() override
    {
        ++recoveries;
        co_return;
    }
};

const QUuid userA(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
const QUuid userB(u"2B5A1C9E-0000-4000-8000-0000000000CD"_s);

class ClaudeCodeBridgeTest : public ClaudeStubTest
{
protected:
    ClaudeCodeBridgeTest()
    {
        backend.on("POST", "/rest/v1/cc_bridges", ScriptedReply::json(201, nlohmann::ordered_json::array()));
        backend.on("GET", "/rest/v1/cc_projects", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        backend.on("GET", "/rest/v1/cc_jobs", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    }

    RecordingBridge &bridge()
    {
        if (!m_bridge) {
            m_cli = makeCli();
            ClaudeCodeBridge::Collaborators collaborators;
            collaborators.cli = m_cli.get();
            collaborators.service = std::make_shared<ClaudeCodeService>(rig.client, rig.clock);
            collaborators.clock = &rig.clock;
            collaborators.watchUser = [this](QObject *, ClaudeCodeBridge::UserHandler handler) { handler(signedIn); };
            collaborators.idleTime = []() -> QCoro::Task<std::chrono::milliseconds> { co_return 42s; };
            collaborators.deviceName = []() -> QCoro::Task<QString> { co_return u"studio"_s; };
            collaborators.appVersion = u"3.4"_s;
            collaborators.journalPath = pathTo(u"jobs.json"_s);
            m_bridge = std::make_unique<RecordingBridge>(preferences, std::move(collaborators));
        }
        return *m_bridge;
    }

    qsizetype heartbeats() const { return backend.requestsTo("POST", "/rest/v1/cc_bridges").size(); }
    bool waitFor(const std::function<bool()> &condition) { return test::waitUntil(condition, 10000); }
    // One tick's wait in virtual time, then the tick's own work.
    void nextTick(qsizetype expectedSteps)
    {
        rig.clock.advance(5s);
        EXPECT_TRUE(waitFor([&] { return bridge().steps.size() >= expectedSteps; })) << bridge().steps.join(u", "_s).toStdString();
    }

    BackendServiceRig rig{u"anon-cc"_s};
    BackendDouble &backend = rig.backend;
    InMemoryPreferences preferences;
    std::optional<QUuid> signedIn;

private:
    std::unique_ptr<ClaudeCLI> m_cli;
    std::unique_ptr<RecordingBridge> m_bridge;
};

TEST_F(ClaudeCodeBridgeTest, SignedOutWaitsThenSignInStartsAndReportsTheTool)
{
    preferences.setBool(ClaudeCodeBridge::enabledKey, true);
    bridge().start(false);
    EXPECT_EQ(bridge().statusLine(), u"Waiting for sign-in"_s);
    EXPECT_FALSE(bridge().isLooping());

    bridge().userChanged(userA);
    EXPECT_EQ(bridge().statusLine(), u"Starting…"_s);
    ASSERT_TRUE(waitFor([&] { return bridge().statusLine() != u"Starting…"_s; }));
    EXPECT_EQ(bridge().statusLine(), u"Claude Code isn't installed on this computer"_s);
    EXPECT_EQ(heartbeats(), 1);
    const nlohmann::ordered_json row = backend.requestsTo("POST", "/rest/v1/cc_bridges").first().json();
    EXPECT_EQ(row.at("device_name"), "studio");
    EXPECT_EQ(row.at("app_version"), "3.4");
    EXPECT_EQ(row.at("user_active_at"), "2026-01-05T08:59:18.000Z");
    EXPECT_FALSE(row.contains("claude_version"));

    bridge().userChanged(userA);
    EXPECT_TRUE(bridge().isLooping()) << "a repeated user changes nothing";
    bridge().userChanged(std::nullopt);
    EXPECT_EQ(bridge().statusLine(), u"Waiting for sign-in"_s);
    EXPECT_FALSE(bridge().isLooping());
}

TEST_F(ClaudeCodeBridgeTest, TheTickSchedule)
{
    preferences.setBool(ClaudeCodeBridge::enabledKey, true);
    bridge().userChanged(userA);
    ASSERT_TRUE(waitFor([&] { return bridge().steps.size() >= 3; }));
    qsizetype expected = 3;
    for (int n = 1; n <= 24; ++n) {
        expected += (n % 4 == 0 ? 3 : 2);
        nextTick(expected);
    }
    EXPECT_TRUE(waitFor([&] { return heartbeats() == 3; })) << heartbeats();
    EXPECT_EQ(bridge().steps.count(u"push"_s), 7) << "ticks 0, 4, ..., 24";
    EXPECT_EQ(bridge().steps.count(u"claim code"_s), 25);
    EXPECT_EQ(bridge().steps.count(u"claim ask"_s), 25);
    EXPECT_EQ(bridge().recoveries, 1);
}

TEST_F(ClaudeCodeBridgeTest, LaneLimitsFollowTheRunningJobs)
{
    preferences.setBool(ClaudeCodeBridge::enabledKey, true);
    const auto job = [](const char *kind) {
        return CCJob::make(QUuid::createUuid(), QUuid::createUuid(), QString::fromUtf8(kind), u"build"_s, u"t"_s, CCJobStatus::running);
    };
    bridge().setRunningJobs({job("code"), job("code"), job("continue"), job("ask")});
    bridge().userChanged(userA);
    ASSERT_TRUE(waitFor([&] { return bridge().steps.size() >= 2; }));
    EXPECT_EQ(bridge().steps, (QStringList{u"push"_s, u"claim ask"_s}));
    bridge().setRunningJobs({job("code"), job("ask"), job("ask")});
    bridge().steps.clear();
    nextTick(1);
    EXPECT_EQ(bridge().steps, (QStringList{u"claim code"_s}));
}

TEST_F(ClaudeCodeBridgeTest, StatusTextsFollowTheToolAndTheBackend)
{
    writeClaude(false);
    preferences.setBool(ClaudeCodeBridge::enabledKey, true);
    bridge().userChanged(userA);
    ASSERT_TRUE(waitFor([&] { return bridge().statusLine() == u"On, but Claude Code isn't signed in"_s; }));
    EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/cc_bridges").first().json().at("claude_version"), "2.1.3");

    backend.on("POST", "/rest/v1/cc_bridges", ScriptedReply::json(503, {{"message", "down"}}));
    writeClaude(true);
    for (int i = 0; i < 12; ++i)
        rig.clock.advance(5s);
    ASSERT_TRUE(waitFor([&] { return bridge().statusLine() == u"Can't reach Tuvo"_s; }));
    EXPECT_TRUE(bridge().lastError().has_value());

    backend.on("POST", "/rest/v1/cc_bridges", ScriptedReply::json(201, nlohmann::ordered_json::array()));
    backend.on("GET", "/rest/v1/cc_projects",
               ScriptedReply::json(200, nlohmann::ordered_json::array({{{"id", "6f1b2c3d-0000-4000-8000-00000000000a"},
                                                                       {"name", "App"},
                                                                       {"aliases", nlohmann::ordered_json::array()},
                                                                       {"repo_path", "/home/a/app"},
                                                                       {"default_branch", "main"}}})));
    for (int i = 0; i < 12; ++i)
        rig.clock.advance(5s);
    ASSERT_TRUE(waitFor([&] { return bridge().statusLine() == u"On"_s; }));
    EXPECT_EQ(bridge().lastError(), std::nullopt);
    ASSERT_EQ(bridge().projects().size(), 1);
}

TEST_F(ClaudeCodeBridgeTest, TheSwitchAndTheForcedMode)
{
    bridge().start(false);
    signedIn = userA;
    bridge().userChanged(userA);
    EXPECT_EQ(bridge().statusLine(), u"Off"_s);
    EXPECT_FALSE(bridge().isLooping());

    bridge().setEnabled(true);
    EXPECT_TRUE(bridge().isLooping());
    ASSERT_TRUE(waitFor([&] { return heartbeats() == 1; }));
    bridge().setEnabled(true);
    bridge().setEnabled(false);
    EXPECT_EQ(bridge().statusLine(), u"Off"_s);
    EXPECT_FALSE(bridge().isLooping());
    const qsizetype steps = bridge().steps.size();
    for (int i = 0; i < 24; ++i)
        rig.clock.advance(5s);
    QCoreApplication::processEvents();
    EXPECT_EQ(bridge().steps.size(), steps) << "no tick after the switch went off";
    EXPECT_EQ(heartbeats(), 1);

    bridge().start(true);
    bridge().setEnabled(false);
    EXPECT_TRUE(bridge().isLooping()) << "forced: the switch alone doesn't stop it";
    bridge().userChanged(std::nullopt);
    EXPECT_EQ(bridge().statusLine(), u"Off"_s);
}

TEST_F(ClaudeCodeBridgeTest, AnotherUserKeepsTheLoopAndRecoversAgain)
{
    preferences.setBool(ClaudeCodeBridge::enabledKey, true);
    bridge().userChanged(userA);
    ASSERT_TRUE(waitFor([&] { return bridge().recoveries == 1 && bridge().steps.contains(u"claim ask"_s); }));
    bridge().userChanged(userB);
    EXPECT_TRUE(bridge().isLooping());
    for (int i = 0; i < 12; ++i)
        rig.clock.advance(5s);
    ASSERT_TRUE(waitFor([&] { return heartbeats() == 2; }));
    ASSERT_TRUE(waitFor([&] { return bridge().recoveries == 2; }));
    EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/cc_bridges").last().json().at("user_id"), "2b5a1c9e-0000-4000-8000-0000000000cd");
}

TEST_F(ClaudeCodeBridgeTest, TheTokenStore)
{
    writeClaude(false);
    EXPECT_TRUE(runTask(bridge().setToken(u" sk-ant\n-oat \t"_s)));
    EXPECT_EQ(secrets.contents().value(ClaudeCLI::tokenKey), "sk-ant-oat");
    runTask(bridge().refreshInfo());
    EXPECT_TRUE(bridge().info().hasToken);
    EXPECT_TRUE(bridge().info().signedIn);

    EXPECT_TRUE(runTask(bridge().setToken(u"  \n"_s)));
    EXPECT_FALSE(secrets.contents().contains(ClaudeCLI::tokenKey));
    runTask(bridge().refreshInfo());
    EXPECT_FALSE(bridge().info().hasToken);

    secrets.setFailing(true);
    EXPECT_FALSE(runTask(bridge().setToken(u"tok"_s)));
    secrets.setFailing(false);
    runTask(bridge().clearToken());
    runTask(bridge().refreshInfo());
    EXPECT_FALSE(bridge().info().hasToken);
}

} // namespace
} // namespace quorvel::test
