#include "ClaudeStub.h"

#include "BackendServiceFixture.h"

#include "integrations/ClaudeChatLogs.h"
#include "integrations/ClaudeJobRunner.h"
#include "google/GoogleReadLog.h"
#include "google/GoogleReadTools.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

const QUuid runnerJobId(u"3f2a9c1e-0000-4000-8000-000000000001"_s);
const QString runnerChatId = u"0f1e2d3c-4b5a-4968-8776-655443322110"_s;

// A result line whose final message ends with a report block.
QByteArray resultLine(const QString &text, bool isError = false, const char *subtype = "success")
{
    nlohmann::ordered_json line{{"type", "result"}, {"subtype", subtype}, {"is_error", isError},
                                {"result", text.toStdString()}, {"total_cost_usd", 0.25}};
    return QByteArray::fromStdString(line.dump());
}

QByteArray labelLine(const char *text)
{
    nlohmann::ordered_json line{{"type", "assistant"}, {"message", {{"content", {{{"type", "text"}, {"text", text}}}}}}};
    return QByteArray::fromStdString(line.dump());
}

class ClaudeJobRunnerTest : public ClaudeStubTest
{
protected:
    ClaudeJobRunnerTest()
    {
        backend.on("POST", "/functions/v1/cc-bridge", [this](const RecordedRequest &request) {
            const nlohmann::ordered_json body = request.json();
            if (body.value("action", "") == "progress") {
                progressBodies.append(body);
                return ScriptedReply::json(200, {{"cancel_requested", cancel}});
            }
            return ScriptedReply::json(200, {{"ok", true}});
        });
        cli = makeCli();
    }

    // Sh commands for setting up repositories; real time, they end at once.
    void sh(const QString &script)
    {
        QProcess process;
        process.setWorkingDirectory(folder());
        process.start(u"/bin/sh"_s, {u"-c"_s, u"set -e\nexport GIT_CONFIG_GLOBAL=/dev/null GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t "
                                                "GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t\n"_s + script});
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    QString git(const QString &repo, const QString &arguments)
    {
        QProcess process;
        process.start(u"/bin/sh"_s, {u"-c"_s, u"git -C '"_s + repo + u"' "_s + arguments});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The stub claude: keeps its arguments, input and folder, then runs `body`.
    QString writeRunStub(const QByteArray &body)
    {
        const QByteArray seen = pathTo(u"seen"_s).toUtf8();
        return writeScript(u".local/bin/claude"_s, "printf '%s\\n' \"$@\" > '" + seen + ".args'\ncat > '" + seen +
                                                       ".stdin'\npwd > '" + seen + ".cwd'\n" + body);
    }
    QStringList seenArguments() const { return readText(u"seen.args"_s).split(u'\n', Qt::SkipEmptyParts); }
    QString readText(const QString &name) const
    {
        QFile file(pathTo(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    CCJob job(const char *kind, const char *mode, const QString &task, std::optional<QString> session = {})
    {
        CCJob job = CCJob::make(runnerJobId, QUuid(), QString::fromUtf8(kind), QString::fromUtf8(mode), task,
                                CCJobStatus::running, std::move(session));
        return job;
    }
    std::unique_ptr<ClaudeJobRunner> runner(CCJob job, CCProject project = {}, std::optional<CCSession> session = {})
    {
        ClaudeJobRunner::Fields fields{std::make_shared<ClaudeCodeService>(rig.client, rig.clock), std::move(job),
                                       std::move(project), std::move(session), u"Sam"_s, std::nullopt,
                                       [this](const QString &text) { labels << text; }};
        return std::make_unique<ClaudeJobRunner>(std::move(fields), ClaudeJobRunner::Places{cli.get(), folder(),
                                                                                            pathTo(u"data"_s), googleTools});
    }
    CCProject project(const QString &repo, const QString &defaultBranch = u"main"_s)
    {
        return CCProject{QUuid(u"6f1b2c3d-0000-4000-8000-00000000000a"_s), u"Web"_s, {}, repo, defaultBranch, std::nullopt};
    }

    // Runs the task to its end, letting virtual time pass a second per turn of the event loop.
    ClaudeCodeFinish finish(QCoro::Task<ClaudeCodeFinish> task)
    {
        auto result = std::make_shared<std::optional<ClaudeCodeFinish>>();
        auto keep = [](QCoro::Task<ClaudeCodeFinish> task, std::shared_ptr<std::optional<ClaudeCodeFinish>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(task));
        }(std::move(task), result);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (!*result)
                clock.advance(1s);
            return result->has_value();
        }, 30000));
        return result->value_or(ClaudeCodeFinish());
    }
    // One supervision tick once the loop waits for it.
    void tick()
    {
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingCount() > 0; }, 10000));
        const qsizetype before = progressBodies.size();
        clock.advance(4s);
        ASSERT_TRUE(test::waitUntil([&] { return progressBodies.size() > before; }, 10000));
    }

    BackendServiceRig rig{u"anon-cc"_s};
    BackendDouble &backend = rig.backend;
    std::unique_ptr<ClaudeCLI> cli;
    QList<nlohmann::ordered_json> progressBodies;
    QStringList labels;
    bool cancel = false;
    ClaudeJobRunner::GoogleToolsSource googleTools;
};

TEST_F(ClaudeJobRunnerTest, NewWorkGetsItsOwnWorktreeOnANewBranch)
{
    // An origin whose main is behind the clone's: the worktree starts from the remote-tracking branch.
    sh(u"git init -q -b main origin.git --bare\ngit init -q -b main seed\ncd seed\ngit commit -q --allow-empty -m one\n"
       "git push -q ../origin.git main\ncd ..\ngit clone -q origin.git repo\ncd repo\ngit commit -q --allow-empty -m local\n"_s);
    const QString repo = pathTo(u"repo"_s);
    writeRunStub("cat <<'EOF'\n{\"type\":\"system\",\"subtype\":\"init\",\"session_id\":\"ignored-for-now\"}\nEOF\nprintf '%s\\n' '" +
                 resultLine(u"The plan.\nTUVO-REPORT\nSUMMARY: Planned it.\nTESTS: passed - 3"_s) + "'\n");
    auto work = runner(job("new", "plan", u"Please fix the login bug"_s), project(repo));
    const ClaudeCodeFinish done = finish(work->run());

    const QString branch = u"tuvo/fix-login-bug-3f2a"_s;
    const QString worktree = repo + u"/.claude/worktrees/tuvo-fix-login-bug-3f2a"_s;
    EXPECT_EQ(done.status, u"done"_s) << done.error.value_or(QString()).toStdString();
    EXPECT_EQ(done.branch, branch);
    EXPECT_EQ(done.worktreePath, worktree);
    EXPECT_EQ(done.title, u"Please fix the login bug"_s);
    EXPECT_EQ(done.sessionId, u"ignored-for-now"_s) << "the stream's chat id wins";
    EXPECT_EQ(done.plan, u"The plan."_s);
    EXPECT_EQ(done.tests, std::nullopt) << "a plan has no tests";
    EXPECT_EQ(done.costUsd, 0.25);
    EXPECT_EQ(git(worktree, u"branch --show-current"_s), branch);
    EXPECT_EQ(git(worktree, u"rev-parse HEAD"_s), git(repo, u"rev-parse origin/main"_s));
    EXPECT_EQ(readText(u"seen.cwd"_s).trimmed(), worktree);
    EXPECT_EQ(readText(u"seen.stdin"_s), u"Please fix the login bug"_s) << "the task goes in on stdin";
    const QStringList arguments = seenArguments();
    const qsizetype session = arguments.indexOf(u"--session-id"_s);
    ASSERT_GE(session, 0);
    EXPECT_TRUE(ClaudeRunPolicy::chatIdAllowed(arguments[session + 1]));
    EXPECT_EQ(arguments.count(u"Please fix the login bug"_s), 1) << "only as the chat's name";
    EXPECT_EQ(arguments[arguments.indexOf(u"--name"_s) + 1], u"Please fix the login bug"_s);
    ASSERT_FALSE(progressBodies.isEmpty());
    EXPECT_EQ(progressBodies.first().at("progress"), "Starting the chat");
    EXPECT_EQ(progressBodies.first().at("branch"), branch.toStdString());
    EXPECT_EQ(labels.first(), u"Making a branch"_s);
}

TEST_F(ClaudeJobRunnerTest, WorktreeEdgeCases)
{
    // No remote at all: the fetch fails quietly and the local default branch is the base.
    sh(u"git init -q -b trunk solo\ngit -C solo commit -q --allow-empty -m one\n"
       "git init -q -b main clash\ngit -C clash commit -q --allow-empty -m one\ngit -C clash branch tuvo/fix-login-bug-3f2a\n"
       "git -C solo worktree add -q ../linked\nmkdir plain\n"_s);
    writeRunStub("printf '%s\\n' '" + resultLine(u"Done.\nTUVO-REPORT\nSUMMARY: ok"_s) + "'\n");

    const ClaudeCodeFinish solo = finish(runner(job("new", "build", u"fix login bug"_s), project(pathTo(u"solo"_s), u"trunk"_s))->run());
    EXPECT_EQ(solo.status, u"done"_s) << solo.error.value_or(QString()).toStdString();
    EXPECT_EQ(solo.tests, u"not_run"_s);
    EXPECT_EQ(git(*solo.worktreePath, u"rev-parse HEAD"_s), git(pathTo(u"solo"_s), u"rev-parse trunk"_s));

    const ClaudeCodeFinish linked =
        finish(runner(job("new", "build", u"linked work"_s), project(pathTo(u"linked"_s), u"trunk"_s))->run());
    EXPECT_EQ(linked.status, u"done"_s) << "a .git file is a repository: " << linked.error.value_or(QString()).toStdString();

    const ClaudeCodeFinish clash = finish(runner(job("new", "build", u"fix login bug"_s), project(pathTo(u"clash"_s)))->run());
    ASSERT_EQ(clash.status, u"failed"_s);
    EXPECT_TRUE(clash.error->startsWith(u"Couldn't make the worktree: "_s)) << clash.error->toStdString();
    EXPECT_TRUE(clash.error->endsWith(u"\nfatal: a branch named 'tuvo/fix-login-bug-3f2a' already exists"_s))
        << clash.error->toStdString();
    EXPECT_EQ(clash.branch, std::nullopt);

    const ClaudeCodeFinish plain = finish(runner(job("new", "build", u"x"_s), project(pathTo(u"plain"_s)))->run());
    EXPECT_EQ(plain.error, u"The project folder isn't a git repository: "_s + pathTo(u"plain"_s));

    // A default branch from the server that would be an option to git runs nothing.
    QFile::remove(pathTo(u"seen.args"_s));
    const QString touched = pathTo(u"touched"_s);
    const ClaudeCodeFinish option =
        finish(runner(job("new", "build", u"x"_s), project(pathTo(u"solo"_s), u"--upload-pack=touch "_s + touched))->run());
    EXPECT_EQ(option.error, u"Couldn't make the worktree: that branch name isn't allowed."_s);
    EXPECT_FALSE(QFile::exists(touched));
    EXPECT_FALSE(QFile::exists(pathTo(u"seen.args"_s)));
}

TEST_F(ClaudeJobRunnerTest, EarlyFailuresOfTheFlows)
{
    sh(u"git init -q -b main repo\nmkdir outside\nln -s ../outside repo/escape\nmkdir -p repo/sub\n"_s);
    writeRunStub("printf '%s\\n' '" + resultLine(u"Answer"_s) + "'\n");
    CCSession session;
    session.worktreePath = pathTo(u"repo/escape"_s);
    const struct
    {
        CCJob job;
        std::optional<CCSession> session;
        const char *error;
    } cases[] = {
        {job("ask", "plan", u"what?"_s), {}, "No chat to ask about."},
        {job("ask", "plan", u"what?"_s, u"../../etc/passwd"_s), {}, "No chat to ask about."},
        {job("continue", "build", u"go on"_s), {}, "No chat to continue."},
        {job("continue", "build", u"go on"_s, runnerChatId), {}, "That chat's folder is gone, so it can't be continued. Start a new chat instead."},
        {job("continue", "build", u"go on"_s, runnerChatId), session,
         "That chat's folder is gone, so it can't be continued. Start a new chat instead."},
        {job("new", "chat", u"hello"_s, runnerChatId), {}, "That chat's folder is gone, so your message is saved as a task."},
        {job("ask", "deep", u"why?"_s, runnerChatId), {}, "That chat's folder is gone, so it can't be asked."},
    };
    for (const auto &c : cases) {
        const ClaudeCodeFinish result = finish(runner(c.job, project(pathTo(u"repo"_s)), c.session)->run());
        EXPECT_EQ(result.status, u"failed"_s) << c.error;
        EXPECT_EQ(result.error, QString::fromUtf8(c.error));
    }
    CCJob branchy = job("continue", "build", u"go on"_s, runnerChatId);
    branchy.worktreePath = pathTo(u"repo/sub"_s);
    branchy.branch = u"x *"_s;
    EXPECT_EQ(finish(runner(branchy, project(pathTo(u"repo"_s)))->run()).error,
              u"Couldn't make the worktree: that branch name isn't allowed."_s);
    EXPECT_FALSE(QFile::exists(pathTo(u"seen.args"_s))) << "no run started";

    const ClaudeCodeFinish chat = finish(runner(job("new", "chat", u"hello"_s, runnerChatId), project(pathTo(u"repo"_s)))->run());
    EXPECT_EQ(chat.saveAsTask, true);
    EXPECT_EQ(chat.sessionId, runnerChatId);
}

TEST_F(ClaudeJobRunnerTest, ContinueAndAskReadTheChatLog)
{
    sh(u"git init -q -b main repo\nmkdir -p repo/.claude/worktrees/w .claude/projects/a .claude/projects/b\n"_s);
    const QString log = u".claude/projects/b/"_s + runnerChatId + u".jsonl"_s;
    writeScript(log, "", false);
    QFile logFile(pathTo(log));
    ASSERT_TRUE(logFile.open(QIODevice::WriteOnly));
    logFile.write(R"({"type":"user","message":{"content":"hello there"}})" "\n"
                  R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"mcp__tuvo_google__gmail_search"}]}})" "\n");
    logFile.close();
    writeRunStub("printf '%s\\n' '" + resultLine(u"It is done.\nTUVO-REPORT\nSUMMARY: short"_s) + "'\n");

    CCJob build = job("continue", "build", u"go on"_s, runnerChatId);
    build.worktreePath = pathTo(u"repo/.claude/worktrees/w"_s);
    const ClaudeCodeFinish refused = finish(runner(build, project(pathTo(u"repo"_s)))->run());
    EXPECT_EQ(refused.error, ClaudeRunPolicy::buildRefusal);
    EXPECT_EQ(refused.spoken, ClaudeRunPolicy::buildRefusal);

    CCJob plan = build;
    plan.mode = u"plan"_s;
    const ClaudeCodeFinish planned = finish(runner(plan, project(pathTo(u"repo"_s)))->run());
    EXPECT_EQ(planned.status, u"done"_s) << planned.error.value_or(QString()).toStdString();
    QStringList arguments = seenArguments();
    EXPECT_EQ(arguments.mid(arguments.indexOf(u"--resume"_s), 2), (QStringList{u"--resume"_s, runnerChatId}));
    EXPECT_TRUE(arguments.contains(u"--restricted"_s)) << "a chat that read mail continues without a shell";
    EXPECT_TRUE(arguments.last().contains(u"This chat read his email earlier"_s));

    CCSession session;
    session.title = u"Login fix"_s;
    const ClaudeCodeFinish asked = finish(runner(job("ask", "plan", u"Is it done?"_s, runnerChatId), project(pathTo(u"repo"_s)), session)->run());
    EXPECT_EQ(asked.status, u"done"_s);
    EXPECT_EQ(asked.answer, u"It is done."_s);
    EXPECT_EQ(asked.sessionId, std::nullopt);
    EXPECT_EQ(readText(u"seen.cwd"_s).trimmed(), pathTo(u"data/Quorvel/claude-code/ask"_s));
    const QString prompt = readText(u"seen.stdin"_s);
    EXPECT_TRUE(prompt.startsWith(u"Chat: Login fix\n"_s)) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(u"hello there"_s));
    EXPECT_TRUE(prompt.contains(u"Is it done?"_s));
}

TEST_F(ClaudeJobRunnerTest, LabelsArePublishedOncePerChange)
{
    const QString go = pathTo(u"go"_s);
    const auto waitFor = [&go](int n) { return "while [ ! -f '" + go.toUtf8() + QByteArray::number(n) + "' ]; do sleep 0.02; done\n"; };
    const QString stub = writeRunStub("printf '%s\\n' '" + labelLine("Alpha") + "'\n" + waitFor(1) + "printf '%s\\n' '" + labelLine("Alpha") +
                                      "'\n" + waitFor(2) + "printf '%s\\n' '" + labelLine("Beta") + "'\n" + waitFor(3) + "printf '%s\\n' '" +
                                      labelLine("Alpha") + "'\n" + waitFor(4) + "printf '%s\\n' '" +
                                      resultLine(u"TUVO-REPORT\nSUMMARY: done"_s) + "'\n");
    auto work = runner(job("new", "build", u"t"_s));
    const ClaudeRunPlan plan{{}, u"t"_s, 900};
    auto result = std::make_shared<std::optional<ClaudeCodeFinish>>();
    auto keep = [](QCoro::Task<ClaudeCodeFinish> task, std::shared_ptr<std::optional<ClaudeCodeFinish>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(task));
    }(work->execute(stub, plan, folder(), u"b"_s, u"/w"_s, u"s-arg"_s, false, nullptr, {}), result);
    const auto labelIs = [&](const char *text) {
        return test::waitUntil([&] { return work->runState() && work->runState()->progress() == QString::fromUtf8(text); }, 10000);
    };
    ASSERT_TRUE(labelIs("Alpha"));
    tick();
    sh(u"touch go1"_s);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tick();
    sh(u"touch go2"_s);
    ASSERT_TRUE(labelIs("Beta"));
    tick();
    sh(u"touch go3"_s);
    ASSERT_TRUE(labelIs("Alpha"));
    tick();
    sh(u"touch go4"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!*result)
            clock.advance(1s);
        return result->has_value();
    }, 10000));
    EXPECT_EQ(labels, (QStringList{u"Alpha"_s, u"Beta"_s, u"Alpha"_s}));
    QStringList sent;
    for (const nlohmann::ordered_json &body : progressBodies)
        sent << (body.contains("progress") ? QString::fromStdString(body.at("progress").get<std::string>()) : u"-"_s);
    EXPECT_EQ(sent.mid(0, 4), (QStringList{u"Alpha"_s, u"-"_s, u"Beta"_s, u"Alpha"_s}));
    EXPECT_EQ((*result)->summary, u"done"_s);
    EXPECT_EQ((*result)->sessionId, u"s-arg"_s) << "no chat id in the stream";
}

TEST_F(ClaudeJobRunnerTest, EndingsOfASupervisedRun)
{
    const QByteArray forever = "while :; do sleep 0.05; done\n";
    struct Case
    {
        const char *name;
        const char *mode;
        QByteArray body;
        bool cancel;
        double timeout;
        bool questionRun;
        ClaudeCodeFinish expected;
    };
    const auto expect = [](const char *status, std::optional<QString> error = {}, std::optional<QString> spoken = {},
                           std::optional<bool> saveAsTask = {}) {
        ClaudeCodeFinish finish = ClaudeCodeFinish::init(runnerJobId, QString::fromUtf8(status));
        finish.error = std::move(error);
        finish.spoken = std::move(spoken);
        finish.saveAsTask = saveAsTask;
        return finish;
    };
    const QString stoppedEarly = u"It stopped before it finished."_s;
    const QString notStarted = u"Claude Code couldn't start on this computer, so your message is saved as a task."_s;
    const QList<Case> cases{
        {"cancel", "build", "trap 'exit 130' INT\n" + forever, true, 900, false, expect("cancelled")},
        {"time-out", "chat", "trap 'exit 1' INT\nprintf '%s\\n' '" + labelLine("Working") + "'\n" + forever, false, 150, false,
         expect("failed", u"It took longer than 2 minutes and was stopped."_s, u"It took longer than 2 minutes and was stopped."_s)},
        {"stderr tail", "build", "echo '  oops  ' >&2\nexit 3\n", false, 900, false, expect("failed", u"oops"_s)},
        {"exit status", "build", "exit 1\n", false, 900, false,
         expect("failed", u"Claude Code stopped without a result (exit 1)."_s)},
        {"chat, nothing shown", "chat", "exit 1\n", false, 900, false,
         expect("failed", u"Claude Code stopped without a result (exit 1)."_s, notStarted, true)},
        {"chat, no result", "chat", "printf '%s\\n' '" + labelLine("Working") + "'\nexit 1\n", false, 900, false,
         expect("failed", u"Claude Code stopped without a result (exit 1)."_s, stoppedEarly)},
        {"chat, failed result", "chat", "printf '%s\\n' '" + labelLine("Working") + "'\nprintf '%s\\n' '" + resultLine(u"Build failed: x"_s, true) + "'\n",
         false, 900, false, expect("failed", u"Build failed: x"_s, stoppedEarly)},
        {"chat, out of turns", "chat",
         "printf '%s\\n' '" + labelLine("Working") + "'\nprintf '%s\\n' '" + resultLine(u"partial"_s, false, "error_max_turns") + "'\n", false, 900,
         false, expect("failed", u"It ran out of turns before finishing."_s, u"It ran out of turns before finishing."_s)},
        {"question, failed", "plan", "printf '%s\\n' '" + resultLine(u"Please run /login"_s, true) + "'\n", false, 900, true,
         expect("failed", u"Claude Code on this computer isn't signed in. Run claude setup-token on this computer."_s)},
    };
    for (const Case &c : cases) {
        const QString stub = writeRunStub(c.body);
        cancel = c.cancel;
        auto work = runner(job("new", c.mode, u"t"_s, runnerChatId));
        const ClaudeCodeFinish result = finish(work->execute(stub, ClaudeRunPlan{{}, u"t"_s, c.timeout}, folder(), std::nullopt,
                                                             std::nullopt, std::nullopt, c.questionRun, nullptr, {}));
        EXPECT_EQ(result.status, c.expected.status) << c.name;
        EXPECT_EQ(result.error, c.expected.error) << c.name;
        EXPECT_EQ(result.spoken, c.expected.spoken) << c.name;
        EXPECT_EQ(result.saveAsTask, c.expected.saveAsTask) << c.name;
        if (c.cancel)
            EXPECT_EQ(result.summary, u"Stopped on request."_s);
    }
}

// A run cut at its time limit, or by the app's end, whose claude and background tool ignore the interrupt
// and the terminate: the report comes once nothing of the run is left, and says why it stopped.
TEST_F(ClaudeJobRunnerTest, ACutRunEndsWithTheToolsItLeftRunning)
{
    const struct
    {
        const char *name;
        bool quit;
        QString error;
    } cases[] = {
        {"time limit", false, u"It took longer than 2 minutes and was stopped."_s},
        {"the app quits", true, ClaudeJobRunner::quitWhileRunning},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pidFile = pathTo(u"tool.pid"_s);
        QFile::remove(pidFile);
        const QString stub = writeRunStub("trap '' INT TERM\n(exec sleep 300) &\necho $! > '" + pidFile.toUtf8() +
                                          "'\nwhile :; do sleep 0.05; done\n");
        auto work = runner(job("new", "build", u"t"_s));
        auto result = std::make_shared<std::optional<ClaudeCodeFinish>>();
        auto keep = [](QCoro::Task<ClaudeCodeFinish> task, std::shared_ptr<std::optional<ClaudeCodeFinish>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(task));
        }(work->execute(stub, ClaudeRunPlan{{}, u"t"_s, 120}, folder(), std::nullopt, std::nullopt, std::nullopt, false, nullptr, {}),
                              result);
        ASSERT_TRUE(test::waitUntil([&] { return QFile(pidFile).size() > 0; }, 10000));
        QFile file(pidFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const qint64 tool = file.readAll().trimmed().toLongLong();
        if (c.quit)
            work->interruptForExit();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (!*result)
                    clock.advance(500ms);
                return result->has_value();
            },
            30000));
        ASSERT_TRUE(*result);
        EXPECT_EQ((*result)->status, u"failed"_s);
        EXPECT_EQ((*result)->error, c.error);
        // A zombie's command line reads empty: it no longer runs either.
        QFile commandLine(u"/proc/%1/cmdline"_s.arg(tool));
        EXPECT_FALSE(commandLine.open(QIODevice::ReadOnly) && !commandLine.readAll().isEmpty())
            << "the tool is gone by the time of the report";
    }
}

TEST_F(ClaudeJobRunnerTest, QuestionRunsSendNoProgressButDeepOnesDo)
{
    const QString stub = writeRunStub("printf '%s\\n' '" + labelLine("Reading") + "'\nsleep 0.3\nprintf '%s\\n' '" +
                                      resultLine(u"The answer.\nTUVO-REPORT\nSUMMARY: s"_s) + "'\n");
    for (const char *mode : {"plan", "deep"}) {
        progressBodies.clear();
        auto work = runner(job("ask", mode, u"q"_s, runnerChatId));
        const ClaudeCodeFinish result =
            finish(work->execute(stub, ClaudeRunPlan{{}, u"q"_s, 120}, folder(), {}, {}, {}, true, nullptr, {}));
        EXPECT_EQ(result.answer, u"The answer."_s) << mode;
        EXPECT_EQ(progressBodies.isEmpty(), QByteArray(mode) == "plan") << mode;
    }
}

TEST_F(ClaudeJobRunnerTest, TheMailCheckReadsTheTailInBlocks)
{
    const QString path = pathTo(u".claude/projects/p/"_s + runnerChatId + u".jsonl"_s);
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray marker = QString::fromUtf16(ClaudeRunPolicy::mailToolMarker).toUtf8();
    // A sparse log of 260 MB: reading it costs nothing but the blocks looked at.
    const auto writeLog = [&](qint64 markerFromEnd) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(260'000'000));
        ASSERT_TRUE(file.seek(260'000'000 - markerFromEnd - 1));
        file.write("\n" + marker + "x\"}\n");
    };
    writeLog(250'000'000);
    EXPECT_FALSE(ClaudeChatLogs::usedMail(folder(), runnerChatId)) << "250 MB back lies outside the 200 MB tail";
    EXPECT_TRUE(ClaudeChatLogs::tailContains(folder(), runnerChatId, 255'000'000, marker)) << "found 250 MB back";
    writeLog(150'000'000);
    EXPECT_TRUE(ClaudeChatLogs::usedMail(folder(), runnerChatId));
    writeLog(20);
    EXPECT_TRUE(ClaudeChatLogs::usedMail(folder(), runnerChatId));
    EXPECT_FALSE(ClaudeChatLogs::usedMail(folder(), u"0f1e2d3c-4b5a-4968-8776-000000000000"_s));
    EXPECT_FALSE(ClaudeChatLogs::usedMail(folder(), u"../p/x"_s));
    EXPECT_TRUE(ClaudeChatLogs::findSessionLog(folder(), runnerChatId));
    EXPECT_FALSE(ClaudeChatLogs::findSessionLog(folder(), u"0f1e2d3c-4b5a-4968-8776-000000000000"_s));

    // A marker cut by the tail's first (partial) line doesn't count, as in the text the tail reads as.
    QFile small(path);
    ASSERT_TRUE(small.open(QIODevice::WriteOnly | QIODevice::Truncate));
    small.write(marker + "\nsecond line\n");
    small.close();
    EXPECT_FALSE(ClaudeChatLogs::tailContains(folder(), runnerChatId, 20, marker));
    EXPECT_EQ(ClaudeChatLogs::readLogTail(folder(), runnerChatId, 20), u"second line\n"_s);
    EXPECT_TRUE(ClaudeChatLogs::tailContains(folder(), runnerChatId, 1000, marker));
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The stub reads its MCP configuration file and calls the calendar tool through the endpoint, over
// bash's /dev/tcp, as the claude tool would.
const QByteArray runnerEndpointStub = R"STUB(cfg=$(awk 'f{print; exit} $0=="--mcp-config"{f=1}' 'SEEN.args')
stat -c %a "$cfg" > 'SEEN.mode'
stat -c %a "$(dirname "$cfg")" > 'SEEN.dirmode'
cp "$cfg" 'SEEN.config'
port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\)\/mcp.*/\1/p' "$cfg")
token=$(sed -n 's/.*"Bearer \([^"]*\)".*/\1/p' "$cfg")
body='{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"calendar_events","arguments":{}}}'
bash -c 'exec 3<>/dev/tcp/127.0.0.1/'"$port"'; printf "POST /mcp HTTP/1.1\r\nAuthorization: Bearer %s\r\nContent-Length: %s\r\n\r\n%s" "$1" "${#2}" "$2" >&3; cat <&3' _ "$token" "$body" > 'SEEN.mcp'
)STUB";

TEST_F(ClaudeJobRunnerTest, APlanThatNamesTheCalendarReadsItThroughItsOwnEndpoint)
{
    sh(u"git init -q -b main repo\ncd repo\ngit commit -q --allow-empty -m one\n"_s);
    writeRunStub(QByteArray(runnerEndpointStub).replace("SEEN", pathTo(u"seen"_s).toUtf8()) + "printf '%s\\n' '" +
                 resultLine(u"The plan.\nTUVO-REPORT\nSUMMARY: s"_s) + "'\n");
    googleTools = [this](std::shared_ptr<GoogleReadLog> log) -> QCoro::Task<std::optional<GoogleReadTools>> {
        co_return GoogleReadTools({u"ann@example.com"_s}, u"UTC"_s, clock, std::move(log),
                                  [](QUrl url, QString) -> QCoro::Task<GoogleReadTools::Answer> {
                                      if (url.path().endsWith(u"/calendarList"_s))
                                          co_return {R"({"items":[{"id":"primary","summary":"Ann","primary":true}]})", 200};
                                      co_return {R"({"items":[]})", 200};
                                  });
    };

    const ClaudeCodeFinish planned = finish(runner(job("new", "plan", u"check my calendar"_s), project(pathTo(u"repo"_s)))->run());
    EXPECT_EQ(planned.status, u"done"_s) << planned.error.value_or(QString()).toStdString();
    const QStringList arguments = seenArguments();
    const QString configPath = arguments.value(arguments.indexOf(u"--mcp-config"_s) + 1);
    EXPECT_TRUE(configPath.startsWith(u"/"_s)) << configPath.toStdString();
    EXPECT_FALSE(arguments.join(u' ').contains(u"Bearer"_s)) << "the bearer stays off the command line";
    EXPECT_EQ(readText(u"seen.mode"_s).trimmed(), u"600"_s);
    EXPECT_EQ(readText(u"seen.dirmode"_s).trimmed(), u"700"_s);
    EXPECT_TRUE(readText(u"seen.config"_s).contains(u"Bearer "_s));
    EXPECT_TRUE(readText(u"seen.mcp"_s).startsWith(u"HTTP/1.1 200 OK"_s)) << readText(u"seen.mcp"_s).toStdString();
    EXPECT_FALSE(QFile::exists(configPath)) << "removed after the run";
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(configPath).path()));
    EXPECT_TRUE(planned.plan.value_or(QString()).contains(u"What Tuvo read from Google"_s)) << planned.plan.value_or(QString()).toStdString();

    // The same task as a build job gets no endpoint.
    sh(u"git init -q -b main other\ncd other\ngit commit -q --allow-empty -m one\n"_s);
    const ClaudeCodeFinish built = finish(runner(job("new", "build", u"check my calendar"_s), project(pathTo(u"other"_s)))->run());
    EXPECT_EQ(built.status, u"done"_s) << built.error.value_or(QString()).toStdString();
    const QStringList buildArguments = seenArguments();
    EXPECT_EQ(buildArguments.value(buildArguments.indexOf(u"--mcp-config"_s) + 1), u"{\"mcpServers\":{}}"_s);
}

} // namespace
} // namespace quorvel::test
