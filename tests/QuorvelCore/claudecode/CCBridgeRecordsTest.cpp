#include "claudecode/CCBridgeRecords.h"
#include "claudecode/ClaudeRecentChats.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

Json job(const char *status)
{
    return Json{{"id", "6F1B2C3D-0000-4000-8000-000000000001"},
                {"project_id", "6f1b2c3d-0000-4000-8000-000000000002"},
                {"kind", "code"},
                {"mode", "plan"},
                {"task", "Fix it"},
                {"status", status}};
}

TEST(CCBridgeRecordsTest, JobsDecodeOnlyKnownStatusesAndWriteOnlyWhatTheyHold)
{
    const CCJob waiting = CCJob::fromJson(job("awaiting_confirmation"));
    EXPECT_EQ(waiting.status, CCJobStatus::awaitingConfirmation);
    EXPECT_TRUE(waiting.isPlan());
    EXPECT_EQ(waiting.id, QUuid(u"6f1b2c3d-0000-4000-8000-000000000001"_s));
    for (const char *bad : {"paused", "Running"})
        EXPECT_THROW(CCJob::fromJson(job(bad)), JsonDecodingError) << bad;
    Json missingTask = job("queued");
    missingTask.erase("task");
    EXPECT_THROW(CCJob::fromJson(missingTask), JsonDecodingError);

    Json written = waiting.toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "project_id", "kind", "mode", "task", "status"}));
    EXPECT_EQ(CCJob::fromJson(written), waiting);
}

TEST(CCBridgeRecordsTest, ProjectsNeedTheirAliasesAndReadAnEmptyRepoAsNone)
{
    Json row{{"id", "6f1b2c3d-0000-4000-8000-000000000002"}, {"name", "App"}, {"aliases", Json::array()},
             {"repo_path", "/home/a/app"}, {"default_branch", "main"}, {"github_repo", nullptr}};
    const CCProject project = CCProject::fromJson(row);
    EXPECT_TRUE(project.aliases.isEmpty());
    EXPECT_EQ(project.githubRepo, std::nullopt);
    row.erase("aliases");
    EXPECT_THROW(CCProject::fromJson(row), JsonDecodingError);

    CCProject reordered = project;
    reordered.aliases = {u"a"_s, u"b"_s};
    CCProject other = reordered;
    other.aliases = {u"b"_s, u"a"_s};
    EXPECT_NE(reordered, other);
}

TEST(CCBridgeRecordsTest, SessionsWithoutAProjectAndTheirEquality)
{
    const CCSession session = CCSession::fromJson(Json{{"session_id", "s"}, {"project_id", nullptr}, {"source", "tuvo"},
                                                       {"title", "T"}, {"state", "needs_you"}});
    EXPECT_EQ(session.projectId, std::nullopt);
    EXPECT_TRUE(session.isFromTuvo());
    CCSession other = session;
    other.recap = u"x"_s;
    EXPECT_NE(session, other);
    for (const char *source : {"Tuvo", "tuvo "}) {
        CCSession near = session;
        near.source = QString::fromUtf8(source);
        EXPECT_FALSE(near.isFromTuvo()) << source;
    }
    EXPECT_EQ(session.toJson().at("state"), "needs_you");
}

TEST(CCBridgeRecordsTest, ContainsPathComparesExactText)
{
    struct Case
    {
        const char *root;
        const char *path;
        bool contained;
    };
    const Case cases[] = {{"/home/me/app/", "/home/me/app", true},  {"/home/me/app", "/home/me/app/src", true},
                          {"/home/me/app", "/home/me/app2/x", false}, {"/home/me/app", "/home/me/application", false},
                          {"/home/me/App", "/home/me/app", false},   {"/home/me/app//", "/home/me/app/", true}};
    for (const Case &c : cases) {
        CCProject project;
        project.repoPath = QString::fromUtf8(c.root);
        EXPECT_EQ(project.containsPath(QString::fromUtf8(c.path)), c.contained) << c.root << " " << c.path;
    }
}

TEST(CCBridgeRecordsTest, DatesAndTheOnlineWindow)
{
    EXPECT_EQ(CCDates::parse(std::nullopt), std::nullopt);
    EXPECT_EQ(CCDates::parse(u""_s), std::nullopt);
    EXPECT_EQ(CCDates::parse(u"yesterday"_s), std::nullopt);
    const std::optional<QDateTime> fraction = CCDates::parse(u"2025-01-02T03:04:05.678Z"_s);
    const std::optional<QDateTime> plain = CCDates::parse(u"2025-01-02T03:04:05Z"_s);
    ASSERT_TRUE(fraction && plain);
    EXPECT_EQ(plain->msecsTo(*fraction), 678);
    EXPECT_EQ(CCDates::format(*fraction), u"2025-01-02T03:04:05.678Z"_s);

    const QDateTime now = *plain;
    struct Case
    {
        QString seen;
        bool online;
    };
    const Case cases[] = {{CCDates::format(now.addSecs(-179)), true}, {CCDates::format(now.addSecs(-180)), false},
                          {CCDates::format(now.addSecs(30)), true},   {u""_s, false},
                          {u"soon"_s, false}};
    for (const Case &c : cases) {
        CCBridgeStatus bridge{u"d"_s, u"1"_s, std::nullopt, true, c.seen};
        EXPECT_EQ(bridge.isOnline(now), c.online) << c.seen.toStdString();
    }
}

TEST(CCBridgeRecordsTest, JobStatusLabelsAndActivity)
{
    EXPECT_EQ(CCJobStatuses::label(CCJobStatus::failed), u"Didn't finish"_s);
    EXPECT_EQ(CCJobStatuses::label(CCJobStatus::expired), u"Timed out"_s);
    EXPECT_EQ(CCJobStatuses::label(CCJobStatus::awaitingConfirmation), u"Waiting for your yes"_s);
    EXPECT_TRUE(CCJobStatuses::isActive(CCJobStatus::queued));
    EXPECT_FALSE(CCJobStatuses::isActive(CCJobStatus::refused));
}

CCSession chat(const QString &id, CCSessionState state, const QDateTime &at, const char *source = "desktop")
{
    CCSession session;
    session.sessionId = id;
    session.state = state;
    session.source = QString::fromUtf8(source);
    session.lastActivityAt = CCDates::format(at);
    return session;
}

QStringList ids(const QList<CCSession> &sessions)
{
    QStringList result;
    for (const CCSession &session : sessions)
        result << session.sessionId;
    return result;
}

TEST(ClaudeRecentChatsTest, TheWindowsAndStatesThatCount)
{
    const QDateTime now(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC);
    const qint64 week = 604800;
    QList<CCSession> sessions{
        chat(u"working"_s, CCSessionState::working, now.addSecs(-60)),
        chat(u"needs"_s, CCSessionState::needsYou, now.addSecs(-60)),
        chat(u"almostWeek"_s, CCSessionState::done, now.addSecs(-(week - 1))),
        chat(u"week"_s, CCSessionState::idle, now.addSecs(-week)),
        chat(u"tuvoDay"_s, CCSessionState::failed, now.addSecs(-86400), "tuvo"),
        chat(u"tuvoDayAndASecond"_s, CCSessionState::failed, now.addSecs(-86401), "tuvo"),
        chat(u"desktopFailed"_s, CCSessionState::failed, now.addDays(-3)),
        chat(u"future"_s, CCSessionState::done, now.addSecs(600)),
    };
    CCSession unreadable = chat(u"unreadable"_s, CCSessionState::done, now);
    unreadable.lastActivityAt = u"today"_s;
    sessions << unreadable;
    EXPECT_EQ(ids(ClaudeRecentChats::select(sessions, now)),
              (QStringList{u"future"_s, u"tuvoDay"_s, u"desktopFailed"_s, u"almostWeek"_s}));
    EXPECT_TRUE(ClaudeRecentChats::select({}, now).isEmpty());
}

TEST(ClaudeRecentChatsTest, TenNewestWithTiesInInputOrder)
{
    const QDateTime now(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC);
    QList<CCSession> sessions;
    for (int i = 0; i < 11; ++i)
        sessions << chat(QString::number(i), CCSessionState::done, now.addSecs(-i * 60));
    sessions.insert(0, chat(u"tieB"_s, CCSessionState::done, now.addSecs(-30)));
    sessions.insert(0, chat(u"tieA"_s, CCSessionState::done, now.addSecs(-30)));
    const QStringList picked = ids(ClaudeRecentChats::select(sessions, now));
    EXPECT_EQ(picked, (QStringList{u"0"_s, u"tieA"_s, u"tieB"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}));
}

} // namespace
} // namespace quorvel
