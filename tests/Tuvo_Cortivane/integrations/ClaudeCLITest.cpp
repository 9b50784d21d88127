/*
 * Checks ClaudeCLI and ClaudeCLIRun against small shell scripts that play claude and git in the
 * fixture's folder. Most tests write a script, build a ClaudeCLI over the fixture's secrets and
 * clock, then drive the coroutines with runTask, or keep the task and poll when something must
 * happen midway. Limits and stop delays run on the fixture's clock, so they pass only when a test
 * advances it, while the scripts are real processes whose progress has to be waited for. Tests
 * that act on a running child therefore first wait for a sign from it, such as a line or a file,
 * and only then move the clock or stop it.
 */
#include "ClaudeStub.h"
#include "processes/ChildPrograms.h"
#include "processes/ChildRunFile.h"
#include "support/CancellationError.h"
#include "processes/ChildRunStop.h"

#include "TaskRunner.h"
#include "EventWait.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Adds nothing of its own: the folder, scripts, secrets and clock the tests use come from the
// base. gtest builds a new fixture object for each TEST_F.
class ClaudeCLITest : public ClaudeStubTest
{
};

// Builds a new ClaudeCLI for each lookup, so each result reflects the files and arguments as they
// are at that moment.
TEST_F(ClaudeCLITest, LocatesTheFirstExecutableCandidateOrTheProbesStub)
{
    EXPECT_EQ(makeCli()->locate(), std::nullopt);
    writeScript(u".npm-global/bin/claude"_s, "exit 0\n");
    writeScript(u".claude/local/claude"_s, "exit 0\n", false);
    EXPECT_EQ(makeCli()->locate(), pathTo(u".npm-global/bin/claude"_s)) << "the file without the executable bit is skipped";
    // Written last, yet it wins over the .npm-global file that is still there: the fixed order of
    // candidates decides, not which file came first.
    writeScript(u".local/bin/claude"_s, "exit 0\n");
    EXPECT_EQ(makeCli()->locate(), pathTo(u".local/bin/claude"_s));

    struct Case
    {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{u"app"_s, u"--probe-claude-code"_s, u"google"_s, u"--cc-claude-stub"_s, u"/nowhere/claude"_s}, u"/nowhere/claude"_s},
        // The modes that run real jobs never take a stand-in.
        {{u"app"_s, u"--probe-claude-code"_s, u"--cc-claude-stub"_s, u"/nowhere/claude"_s}, pathTo(u".local/bin/claude"_s)},
        {{u"app"_s, u"--probe-claude-code"_s, u"serve"_s, u"--cc-claude-stub"_s, u"/nowhere/claude"_s}, pathTo(u".local/bin/claude"_s)},
        {{u"app"_s, u"--probe-claude-code"_s, u"Google"_s, u"--cc-claude-stub"_s, u"/nowhere/claude"_s}, pathTo(u".local/bin/claude"_s)},
        {{u"app"_s, u"--cc-claude-stub"_s, u"/nowhere/claude"_s}, pathTo(u".local/bin/claude"_s)},
        {{u"app"_s, u"--probe-claude-code"_s}, pathTo(u".local/bin/claude"_s)},
        {{u"app"_s, u"--probe-claude-code"_s, u"google"_s, u"--cc-claude-stub"_s}, pathTo(u".local/bin/claude"_s)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(makeCli(c.arguments)->locate(), c.expected) << c.arguments.join(u' ').toStdString();
}

// Checks which inherited variables reach the child, which are dropped or set, and where the token
// comes from.
TEST_F(ClaudeCLITest, TheChildEnvironment)
{
    QProcessEnvironment inherited;
    inherited.insert(u"PATH"_s, u"/opt/tools"_s);
    inherited.insert(u"HOME"_s, folder());
    inherited.insert(u"ANTHROPIC_BASE_URL"_s, u"http://127.0.0.1:9"_s);
    inherited.insert(u"CLAUDECODE"_s, u"1"_s);
    inherited.insert(u"CLAUDE_CODE_ENTRYPOINT"_s, u"cli"_s);
    inherited.insert(u"CLAUDE_CODE_OAUTH_SCOPES"_s, u"x"_s);
    inherited.insert(u"CLAUDE_CODE_OAUTH_TOKEN"_s, u"inherited"_s);
    struct Case
    {
        const char *name;
        std::optional<QByteArray> stored;
        bool includeToken;
        // The value the child should see; nullopt means the variable must be absent, not merely
        // empty.
        std::optional<QString> token;
    };
    // A stored token is trimmed (" tok\n" becomes "tok") and beats the inherited one. If trimming
    // leaves nothing, the inherited one stands. With the flag clear neither gets through, though
    // both are present.
    const Case cases[] = {{"stored", QByteArray(" tok\n"), true, u"tok"_s},
                          {"noneStoredKeepsInherited", std::nullopt, true, u"inherited"_s},
                          {"whiteSpaceOnlyCountsAsNone", QByteArray(" \n"), true, u"inherited"_s},
                          {"flagClear", QByteArray("tok"), false, std::nullopt}};
    for (const Case &c : cases) {
        // A store for each case, so that "noneStoredKeepsInherited" doesn't find the token the
        // case before it wrote.
        InMemorySecretStore fresh;
        if (c.stored)
            runTask(fresh.write(ClaudeCLI::tokenKey, *c.stored));
        ClaudeCLI cli(ClaudeCLI::Context{folder(), {}, inherited, &fresh, &clock});
        const QProcessEnvironment environment = runTask(cli.environment(c.includeToken));
        // The inherited PATH is kept but comes last, after the fixed directories. The comparison
        // is exact, so the order and the repeated /usr/bin are part of what is checked.
        EXPECT_EQ(environment.value(u"PATH"_s), folder() + u"/.local/bin:/usr/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/opt/tools"_s);
        for (const QString &gone : {u"ANTHROPIC_BASE_URL"_s, u"CLAUDECODE"_s, u"CLAUDE_CODE_ENTRYPOINT"_s, u"CLAUDE_CODE_OAUTH_SCOPES"_s})
            EXPECT_FALSE(environment.contains(gone)) << c.name;
        EXPECT_EQ(environment.value(u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s), u"1"_s);
        // value() gives an empty string for a missing variable as well, so contains() is asked
        // first to tell absent from empty.
        EXPECT_EQ(environment.contains(u"CLAUDE_CODE_OAUTH_TOKEN"_s) ? std::optional(environment.value(u"CLAUDE_CODE_OAUTH_TOKEN"_s)) : std::nullopt,
                  c.token)
            << c.name;
        EXPECT_EQ(environment.value(u"HOME"_s), folder());
    }
}

// The same ClaudeCLI runs both programs, with a token both stored and inherited, so the program is
// what makes the difference.
TEST_F(ClaudeCLITest, GitNeverGetsTheTokenClaudeDoes)
{
    const QString claude = writeClaude(true);
    QProcessEnvironment inherited;
    inherited.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    inherited.insert(u"CLAUDE_CODE_OAUTH_TOKEN"_s, u"inherited"_s);
    ClaudeCLI::Context context{folder(), {}, inherited, &secrets, &clock};
    context.git = writeScript(u"bin/git"_s, "env\n");
    ClaudeCLI cli(context);
    runTask(secrets.write(ClaudeCLI::tokenKey, "stored"));
    const ClaudeCLI::Captured fromClaude = runTask(cli.runCapture(claude, {u"env"_s}, folder(), 10s));
    EXPECT_TRUE(fromClaude.out.contains(u"CLAUDE_CODE_OAUTH_TOKEN=stored"_s));
    const ClaudeCLI::Captured fromGit = runTask(cli.runCapture(cli.git(), {}, std::nullopt, 10s));
    EXPECT_EQ(fromGit.status, 0);
    EXPECT_FALSE(fromGit.out.contains(u"CLAUDE_CODE_OAUTH_TOKEN"_s)) << fromGit.out.toStdString();
}

TEST_F(ClaudeCLITest, InfoReadsVersionSignInAndToken)
{
    runTask(secrets.write(ClaudeCLI::tokenKey, "stored"));
    EXPECT_EQ(runTask(makeCli()->info()), (ClaudeCLIInfo{std::nullopt, std::nullopt, false, true})) << "a token but no tool";

    const QString claude = writeClaude(false);
    EXPECT_EQ(runTask(makeCli()->info()), (ClaudeCLIInfo{claude, u"2.1.3"_s, true, true})) << "the token signs it in";
    // With the token gone, the sign-in rests on the tool's own answer alone: first no, then yes
    // once the script is rewritten.
    runTask(secrets.remove(ClaudeCLI::tokenKey));
    EXPECT_EQ(runTask(makeCli()->info()), (ClaudeCLIInfo{claude, u"2.1.3"_s, false, false}));
    writeClaude(true);
    EXPECT_EQ(runTask(makeCli()->info()), (ClaudeCLIInfo{claude, u"2.1.3"_s, true, false}));
    // Overwrites the same path with a tool that fails without output. It is still located, but has
    // no version and counts as signed out.
    writeScript(u".local/bin/claude"_s, "exit 3\n");
    EXPECT_EQ(runTask(makeCli()->info()), (ClaudeCLIInfo{claude, std::nullopt, false, false})) << "silent tool";
}

TEST_F(ClaudeCLITest, ACaptureThatRunsTooLongEndsWithWhatItWrote)
{
    // The marker file is created after the echo, so once it exists the partial output has been
    // written. The exec puts the sleep in the shell's place, so no separate shell is left waiting
    // for it.
    const QString slow = writeScript(u"slow"_s, "echo partial\ntouch \"$0.wrote\"\nexec sleep 30\n");
    const std::unique_ptr<ClaudeCLI> cli = makeCli();
    std::optional<ClaudeCLI::Captured> captured;
    // The lambda captures nothing and takes what it needs as parameters: those live in the
    // coroutine's frame, whereas captures would die with the temporary lambda at its first
    // suspension. The referenced objects must outlive the task.
    auto task = [](ClaudeCLI &cli, QString program, std::optional<ClaudeCLI::Captured> &out) -> QCoro::Task<> {
        out = co_await cli.runCapture(program, {}, std::nullopt, 2s);
    }(*cli, slow, captured);
    // The start's own bound (30 s) is pending until the child runs; then the capture's two seconds are.
    ASSERT_TRUE(test::waitUntil([&] { return clock.nextDueIn() == 2s && QFile::exists(slow + u".wrote"_s); }, 60000));
    // One millisecond short of the two seconds; the next advance reaches them exactly.
    clock.advance(1999ms);
    EXPECT_FALSE(captured);
    clock.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return captured.has_value(); }, 60000));
    EXPECT_EQ(captured->out, u"partial"_s);
    EXPECT_NE(captured->status, 0);
    // A program that can't be started throws, unlike one that ran too long, which returns its
    // output and a nonzero status.
    EXPECT_THROW(runTask(cli->runCapture(pathTo(u"missing"_s), {}, std::nullopt, 2s)), ClaudeCLIError);
}

// The quit ends the probe under way and the sequence starts no next one; once it has begun nothing starts.
TEST_F(ClaudeCLITest, AQuitDuringAProbeStartsNoFurtherProbe)
{
    const QString calls = pathTo(u"calls"_s);
    const struct
    {
        const char *step;
        // The first argument at which the script hangs; asked is the whole call log expected by
        // then. For "auth" the version probe is answered first, so the log holds two lines.
        QByteArray held;
        QByteArray asked;
    } steps[] = {
        {"version", "--version", "--version\n"},
        {"sign-in", "auth", "--version\nauth\n"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        QFile::remove(calls);
        // Each call is logged before the script can hang, so the log also shows a probe that never
        // answers.
        writeScript(u".local/bin/claude"_s, "echo \"$1\" >> '" + calls.toUtf8() + "'\n"
                    "if [ \"$1\" = '" + step.held + "' ]; then exec sleep 300; fi\n"
                    "case \"$1\" in --version) echo '2.1.3 (Claude Code)' ;; auth) echo '{\"loggedIn\": true}' ;; esac\n");
        // One for each step, since nothing starts through it any more once endAll has begun. It is
        // declared before the ClaudeCLI that points to it, and so is destroyed after it.
        ChildPrograms programs(clock);
        ClaudeCLI::Context context{folder(), {}, {}, &secrets, &clock};
        context.environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
        context.programs = &programs;
        ClaudeCLI cli(context);
        auto probing = std::make_shared<TaskOutcome>();
        auto task = trackOutcome(cli.info(), probing);
        const auto asked = [&] {
            QFile file(calls);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The log shows that the script has reached the held probe, and the count that the quit
        // has a program to end.
        ASSERT_TRUE(test::waitUntil([&] { return asked() == step.asked && programs.count() > 0; }, 60000));

        auto quitting = std::make_shared<TaskOutcome>();
        auto quit = trackOutcome(programs.endAll(), quitting);
        // The stop looks on the clock whether anything of the probe is left.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            clock.advance(ChildRunStop::lookEvery);
            return probing->done && quitting->done;
        }, 60000));
        EXPECT_EQ(programs.count(), 0);
        EXPECT_EQ(asked(), step.asked) << "a probe started after the quit began";
        // Must hold before the next line, as rethrowing a null exception_ptr is undefined. The
        // interrupted sequence ends as cancelled, whereas a new request during the quit below gets
        // a ClaudeCLIError.
        ASSERT_TRUE(probing->error);
        EXPECT_THROW(std::rethrow_exception(probing->error), CancellationError);

        // Whatever asks after it: nothing starts.
        try {
            runTask(cli.runCapture(pathTo(u".local/bin/claude"_s), {u"--version"_s}, std::nullopt, 2s));
            ADD_FAILURE() << "started during the quit";
        } catch (const ClaudeCLIError &error) {
            EXPECT_EQ(error.sentence(), u"Couldn't start claude: Tuvo is quitting"_s);
        }
        // A run is refused as a capture is, and the unchanged log confirms that neither reached
        // the script.
        ClaudeCLIRun run(cli);
        EXPECT_THROW(runTask(run.start(pathTo(u".local/bin/claude"_s), {}, QString(), folder(), {})), ClaudeCLIError);
        EXPECT_EQ(asked(), step.asked);
    }
}

TEST_F(ClaudeCLITest, AStartIsAwaitedAndBoundedAndFailsWithTheSameSentences)
{
    const QString tool = writeScript(u"tool"_s, "echo ran\n");
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    // Named as git it reads no token, so the call reaches the start before it first waits.
    ClaudeCLI cli(ClaudeCLI::Context{folder(), {}, environment, &secrets, &clock, tool});
    auto starting = std::make_shared<TaskOutcome>();
    auto task = trackOutcome(cli.runCapture(tool, {}, std::nullopt, 120s), starting);
    EXPECT_FALSE(starting->done) << "the caller goes on while the child starts";
    // Nothing waits between the call and this advance, so the bound passes while the start is
    // still pending, even though the tool itself would run well.
    clock.advance(ClaudeCLI::startLimit);
    ASSERT_TRUE(test::waitUntil([&] { return starting->done; }, 10000));
    ASSERT_TRUE(starting->error) << "a child still starting at the bound counts as not started";
    try {
        std::rethrow_exception(starting->error);
    } catch (const ClaudeCLIError &error) {
        EXPECT_EQ(error.sentence(), u"Couldn't start tool: Process operation timed out"_s);
    } catch (...) {
        ADD_FAILURE() << "a child still starting at the bound counts as not started";
    }

    const QString missing = pathTo(u"missing"_s);
    try {
        runTask(cli.runCapture(missing, {}, std::nullopt, 2s));
        ADD_FAILURE() << "started";
    } catch (const ClaudeCLIError &error) {
        EXPECT_TRUE(error.sentence().startsWith(u"Couldn't start missing: "_s)) << error.sentence().toStdString();
        // "Couldn't start missing: " is 24 characters long, so anything longer carries a reason
        // after it.
        EXPECT_GT(error.sentence().size(), qsizetype(24)) << "with Qt's reason";
    }
    ClaudeCLIRun run(cli);
    try {
        runTask(run.start(missing, {}, QString(), folder(), {}));
        ADD_FAILURE() << "started";
    } catch (const ClaudeCLIError &error) {
        EXPECT_TRUE(error.sentence().startsWith(u"Claude Code didn't start: "_s)) << error.sentence().toStdString();
    }
    // A failed start leaves the run not running, so nobody waits for a child that never was.
    EXPECT_FALSE(run.isRunning());
}

TEST_F(ClaudeCLITest, ARunHandsOnWholeLinesAndKeepsTheErrorTail)
{
    // "fir" and "st" arrive apart and must come out as one line; the empty line and the final text
    // without a newline are not handed on. On the error side 6000 A's and then 4000 B's are
    // written, and the last 4000 characters kept are all B's.
    const QString script = writeScript(
        u"run"_s, "read task\nprintf 'fir'\nsleep 0.2\nprintf 'st\\nsecond\\n\\n'\necho \"task=$task\"\n"
                  "printf '%6000s' '' | tr ' ' A >&2\nprintf '%4000s' '' | tr ' ' B >&2\nprintf 'unterminated'\n");
    const std::unique_ptr<ClaudeCLI> cli = makeCli();
    ClaudeCLIRun run(*cli);
    QStringList lines;
    runTask(run.start(script, {}, u"do it\n"_s, folder(), [&lines](const QString &line) { lines << line; }));
    ASSERT_TRUE(test::waitUntil([&] { return !run.isRunning(); }, 10000));
    runTask(run.waitForExit());
    EXPECT_EQ(lines, (QStringList{u"first"_s, u"second"_s, u"task=do it"_s}));
    EXPECT_EQ(run.stderrTail(), QString(4000, u'B'));
}

TEST_F(ClaudeCLITest, StopInterruptsThenTerminatesFiveSecondsLater)
{
    // The trap lets the shell outlive the interrupt and report it. A shell runs a trap only after
    // its foreground command ends, so the sleeps are short.
    const QString stubborn =
        writeScript(u"stubborn"_s, "trap 'echo interrupted' INT\necho ready\nwhile true; do sleep 0.05; done\n");
    const std::unique_ptr<ClaudeCLI> cli = makeCli();
    ClaudeCLIRun run(*cli);
    QStringList lines;
    runTask(run.start(stubborn, {}, QString(), folder(), [&lines](const QString &line) { lines << line; }));
    // "ready" is printed after the trap is set; an interrupt before that would end the shell and
    // leave no terminate to observe.
    ASSERT_TRUE(test::waitUntil([&] { return lines.contains(u"ready"_s); }, 10000));
    run.stop();
    ASSERT_TRUE(test::waitUntil([&] { return lines.contains(u"interrupted"_s); }, 10000));
    EXPECT_TRUE(run.isRunning());
    clock.advance(4999ms);
    EXPECT_TRUE(run.isRunning());
    clock.advance(1ms);
    EXPECT_TRUE(test::waitUntil([&] { return !run.isRunning(); }, 10000));
}

// Gone, or a zombie nobody has reaped yet: either way it no longer runs.
bool cliTestProcessEnded(qint64 pid)
{
    QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name in parentheses may itself contain spaces or a parenthesis, so the state is read
    // after the last one. In "123 (sleep) Z 1" that is index 10, and the state is at index 12.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

TEST_F(ClaudeCLITest, AChildIgnoringBothSignalsIsKilledWithItsTools)
{
    const QString pidFile = pathTo(u"tool.pid"_s);
    // Ignored signals stay ignored in children, so the background sleep is as deaf as the shell.
    // Its pid is written before "ready", so the file can be read once that line arrives.
    const QString deaf = writeScript(u"deaf"_s, "trap '' INT TERM\nsleep 1000 &\necho $! > '" + pidFile.toUtf8() +
                                                    "'\necho ready\nwhile true; do sleep 0.05; done\n");
    const std::unique_ptr<ClaudeCLI> cli = makeCli();
    ClaudeCLIRun run(*cli);
    QStringList lines;
    runTask(run.start(deaf, {}, QString(), folder(), [&lines](const QString &line) { lines << line; }));
    ASSERT_TRUE(test::waitUntil([&] { return lines.contains(u"ready"_s); }, 10000));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 tool = file.readAll().trimmed().toLongLong();
    ASSERT_GT(tool, 0);

    run.stop();
    clock.advance(5s);  // the terminate, ignored too
    run.stop();         // a second stop interrupts again but keeps the schedule
    // The kill is due 10 s after the terminate, 15 s after the first stop: 5000 + 9999 ms is one
    // short.
    clock.advance(9999ms);
    EXPECT_TRUE(run.isRunning());
    clock.advance(1ms);
    EXPECT_TRUE(test::waitUntil([&] { return !run.isRunning(); }, 10000));
    EXPECT_TRUE(test::waitUntil([&] { return cliTestProcessEnded(tool); }, 10000)) << "the tool it started is gone too";
}

// A run is the child and all it started: tools that ignore the interrupt and the terminate, one of them in
// a session of its own, end with it, whether the child ends by itself or on the stop's interrupt; meanwhile
// the run is a row of the run file, afterwards it is not.
TEST_F(ClaudeCLITest, ARunEndsWithEverythingItStartedWhenTheChildIsGone)
{
    // The first tool stays in the child's session, the second gets its own. The closing ":" keeps
    // that sh from replacing itself with the sleep, so it remains as the parent.
    const QByteArray tools = "(trap '' INT TERM; exec sleep 300) &\n"
                             "setsid sh -c \"trap '' INT TERM; sleep 300; :\" &\n";
    const struct
    {
        const char *name;
        QByteArray body;
        bool stop;
    } cases[] = {
        {"ends by itself", tools + "echo done\n", false},
        {"stopped; the child ends on the interrupt", tools + "trap 'exit 130' INT\necho ready\nwhile true; do sleep 0.05; done\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = writeScript(u"tools"_s, c.body);
        ChildRunFile runFile(pathTo(u"state/child-runs.json"_s));
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
        ClaudeCLI cli(ClaudeCLI::Context{folder(), {}, environment, &secrets, &clock, u"/usr/bin/git"_s, &runFile});
        ClaudeCLIRun run(cli, u"job-7"_s);
        QStringList lines;
        runTask(run.start(script, {}, QString(), folder(), [&lines](const QString &line) { lines << line; }));
        ASSERT_EQ(runFile.entries().size(), 1);
        EXPECT_EQ(runFile.entries().first().owner, u"job-7"_s);
        // A copy taken while the row exists, since the row is gone by the end and the copy still
        // has to answer which processes live.
        const ChildRun recorded = runFile.entries().first().run;
        // Stopping before the tools are up would prove nothing about them; the child that ends by
        // itself may already be gone, so its "done" will do too.
        ASSERT_TRUE(test::waitUntil([&] { return recorded.livePids().size() >= 3 || lines.contains(u"done"_s); }, 10000));
        if (c.stop)
            run.stop();
        ASSERT_TRUE(test::waitUntil([&] { return !run.isRunning(); }, 10000)) << "the child itself ends";
        bool exited = false;
        auto waiting = [](ClaudeCLIRun &run, bool &done) -> QCoro::Task<> {
            co_await run.waitForExit();
            done = true;
        };
        [[maybe_unused]] auto task = waiting(run, exited);
        // Gives an exit reported too early the chance to show before the check below.
        QCoreApplication::processEvents();
        EXPECT_FALSE(exited) << "its tools still run";
        EXPECT_GE(recorded.livePids().size(), 2);
        // Stops 200 ms before the kill is due; the polling below then carries the clock past it in
        // steps of lookEvery, the pace at which the stop looks for survivors.
        clock.advance(ChildRunStop::terminateAfter + ChildRunStop::killAfter - 200ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(exited) << "they ignore the interrupt and the terminate";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                clock.advance(ChildRunStop::lookEvery);
                return exited;
            },
            10000));
        EXPECT_TRUE(recorded.livePids().isEmpty());
        EXPECT_TRUE(runFile.entries().isEmpty());
    }
}

} // namespace
} // namespace quorvel::test
