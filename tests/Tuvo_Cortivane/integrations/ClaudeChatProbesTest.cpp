/*
 * Runs ClaudeJobRunner's probes, chat clearing and whole jobs against real child processes, git
 * repositories and JSON files, with a scripted backend and a clock that moves only when a test
 * advances it. The fixtures build on each other: the first starts children and awaits single
 * probes, the next adds desktop chats with a process holding them, and the last adds a repository
 * and a stub claude script. A test lays down its chat files and session records first, then starts
 * a coroutine and pumps the event loop until a shared result is filled. Children live in real time
 * while the runner's waits are virtual, so most helpers hold the clock back while a child is
 * dying.
 */
#include "ClaudeStub.h"

#include "BackendServiceFixture.h"

#include "integrations/ClaudeCLI.h"
#include "integrations/ClaudeDesktopApp.h"
#include "integrations/ClaudeJobRunner.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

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
        // The cli is made before any runner because runners take it as a raw pointer; the fixture
        // owns it, so a runner must not outlive the test.
        cli = makeCli();
        backend.on("POST", "/functions/v1/cc-bridge", [this](const RecordedRequest &request) {
            const nlohmann::ordered_json body = request.json();
            // One entry is kept per request, with "-" standing in when the body has no "progress"
            // key. That lets a test tell a bare stop check from a progress message, and count
            // both.
            progressTexts.append(QString::fromStdString(body.value("progress", std::string("-"))));
            // The flag is read when the request arrives, so a test may set it at any point before
            // the runner asks.
            return ScriptedReply::json(200, {{"cancel_requested", cancel}});
        });
    }
    ~ClaudeChatProbesTest() override
    {
        for (QProcess *child : children) {
            // SIGKILL is needed because one test's child ignores SIGTERM. Waiting before the
            // delete reaps the child and avoids destroying a QProcess that is still running.
            child->kill();
            child->waitForFinished(10000);
            delete child;
        }
    }

    // Builds a runner for a chat job whose project folder is "repo" below the test folder. The
    // folder need not exist yet, and tests that depend on a chat lying inside the project create
    // it themselves. Without a session the job names no chat.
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
        // The returned pid is the shell's. Scripts that begin with exec replace the shell, so the
        // pid then belongs to the program itself; without exec the shell stays and keeps the pid.
        child->start(u"/bin/sh"_s, {u"-c"_s, script});
        // EXPECT is used because gtest's ASSERT needs a void function. After a failed start the
        // test goes on with pid 0.
        EXPECT_TRUE(child->waitForStarted(10000));
        children.append(child);
        return qint32(child->processId());
    }
    // False while a child has a signal on its way or waits to be reaped (a zombie until the loop sees it end).
    bool childrenAtRest() const
    {
        for (QProcess *child : children) {
            // QProcess reports NotRunning only once the event loop has seen the end. Between the
            // death and that moment /proc still lists the child as a zombie, which the State check
            // below catches.
            if (child->state() == QProcess::NotRunning)
                continue;
            QFile status(u"/proc/%1/status"_s.arg(child->processId()));
            // A status file that can't be opened means the process is already out of the table, so
            // there is nothing left to wait for.
            if (!status.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("State:") && line.contains('Z'))
                    return false;
                // These lines hold the signals pending for the thread and for the whole process as
                // hexadecimal masks after a seven-character label. A SIGTERM (15) on its way sets
                // bit 14, so "ShdPnd: 0000000000004000" parses to 0x4000 and the child is not at
                // rest.
                if ((line.startsWith("SigPnd:") || line.startsWith("ShdPnd:"))
                    && line.mid(7).trimmed().toULongLong(nullptr, 16) != 0)
                    return false;
            }
        }
        return true;
    }
    // Runs a task to its end from ordinary test code by pumping the event loop, and returns its
    // value. After thirty real seconds the test is marked failed and a default-constructed T comes
    // back, so T needs a default constructor.
    template<typename T>
    T await(QCoro::Task<T> task)
    {
        auto result = std::make_shared<std::optional<T>>();
        // The wrapper coroutine captures nothing and takes the task and result as parameters,
        // which are moved into its frame. Captures would live in the lambda object, and that is
        // gone once this statement ends, while the coroutine may still be suspended. The handle
        // kept here holds the coroutine until the result is in.
        auto keep = [](QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(task));
        }(std::move(task), result);
        // Virtual time passes while the task waits (the second read of a half-written record), but not while a
        // child is still dying: a stop's checks would otherwise outrun a loaded machine.
        EXPECT_TRUE(test::waitUntil([&] {
            // Time moves only when something sleeps on the clock, in steps of 100 ms. A 500 ms
            // sleep therefore takes five polls, each of which first checks that no child is dying.
            if (!*result && clock.pendingCount() > 0 && childrenAtRest())
                clock.advance(100ms);
            return result->has_value();
        }, 30000));
        return result->value_or(T());
    }
    void writeFile(const QString &relativePath, const QByteArray &bytes)
    {
        // Opening with WriteOnly truncates, so writing the same path again replaces the old
        // record. A failed ASSERT leaves only this helper; the calling test runs on with the
        // failure noted.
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
        // Pointing the global config at /dev/null keeps the user's own git settings, such as
        // commit signing, out of the result. The identity variables are then required, because git
        // refuses to commit without a name and address.
        process.start(u"/bin/sh"_s, {u"-c"_s, u"set -e\nexport GIT_CONFIG_GLOBAL=/dev/null GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t "
                                                "GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t\n"_s + script});
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    BackendServiceRig rig{u"anon-cc"_s};
    // Declared after the rig because it refers into it; members are initialised in declaration
    // order.
    BackendDouble &backend = rig.backend;
    bool cancel = false;
    QStringList progressTexts;
    std::unique_ptr<ClaudeCLI> cli;
    QList<QProcess *> children;
};

TEST_F(ClaudeChatProbesTest, ProcessTableAnswersForChildrenAndPidOne)
{
    const pid_t ended = ::fork();
    // _exit ends the forked copy at once, without running the exit handlers and static destructors
    // it inherited from the test process.
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    // Reaping takes the pid out of the process table. Without it the child would remain as a
    // zombie and still have an entry there.
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    EXPECT_TRUE(ClaudeJobRunner::isProcessGone(ended));
    // Pid 1 exists but usually belongs to another user. A probe that took a refused signal for an
    // absent process would get this wrong.
    EXPECT_FALSE(ClaudeJobRunner::isProcessGone(1));

    const qint32 child = startChild(u"exec /bin/sleep 60"_s);
    EXPECT_FALSE(ClaudeJobRunner::isProcessGone(child));
    // The child is the shell first and sleep only after exec, so the path is polled until it has
    // changed.
    ASSERT_TRUE(test::waitUntil([&] { return ClaudeJobRunner::processPath(child) != u"/usr/bin/dash"_s; }, 10000));
    // The expected path is resolved through symlinks, since /bin is often a link to /usr/bin and
    // the kernel reports the real file.
    EXPECT_EQ(ClaudeJobRunner::processPath(child), QFileInfo(u"/bin/sleep"_s).canonicalFilePath());
    EXPECT_FALSE(ClaudeJobRunner::processPath(ended));
}

TEST_F(ClaudeChatProbesTest, StopGivesUpAfterTwentyChecksWithoutKilling)
{
    const auto probes = runner();
    // Neither pid may be signalled: to kill(), 0 means the caller's whole process group, which
    // includes this test, and 1 is the init process. Both are refused with false.
    EXPECT_FALSE(await(probes->stopProcess(0)));
    EXPECT_FALSE(await(probes->stopProcess(1)));
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // A process that has already ended counts as stopped, so the answer is true although there was
    // nothing to signal.
    EXPECT_TRUE(await(probes->stopProcess(ended)));

    const QString trapped = pathTo(u"trapped"_s);
    // The file is touched after the trap is set, so its existence proves that SIGTERM is now
    // ignored. Without waiting for it, an early signal could still end the shell and the stop
    // would succeed.
    const qint32 stubborn = startChild(u"trap '' TERM; touch '"_s + trapped + u"'; while :; do /bin/sleep 1; done"_s);
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(trapped); }, 10000));
    auto result = std::make_shared<std::optional<bool>>();
    // Driven by hand and not through await(), because the test has to count how many sleeps the
    // stop goes through.
    auto keep = [](QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(task));
    }(probes->stopProcess(stubborn), result);
    int checks = 0;
    // The cap is twice the expected number, so a runner that checks too often shows up as a wrong
    // count and not as an endless loop.
    while (!*result && checks < 40) {
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingCount() > 0 || result->has_value(); }, 10000));
        if (*result)
            break;
        // Each advance releases one sleep, which is one check: 20 checks of 500 ms make ten
        // virtual seconds before the stop gives up.
        clock.advance(500ms);
        ++checks;
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(result->has_value());
    EXPECT_FALSE(**result);
    EXPECT_EQ(checks, 20);
    // The stubborn child is still alive, which shows that the stop does not fall back to SIGKILL
    // when SIGTERM has no effect.
    EXPECT_FALSE(ClaudeJobRunner::isProcessGone(stubborn));
}

TEST_F(ClaudeChatProbesTest, GitStateOfDetachedPlainAndDirtyFolders)
{
    const QString repo = pathTo(u"repo"_s);
    // The branch is named explicitly because git's default name for the first branch depends on
    // its configuration.
    sh(u"git init -q -b main . && echo a > a && echo b > b && git add a b && git commit -qm one"_s, repo);
    const auto probes = runner();
    const ClaudeGitState clean = await(probes->gitState(repo));
    EXPECT_EQ(clean.branch, u"main"_s);
    ASSERT_TRUE(clean.head);
    EXPECT_EQ(clean.head->size(), 40);
    EXPECT_EQ(clean.dirtyCount, 0);

    sh(u"echo x >> a && echo n > new1 && echo n > new2"_s, repo);
    // One changed tracked file (a) and two untracked files make three; b is committed and
    // untouched, so it isn't counted.
    EXPECT_EQ(await(probes->gitState(repo)).dirtyCount, 3);

    // Detaching at HEAD keeps the same commit and the uncommitted changes. Only the branch becomes
    // unset, while head must stay equal.
    sh(u"git checkout -q --detach HEAD"_s, repo);
    const ClaudeGitState detached = await(probes->gitState(repo));
    EXPECT_FALSE(detached.branch);
    EXPECT_EQ(detached.head, clean.head);

    const QString plain = pathTo(u"plain"_s);
    QDir().mkpath(plain);
    // "plain" lies beside the repository, not below it, so git's search through the parent folders
    // doesn't reach "repo". The result is the default state with nothing set.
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

    // The record names the right chat, but its process has ended. It must neither appear in the
    // read nor hold the chat, or a leftover file would block replies for good.
    writeFile(u".claude/sessions/%1.json"_s.arg(ended), record(ended, "cli"));
    EXPECT_EQ(await(probes->readClaudeSessions()), ClaudeProcessRead{});
    EXPECT_EQ(await(probes->replyGate(chatId, chat)), ClaudeReplyGate::free());

    writeFile(u".claude/sessions/%1.json"_s.arg(live), record(live, "claude-desktop"));
    EXPECT_EQ(await(probes->readClaudeSessions()).processes.size(), 1);
    // The desktop entrypoint alone is not enough: its executable isn't the app's own Claude Code.
    EXPECT_EQ(await(probes->replyGate(chatId, chat)), ClaudeReplyGate::blocked(u"That chat is open in another program"_s));
    // noteOpenInApp goes by the recorded entrypoint: the same record that leaves the gate blocked
    // as another program still sets this flag to true.
    auto open = std::make_shared<bool>(false);
    // This lambda may capture by reference because its temporary lives until the full expression
    // ends, and await() has pumped the task to its end by then.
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

    // Overwrites the record of the same process with only the entrypoint changed, so the different
    // message can come from that field alone.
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
    // Chat files are found at any of the depths used here. Of the three, local_2.json is dropped
    // because it doesn't parse, and other.json because its name lacks the "local_" prefix although
    // its content is readable; one chat remains.
    writeFile(u"config/Claude/claude-code-sessions/a/b/local_1.json"_s,
              R"({"cliSessionId":")" + chatId.toUtf8() + R"(","cwd":"/r","title":"One"})");
    writeFile(u"config/Claude/claude-code-sessions/local_2.json"_s, "not json");
    writeFile(u"config/Claude/claude-code-sessions/other.json"_s, R"({"cliSessionId":"x","cwd":"/r"})");
    ASSERT_EQ(app.readChats().size(), 1);
    EXPECT_EQ(runner()->findDesktopChat(chatId)->title, u"One"_s);
    EXPECT_FALSE(runner()->findDesktopChat(u"x"_s));
}

// Chat files, session records, logs and runners must all carry this same id, since the runner
// matches them by it.
const QString clearChatId = u"0f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s;

// Runs clearChat to its verdict: ready with the chat, refused with a message, or cancelled. The
// tests vary who holds the chat, where its folder lies and when its last message was typed.
class ClaudeChatClearingTest : public ClaudeChatProbesTest
{
protected:
    // A desktop chat in the project's folder and a busy claude process holding it.
    void busyChat()
    {
        // The chat's folder is a subfolder of the project, which is enough for it to count as the
        // project's own.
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
    // Runs clearChat, letting five virtual seconds pass whenever it sleeps and no stopped child is still dying.
    ClaudeJobRunner::ChatClearing clear(ClaudeJobRunner &probes)
    {
        auto result = std::make_shared<std::optional<ClaudeJobRunner::ChatClearing>>();
        auto keep = [](QCoro::Task<ClaudeJobRunner::ChatClearing> task,
                       std::shared_ptr<std::optional<ClaudeJobRunner::ChatClearing>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(task));
        }(probes.clearChat(), result);
        EXPECT_TRUE(test::waitUntil([&] {
            // If sixty real seconds pass without a verdict, the test is marked failed and a
            // default ChatClearing is returned for the remaining checks.
            if (!*result && clock.pendingCount() > 0 && childrenAtRest())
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
    // Both folders exist, so the refusal below can only come from the chat's folder lying outside
    // the project.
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
    // The wait has to last the full 600 virtual seconds. As clear() moves the clock five seconds
    // at a time, the upper bound allows a few extra steps but not another round of waiting.
    EXPECT_GE(start.secsTo(clock.now()), 600);
    EXPECT_LT(start.secsTo(clock.now()), 620);
    // Each five-second wait posts its progress once: 600 / 5 = 120.
    EXPECT_EQ(progressTexts.size(), 120);
    EXPECT_EQ(progressTexts.first(), u"Waiting for the chat to finish"_s);
}

TEST_F(ClaudeChatClearingTest, AStopWhileWaitingCancels)
{
    busyChat();
    cancel = true;
    EXPECT_EQ(clear(*runner(clearChatId)).kind, ClaudeJobRunner::ChatClearing::Kind::cancelled);
    // The first progress post already brings back the cancel answer, so no second one follows.
    EXPECT_EQ(progressTexts.size(), 1);
}

// The app ending while the reply waits for a busy chat: no more waiting, the message is kept as a task.
TEST_F(ClaudeChatClearingTest, TheAppEndingWhileWaitingKeepsTheMessageAsATask)
{
    busyChat();
    const auto probes = runner(clearChatId);
    // Set before the clearing starts, so the wait is given up without a single request to the
    // backend.
    probes->interruptForExit();
    const ClaudeJobRunner::ChatClearing result = clear(*probes);
    EXPECT_EQ(result.kind, ClaudeJobRunner::ChatClearing::Kind::refused);
    EXPECT_EQ(result.message, ClaudeJobRunner::quitBeforeChat);
    EXPECT_TRUE(progressTexts.isEmpty());
}

TEST_F(ClaudeChatClearingTest, AMessageTypedAfterTheYesMeansTheChatMovedOn)
{
    busyChat();
    // The message is stamped 10:01 and the yes 10:00, so the chat moved on. That is decided ahead
    // of the busy check: the holder is still busy, yet there is no wait.
    writeFile(u".claude/projects/-repo/"_s + clearChatId + u".jsonl"_s,
              R"({"type":"user","message":{"role":"user","content":"Later thought"},"timestamp":"2026-03-02T10:01:00.000Z"})"
              "\n");
    EXPECT_EQ(clear(*runner(clearChatId, u"2026-03-02T10:00:00.000Z"_s)).message,
              u"That chat moved on after your yes, so your message is saved as a task."_s);
    // Typed exactly at the yes: not moved on, so the busy chat is waited on.
    writeFile(u".claude/projects/-repo/"_s + clearChatId + u".jsonl"_s,
              R"({"type":"user","message":{"role":"user","content":"Same time"},"timestamp":"2026-03-02T10:00:00.000Z"})"
              "\n");
    // Ends the wait at its first stop check. Reaching "cancelled" proves that the runner got as
    // far as waiting, which it would not if an equal time counted as later.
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
    // The record is written only after exec has happened. Until then the pid's executable is the
    // shell, and the runner would take the holder for another program and refuse to stop it.
    ASSERT_TRUE(test::waitUntil([&] { return ClaudeJobRunner::processPath(idleHolder) == own; }, 10000));
    writeFile(u".claude/sessions/%1.json"_s.arg(idleHolder),
              QStringLiteral(R"({"pid":%1,"sessionId":"%2","status":"idle","entrypoint":"claude-desktop"})")
                  .arg(idleHolder)
                  .arg(clearChatId)
                  .toUtf8());
    const ClaudeJobRunner::ChatClearing result = clear(*runner(clearChatId));
    EXPECT_EQ(result.kind, ClaudeJobRunner::ChatClearing::Kind::ready);
    ASSERT_TRUE(result.chat);
    EXPECT_EQ(result.chat->cliSessionId, clearChatId);
    // "Ready" must mean that the holder has really gone, not merely that a signal was sent.
    EXPECT_TRUE(ClaudeJobRunner::isProcessGone(idleHolder));
}

TEST_F(ClaudeChatClearingTest, ASixthStopRefusesEvenWhenEveryEarlierStopWorked)
{
    QDir().mkpath(pathTo(u"repo/src"_s));
    writeFile(u"config/Claude/claude-code-sessions/local_1.json"_s,
              R"({"cliSessionId":")" + clearChatId.toUtf8() + R"(","cwd":")" + pathTo(u"repo/src"_s).toUtf8() + R"("})");
    const QString own = pathTo(u"config/Claude/claude-code/2.1/claude"_s);
    QDir().mkpath(QFileInfo(own).path());
    ASSERT_TRUE(QFile::copy(QFileInfo(u"/bin/sleep"_s).canonicalFilePath(), own));
    QFile::setPermissions(own, QFile::ReadOwner | QFile::ExeOwner);
    // Six idle holders of the app's own: each pass stops one, so every stop works until the sixth is due.
    QList<qint32> holders;
    for (int i = 0; i < 6; ++i) {
        const qint32 holder = startChild(u"exec '"_s + own + u"' 600"_s);
        ASSERT_TRUE(test::waitUntil([&] { return ClaudeJobRunner::processPath(holder) == own; }, 10000));
        // Records are named by pid, so the six files stand side by side while all of them name the
        // same chat.
        writeFile(u".claude/sessions/%1.json"_s.arg(holder),
                  QStringLiteral(R"({"pid":%1,"sessionId":"%2","status":"idle","entrypoint":"claude-desktop"})")
                      .arg(holder)
                      .arg(clearChatId)
                      .toUtf8());
        holders.append(holder);
    }
    const ClaudeJobRunner::ChatClearing result = clear(*runner(clearChatId));
    EXPECT_EQ(result.kind, ClaudeJobRunner::ChatClearing::Kind::refused);
    EXPECT_EQ(result.message, u"That chat didn't stop, so your message is saved as a task."_s);
    // Five passes bring six holders down to one, and the sixth pass refuses before touching the
    // last. Only the count is checked because the order in which holders are stopped isn't fixed
    // here.
    const auto alive = std::count_if(holders.cbegin(), holders.cend(), [](qint32 pid) { return !ClaudeJobRunner::isProcessGone(pid); });
    EXPECT_EQ(alive, 1);
    // One stop-request check per stop that was made, none for the refused sixth.
    EXPECT_EQ(progressTexts, QStringList(5, u"-"_s));
}

// Replies and questions through a stub claude in the chat's repository.
class ClaudeChatRunTest : public ClaudeChatClearingTest
{
protected:
    ClaudeChatRunTest()
    {
        // The commit is needed so that the folder has a head and a branch that a reply can be seen
        // to change.
        sh(u"git init -q -b main . && echo a > a && git add a && git commit -qm one"_s, pathTo(u"repo"_s));
    }
    // The extra bytes are inserted as they are before the closing brace, so they must begin with a
    // comma, as in ,"effort":"high".
    void desktopChat(const QByteArray &extra = {})
    {
        writeFile(u"config/Claude/claude-code-sessions/local_1.json"_s,
                  R"({"cliSessionId":")" + clearChatId.toUtf8() + R"(","cwd":")" + pathTo(u"repo"_s).toUtf8() + R"(")" + extra + "}");
    }
    // The stub claude keeps its arguments and folder, then runs `body` there.
    void stub(const QByteArray &body)
    {
        const QByteArray seen = pathTo(u"seen"_s).toUtf8();
        // Each argument goes on its own line, and a new run overwrites the previous one's files.
        // Reading stdin to its end keeps the caller from writing into a closed pipe. The body
        // comes last, so it may change the repository after the folder is noted.
        writeScript(u".local/bin/claude"_s,
                    "printf '%s\\n' \"$@\" > '" + seen + ".args'\ncat > /dev/null\npwd > '" + seen + ".cwd'\n" + body);
    }
    // Builds a shell line that prints one JSON result event. The JSON sits in single quotes, so
    // neither text may contain one; printf's %s leaves the escaped \n sequences alone, where some
    // shells' echo would turn them into real line breaks.
    static QByteArray report(const QString &summary, const QString &spoken)
    {
        const nlohmann::ordered_json line{{"type", "result"}, {"subtype", "success"}, {"is_error", false},
                                          {"result", (u"Done.\nTUVO-REPORT\nSUMMARY: "_s + summary + u"\nSPOKEN: "_s + spoken).toStdString()}};
        return "printf '%s\\n' '" + QByteArray::fromStdString(line.dump()) + "'\n";
    }
    QString seen(const char *what) const
    {
        QFile file(pathTo(u"seen."_s + QString::fromUtf8(what)));
        // An empty string means the stub never ran; the trim drops the last newline.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    // Like runner(), but with a choice of mode, a real prompt and an optional session row that can
    // supply a folder when the desktop app lists no such chat.
    std::unique_ptr<ClaudeJobRunner> jobRunner(const char *mode, std::optional<QString> session,
                                               std::optional<CCSession> row = {})
    {
        CCJob job = CCJob::make({}, {}, u"new"_s, QString::fromUtf8(mode), u"Tidy the login page"_s, CCJobStatus::running, session);
        CCProject project{QUuid(), u"Web"_s, {}, pathTo(u"repo"_s), u"main"_s, std::nullopt};
        ClaudeJobRunner::Fields fields{std::make_shared<ClaudeCodeService>(rig.client, rig.clock), job, project,
                                       std::move(row), u"Sam"_s, std::nullopt, {}};
        return std::make_unique<ClaudeJobRunner>(
            std::move(fields), ClaudeJobRunner::Places{cli.get(), folder(), pathTo(u"data"_s), {}, pathTo(u"config"_s)});
    }
    // Runs the job to its end, a virtual second per turn of the event loop.
    ClaudeCodeFinish finish(ClaudeJobRunner &work)
    {
        auto result = std::make_shared<std::optional<ClaudeCodeFinish>>();
        auto keep = [](QCoro::Task<ClaudeCodeFinish> task, std::shared_ptr<std::optional<ClaudeCodeFinish>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(task));
        }(work.run(), result);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (!*result && clock.pendingCount() > 0)
                clock.advance(1s);
            return result->has_value();
        }, 60000));
        return result->value_or(ClaudeCodeFinish());
    }
};

TEST_F(ClaudeChatRunTest, AReplyThatDetachesTheFolderEndsWithTheWarningCutToFit)
{
    desktopChat(R"(,"model":"--dangerously-skip-permissions","effort":"high")");
    const QString warning = u"This chat's folder switched from main to no branch during the reply."_s;
    const struct
    {
        qsizetype summary;
        // The warning has 68 characters. 20 + 1 + 68 = 89 and 30 + 1 + 68 = 99 fit whole; 3990 + 1
        // and 790 + 1 leave nine characters below the limits of 4000 and 800, so both texts end in
        // "This chat".
        qsizetype spoken;
    } cases[] = {{20, 30}, {3990, 790}};
    for (const auto &c : cases) {
        // The previous round left the folder detached. Without going back to main there would be
        // no switch to warn about in the second round.
        sh(u"git checkout -q main"_s, pathTo(u"repo"_s));
        const QString summary(c.summary, u's');
        const QString spoken(c.spoken, u'p');
        stub("git checkout -q --detach HEAD\n" + report(summary, spoken));
        const ClaudeCodeFinish result = finish(*jobRunner("chat", clearChatId));
        EXPECT_EQ(result.status, u"done"_s) << result.error.value_or(QString()).toStdString();
        EXPECT_EQ(result.sessionId, clearChatId);
        EXPECT_EQ(result.summary, (summary + u' ' + warning).left(4000));
        EXPECT_EQ(result.spoken, (spoken + u' ' + warning).left(800));
    }
    EXPECT_EQ(seen("cwd"), pathTo(u"repo"_s));
    const QStringList arguments = seen("args").split(u'\n');
    // Takes the flag and the value after it. If the flag is missing, indexOf gives -1 and the
    // slice can't equal the pair, so the check fails as it should.
    EXPECT_EQ(arguments.mid(arguments.indexOf(u"--resume"_s), 2), (QStringList{u"--resume"_s, clearChatId}));
    EXPECT_FALSE(arguments.contains(u"--model"_s)) << "a value the tool would read as an option is dropped";
    EXPECT_EQ(arguments.mid(arguments.indexOf(u"--effort"_s), 2), (QStringList{u"--effort"_s, u"high"_s}));
    EXPECT_TRUE(progressTexts.contains(u"Sending your reply"_s));
}

TEST_F(ClaudeChatRunTest, AQuestionAboutAChatTheAppDoesNotListRunsInTheSessionsFolder)
{
    // No desktop chat file is written here, so the folder can come only from the session row's
    // worktreePath.
    stub(report(u"It works."_s, u"It works."_s));
    CCSession row;
    row.worktreePath = pathTo(u"repo"_s);
    const ClaudeCodeFinish result = finish(*jobRunner("deep", clearChatId, row));
    EXPECT_EQ(result.status, u"done"_s) << result.error.value_or(QString()).toStdString();
    // A question reports no session id, unlike a reply, which returns the id of the chat it
    // continued.
    EXPECT_EQ(result.sessionId, std::nullopt);
    EXPECT_EQ(seen("cwd"), pathTo(u"repo"_s));
}

TEST(ClaudeChatReplyTest, WarningsFollowTheTextAndAreCut)
{
    EXPECT_EQ(ClaudeJobRunner::appendWarnings({u"One."_s, u"Two."_s}, u"Summary."_s, 4000), u"Summary. One. Two."_s);
    // With no text to follow, the warning stands alone without a leading space.
    EXPECT_EQ(ClaudeJobRunner::appendWarnings({u"One."_s}, std::nullopt, 4000), u"One."_s);
    // "S" and the space take two of the 800 characters, so 798 of the 900 w's remain.
    EXPECT_EQ(ClaudeJobRunner::appendWarnings({QString(900, u'w')}, u"S"_s, 800), u"S "_s + QString(798, u'w'));
}

} // namespace
} // namespace quorvel::test
