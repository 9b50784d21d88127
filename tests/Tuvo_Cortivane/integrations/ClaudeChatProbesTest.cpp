#include "ClaudeStub.h"

#include "BackendServiceFixture.h"

#include "integrations/ClaudeCLI.h"
#include "integrations/ClaudeDesktopApp.h"
#include "integrations/ClaudeJobRunner.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

class ClaudeChatProbesTest : public ClaudeStubTest
{
protected:
    ClaudeChatProbesTest()
    {
        cli = makeCli();
        backend.on("POST", "/functions/v1/cc-bridge", [this](const RecordedRequest &request) {
            const nlohmann::ordered_json body = request.json();
            progressTexts.append(QString::fromStdString(body.value("progress", std::string("-"))));
            return ScriptedReply::json(200, {{"cancel_requested", cancel}});
        });
    }
    ~ClaudeChatProbesTest() override
    {
        for (QProcess *child : children) {
            child->kill();
            child->waitForFinished(10000);
            delete child;
        }
    }

    std::unique_ptr<ClaudeJobRunner> runner(std::optional<QString> session = {}, std::optional<QString> confirmedAt = {})
    {
        CCJob job = CCJob::make({}, {}, u"chat"_s, u"chat"_s, u"t"_s, CCJobStatus::running, session);
        job.confirmedAt = confirmedAt;
        CCProject project{QUuid(), u"Web"_s, {}, pathTo(u"repo"_s), u"main"_s, std::nullopt};
        ClaudeJobRunner::Fields fields{std::make_shared<ClaudeCodeService>(rig.client, rig.clock), job, project,
                                       std::nullopt, u"Sam"_s, std::nullopt, {}};
        return std::make_unique<ClaudeJobRunner>(
            std::move(fields), ClaudeJobRunner::Places{cli.get(), folder(), pathTo(u"data"_s), {}, pathTo(u"config"_s)});
    }
    // A child running `script`; killed at the end of the test.
    qint32 startChild(const QString &script)
    {
        auto *child = new QProcess;
        child->start(u"/bin/sh"_s, {u"-c"_s, script});
        EXPECT_TRUE(child->waitForStarted(10000));
        children.append(child);
        return qint32(child->processId());
    }
    template<typename T>
    T await(QCoro::Task<T> task)
    {
        auto result = std::make_shared<std::optional<T>>();
        auto keep = [](QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(task));
        }(std::move(task), result);
        // Virtual time passes while the task waits (the second read of a half-written record).
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (!*result && clock.pendingCount() > 0)
                clock.advance(100ms);
            return result->has_value();
        }, 30000));
        return result->value_or(T());
    }
    void writeFile(const QString &relativePath, const QByteArray &bytes)
    {
        const QString path = pathTo(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void sh(const QString &script, const QString &where)
    {
        QProcess process;
        QDir().mkpath(where);
        process.setWorkingDirectory(where);
        process.start(u"/bin/sh"_s, {u"-c"_s, u"set -e\nexport GIT_CONFIG_GLOBAL=/dev/null GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t "
                                                "GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t\n"_s + script});
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    BackendServiceRig rig{u"anon-cc"_s};
    BackendDouble &backend = rig.backend;
    bool cancel = false;
    QStringList progressTexts;
    std::unique_ptr<ClaudeCLI> cli;
    QList<QProcess *> children;
};

TEST_F(ClaudeChatProbesTest, ProcessTableAnswersForChildrenAndPidOne)
{
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    EXPECT_TRUE(ClaudeJobRunner::isProcessGone(ended));
    EXPECT_FALSE(ClaudeJobRunner::isProcessGone(1));

    const qint32 child = startChild(u"exec /bin/sleep 60"_s);
    EXPECT_FALSE(ClaudeJobRunner::isProcessGone(child));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClaudeJobRunner::processPath(child) != u"/usr/bin/dash"_s; }, 10000));
    EXPECT_EQ(ClaudeJobRunner::processPath(child), QFileInfo(u"/bin/sleep"_s).canonicalFilePath());
    EXPECT_FALSE(ClaudeJobRunner::processPath(ended));
}

TEST_F(ClaudeChatProbesTest, StopGivesUpAfterTwentyChecksWithoutKilling)
{
    const auto probes = runner();
    EXPECT_FALSE(await(probes->stopProcess(0)));
    EXPECT_FALSE(await(probes->stopProcess(1)));
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    EXPECT_TRUE(await(probes->stopProcess(ended)));

    const QString trapped = pathTo(u"trapped"_s);
    const qint32 stubborn = startChild(u"trap '' TERM; touch '"_s + trapped + u"'; while :; do /bin/sleep 1; done"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(trapped); }, 10000));
    auto result = std::make_shared<std::optional<bool>>();
    auto keep = [](QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(task));
    }(probes->stopProcess(stubborn), result);
    int checks = 0;
    while (!*result && checks < 40) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > 0 || result->has_value(); }, 10000));
        if (*result)
            break;
        clock.advance(500ms);
        ++checks;
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(result->has_value());
    EXPECT_FALSE(**result);
    EXPECT_EQ(checks, 20);
    EXPECT_FALSE(ClaudeJobRunner::isProcessGone(stubborn));
}

TEST_F(ClaudeChatProbesTest, GitStateOfDetachedPlainAndDirtyFolders)
{
    const QString repo = pathTo(u"repo"_s);
    sh(u"git init -q -b main . && echo a > a && echo b > b && git add a b && git commit -qm one"_s, repo);
    const auto probes = runner();
    const ClaudeGitState clean = await(probes->gitState(repo));
    EXPECT_EQ(clean.branch, u"main"_s);
    ASSERT_TRUE(clean.head);
    EXPECT_EQ(clean.head->size(), 40);
    EXPECT_EQ(clean.dirtyCount, 0);

    sh(u"echo x >> a && echo n > new1 && echo n > new2"_s, repo);
    EXPECT_EQ(await(probes->gitState(repo)).dirtyCount, 3);

    sh(u"git checkout -q --detach HEAD"_s, repo);
    const ClaudeGitState detached = await(probes->gitState(repo));
    EXPECT_FALSE(detached.branch);
    EXPECT_EQ(detached.head, clean.head);

    const QString plain = pathTo(u"plain"_s);
    QDir().mkpath(plain);
    EXPECT_EQ(await(probes->gitState(plain)), ClaudeGitState{});
}

TEST_F(ClaudeChatProbesTest, SessionRecordsOfLiveProcessesDecideTheGate)
{
    const QString chatId = u"0f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s;
    const qint32 live = startChild(u"exec /bin/sleep 60"_s);
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const auto record = [&](qint32 pid, const char *entry) {
        return QStringLiteral(R"({"pid":%1,"sessionId":"%2","status":"idle","entrypoint":"%3"})")
            .arg(pid)
            .arg(chatId, QString::fromUtf8(entry))
            .toUtf8();
    };
    const auto probes = runner(chatId);
    ClaudeDesktopChat chat;
    chat.cliSessionId = chatId;

    // No folder: nothing holds the chat.
    EXPECT_EQ(await(probes->replyGate(chatId, chat)), ClaudeReplyGate::free());

    writeFile(u".claude/sessions/%1.json"_s.arg(ended), record(ended, "cli"));
    EXPECT_EQ(await(probes->readClaudeSessions()), ClaudeProcessRead{});
    EXPECT_EQ(await(probes->replyGate(chatId, chat)), ClaudeReplyGate::free());

    writeFile(u".claude/sessions/%1.json"_s.arg(live), record(live, "claude-desktop"));
    EXPECT_EQ(await(probes->readClaudeSessions()).processes.size(), 1);
    // The desktop entrypoint alone is not enough: its executable isn't the app's own Claude Code.
    EXPECT_EQ(await(probes->replyGate(chatId, chat)), ClaudeReplyGate::blocked(u"That chat is open in another program"_s));
    auto open = std::make_shared<bool>(false);
    await([&]() -> QCoro::Task<bool> {
        co_await probes->noteOpenInApp(chatId, open);
        co_return true;
    }());
    EXPECT_TRUE(*open);
    // Releasing never signals a process that isn't the app's own.
    await([&]() -> QCoro::Task<bool> {
        co_await probes->releaseDesktopChat(chatId);
        co_return true;
    }());
    EXPECT_FALSE(ClaudeJobRunner::isProcessGone(live));

    writeFile(u".claude/sessions/%1.json"_s.arg(live), record(live, "cli"));
    EXPECT_EQ(await(probes->replyGate(chatId, chat)), ClaudeReplyGate::blocked(u"That chat is open in a terminal"_s));
}

TEST_F(ClaudeChatProbesTest, DesktopChatsAreFoundBelowTheConfigFolder)
{
    const QString chatId = u"0f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s;
    ClaudeDesktopApp app(pathTo(u"config"_s));
    EXPECT_TRUE(app.readChats().isEmpty());
    EXPECT_FALSE(app.isRunning());
    EXPECT_EQ(app.processFolder(), pathTo(u"config"_s) + u"/Claude/claude-code/"_s);
    writeFile(u"config/Claude/claude-code-sessions/a/b/local_1.json"_s,
              R"({"cliSessionId":")" + chatId.toUtf8() + R"(","cwd":"/r","title":"One"})");
    writeFile(u"config/Claude/claude-code-sessions/local_2.json"_s, "not json");
    writeFile(u"config/Claude/claude-code-sessions/other.json"_s, R"({"cliSessionId":"x","cwd":"/r"})");
    ASSERT_EQ(app.readChats().size(), 1);
    EXPECT_EQ(runner()->findDesktopChat(chatId)->title, u"One"_s);
    EXPECT_FALSE(runner()->findDesktopChat(u"x"_s));
}

const QString clearChatId = u"0f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s;

class ClaudeChatClearingTest : public ClaudeChatProbesTest
{
protected:
    // A desktop chat in the project's folder and a busy claude process holding it.
    void busyChat()
    {
        QDir().mkpath(pathTo(u"repo/src"_s));
        writeFile(u"config/Claude/claude-code-sessions/local_1.json"_s,
                  R"({"cliSessionId":")" + clearChatId.toUtf8() + R"(","cwd":")" + pathTo(u"repo/src"_s).toUtf8() + R"("})");
        const qint32 live = startChild(u"exec /bin/sleep 600"_s);
        writeFile(u".claude/sessions/%1.json"_s.arg(live),
                  QStringLiteral(R"({"pid":%1,"sessionId":"%2","status":"busy","entrypoint":"claude-desktop"})")
                      .arg(live)
                      .arg(clearChatId)
                      .toUtf8());
    }
    // Runs clearChat, letting five virtual seconds pass whenever it sleeps.
    ClaudeJobRunner::ChatClearing clear(ClaudeJobRunner &probes)
    {
        auto result = std::make_shared<std::optional<ClaudeJobRunner::ChatClearing>>();
        auto keep = [](QCoro::Task<ClaudeJobRunner::ChatClearing> task,
                       std::shared_ptr<std::optional<ClaudeJobRunner::ChatClearing>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(task));
        }(probes.clearChat(), result);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (!*result && clock.pendingCount() > 0)
                clock.advance(5s);
            return result->has_value();
        }, 60000));
        return result->value_or(ClaudeJobRunner::ChatClearing{});
    }
};

TEST_F(ClaudeChatClearingTest, NoChatOrAFolderOutsideTheProjectIsGone)
{
    EXPECT_EQ(clear(*runner()).message, u"That chat's folder is gone, so your message is saved as a task."_s);
    QDir().mkpath(pathTo(u"elsewhere"_s));
    QDir().mkpath(pathTo(u"repo"_s));
    writeFile(u"config/Claude/claude-code-sessions/local_1.json"_s,
              R"({"cliSessionId":")" + clearChatId.toUtf8() + R"(","cwd":")" + pathTo(u"elsewhere"_s).toUtf8() + R"("})");
    const ClaudeJobRunner::ChatClearing outside = clear(*runner(clearChatId));
    EXPECT_EQ(outside.kind, ClaudeJobRunner::ChatClearing::Kind::refused);
    EXPECT_EQ(outside.message, u"That chat's folder is gone, so your message is saved as a task."_s);
}

TEST_F(ClaudeChatClearingTest, ABusyChatIsWaitedOnForTenMinutes)
{
    busyChat();
    const QDateTime start = clock.now();
    const ClaudeJobRunner::ChatClearing result = clear(*runner(clearChatId));
    EXPECT_EQ(result.kind, ClaudeJobRunner::ChatClearing::Kind::refused);
    EXPECT_EQ(result.message, u"That chat is busy."_s);
    EXPECT_GE(start.secsTo(clock.now()), 600);
    EXPECT_LT(start.secsTo(clock.now()), 620);
    EXPECT_EQ(progressTexts.size(), 120);
    EXPECT_EQ(progressTexts.first(), u"Waiting for the chat to finish"_s);
}

TEST_F(ClaudeChatClearingTest, AStopWhileWaitingCancels)
{
    busyChat();
    cancel = true;
    EXPECT_EQ(clear(*runner(clearChatId)).kind, ClaudeJobRunner::ChatClearing::Kind::cancelled);
    EXPECT_EQ(progressTexts.size(), 1);
}

TEST_F(ClaudeChatClearingTest, AMessageTypedAfterTheYesMeansTheChatMovedOn)
{
    busyChat();
    writeFile(u".claude/projects/-repo/"_s + clearChatId + u".jsonl"_s,
              R"({"type":"user","message":{"role":"user","content":"Later thought"},"timestamp":"2026-03-02T10:01:00.000Z"})"
              "\n");
    EXPECT_EQ(clear(*runner(clearChatId, u"2026-03-02T10:00:00.000Z"_s)).message,
              u"That chat moved on after your yes, so your message is saved as a task."_s);
    // Typed exactly at the yes: not moved on, so the busy chat is waited on.
    writeFile(u".claude/projects/-repo/"_s + clearChatId + u".jsonl"_s,
              R"({"type":"user","message":{"role":"user","content":"Same time"},"timestamp":"2026-03-02T10:00:00.000Z"})"
              "\n");
    cancel = true;
    EXPECT_EQ(clear(*runner(clearChatId, u"2026-03-02T10:00:00.000Z"_s)).kind, ClaudeJobRunner::ChatClearing::Kind::cancelled);
}

TEST_F(ClaudeChatClearingTest, TheDesktopAppsIdleProcessIsStoppedThenTheChatIsReady)
{
    QDir().mkpath(pathTo(u"repo/src"_s));
    writeFile(u"config/Claude/claude-code-sessions/local_1.json"_s,
              R"({"cliSessionId":")" + clearChatId.toUtf8() + R"(","cwd":")" + pathTo(u"repo/src"_s).toUtf8() + R"("})");
    // The app's own Claude Code: an executable inside its folder.
    const QString own = pathTo(u"config/Claude/claude-code/2.1/claude"_s);
    QDir().mkpath(QFileInfo(own).path());
    ASSERT_TRUE(QFile::copy(QFileInfo(u"/bin/sleep"_s).canonicalFilePath(), own));
    QFile::setPermissions(own, QFile::ReadOwner | QFile::ExeOwner);
    const qint32 idleHolder = startChild(u"exec '"_s + own + u"' 600"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClaudeJobRunner::processPath(idleHolder) == own; }, 10000));
    writeFile(u".claude/sessions/%1.json"_s.arg(idleHolder),
              QStringLiteral(R"({"pid":%1,"sessionId":"%2","status":"idle","entrypoint":"claude-desktop"})")
                  .arg(idleHolder)
                  .arg(clearChatId)
                  .toUtf8());
    const ClaudeJobRunner::ChatClearing result = clear(*runner(clearChatId));
    EXPECT_EQ(result.kind, ClaudeJobRunner::ChatClearing::Kind::ready);
    ASSERT_TRUE(result.chat);
    EXPECT_EQ(result.chat->cliSessionId, clearChatId);
    EXPECT_TRUE(ClaudeJobRunner::isProcessGone(idleHolder));
}

TEST(ClaudeChatReplyTest, WarningsFollowTheTextAndAreCut)
{
    EXPECT_EQ(ClaudeJobRunner::appendWarnings({u"One."_s, u"Two."_s}, u"Summary."_s, 4000), u"Summary. One. Two."_s);
    EXPECT_EQ(ClaudeJobRunner::appendWarnings({u"One."_s}, std::nullopt, 4000), u"One."_s);
    EXPECT_EQ(ClaudeJobRunner::appendWarnings({QString(900, u'w')}, u"S"_s, 800), u"S "_s + QString(798, u'w'));
}

} // namespace
} // namespace quorvel::test
