// Claimed jobs on the bridge: reports, their retries and journal, restart recovery and the inhibitor.
#include "ClaudeStub.h"
#include "EventWait.h"
#include "HeldWorkers.h"

#include "BackendServiceFixture.h"
#include "PrivateSessionBus.h"
#include "TaskRunner.h"

#include "integrations/ClaudeCodeBridge.h"
#include "integrations/ClaudeJobJournal.h"
#include "integrations/PowerAssertion.h"
#include "processes/ChildRunFile.h"
#include "support/ExitWork.h"
#include "support/StoredFile.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// The account that makeBridge signs in. Journal entries under this id count as the bridge's own;
// the restart test adds one entry under a different id to show that it is left alone.
const QUuid jobsUser(u"2b5a1c9e-0000-4000-8000-0000000000ab"_s);
const QString jobsChat = u"0f1e2d3c-4b5a-4968-8776-655443322110"_s;

// Job ids differ only in their last group, which is n in decimal padded with zeros to twelve
// digits: jobsId(3) is 7a000000-0000-4000-8000-000000000003. The letter in the first group makes
// upper and lower case distinguishable in the reports.
QUuid jobsId(int n)
{
    return QUuid(QStringLiteral("7a000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Builds a job as the backend would list it, in the running state. To give a session without a
// progress text, pass std::nullopt for progress, as the ask jobs do.
nlohmann::ordered_json jobsRow(int n, const char *kind, const char *mode, std::optional<const char *> progress = {},
                               std::optional<QString> session = {})
{
    nlohmann::ordered_json row{{"id", jobsId(n).toString(QUuid::WithoutBraces).toStdString()},
                               {"project_id", "6f1b2c3d-0000-4000-8000-00000000000a"},
                               {"kind", kind},
                               {"mode", mode},
                               {"task", "Task " + std::to_string(n)},
                               {"status", "running"}};
    // The two optional keys are left out altogether when not given, rather than sent as null.
    if (progress)
        row["progress"] = *progress;
    if (session)
        row["session_id"] = session->toStdString();
    return row;
}

// The job steps of the loop, callable one at a time.
class JobsBridge : public ClaudeCodeBridge
{
public:
    using ClaudeCodeBridge::ClaudeCodeBridge;
    using ClaudeCodeBridge::claim;
    using ClaudeCodeBridge::recoverAfterRestart;
    using ClaudeCodeBridge::retryFinishes;
};

// Answers Inhibit with one end of a socket pair and keeps the other, to see when the holder lets go.
class JobsLogindStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    // Closes only the test's own ends. The other ends went out over the bus and are for the holder
    // to close.
    ~JobsLogindStandIn() override
    {
        for (int end : kept)
            ::close(end);
    }
    // The four arguments of the latest call, overwritten each time.
    QStringList lastInhibit;
    // One descriptor per successful Inhibit call, in the order the calls arrived. Entries stay
    // after the holder lets go, so an index such as held(0) keeps meaning the same call.
    QList<int> kept;

    // The holder's end is still open.
    bool held(qsizetype index) const
    {
        // Nobody writes to the pair, so with a zero timeout poll returns 0 while the other end is
        // open. Once the last copy of that end is closed, this end reports end of file, poll
        // returns 1 and the holder counts as gone.
        pollfd ours{kept.at(index), POLLIN, 0};
        return ::poll(&ours, 1, 0) == 0;
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        lastInhibit = {what, who, why, mode};
        int ends[2];
        // Without a pair the reply carries an invalid descriptor and nothing is added to kept, so
        // the tests waiting for a certain kept.size() time out instead of reading a bad
        // descriptor.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
            return {};
        kept.append(ends[0]);
        // QDBusUnixFileDescriptor duplicates the descriptor it is given, so the original has to be
        // closed here. Left open, it would keep the connection alive in this process and held()
        // would stay true after the holder had released its copy.
        QDBusUnixFileDescriptor theirs(ends[1]);
        ::close(ends[1]);
        return theirs;
    }
};

// Plays the backend for a bridge whose loop is off. Tests queue answers in finishAnswers,
// claimAnswers and running, call the job steps themselves and read the reports from finishes. Two
// clocks are involved: rig.clock drives the bridge, its service and the exit work, while clock
// drives the command line tool, so a test that needs both to make progress has to advance both.
class ClaudeCodeBridgeJobsTest : public ClaudeStubTest
{
protected:
    ClaudeCodeBridgeJobsTest()
    {
        // The bridge's calls share one address and are told apart by the action in the body.
        // Anything other than a finish or a claim is told that no cancel was requested.
        backend.on("POST", "/functions/v1/cc-bridge", [this](const RecordedRequest &request) {
            const nlohmann::ordered_json body = request.json();
            const std::string action = body.value("action", "");
            if (action == "finish") {
                // The report is recorded before its answer is chosen, so refused attempts are
                // counted too.
                finishes.append(body);
                finishedAt.append(rig.clock.now());
                // Answers are used up from the front and an empty list means success: {false,
                // true} gives a 500, then a 200, then 200 for whatever follows.
                const bool ok = finishAnswers.isEmpty() ? true : finishAnswers.takeFirst();
                return ok ? ScriptedReply::json(200, {{"ok", true}}) : ScriptedReply::json(500, {{"error", "down"}});
            }
            if (action == "claim") {
                // An empty object is the answer for a lane with nothing to claim.
                if (claimAnswers.isEmpty())
                    return ScriptedReply::json(200, nlohmann::ordered_json::object());
                return ScriptedReply::json(200, claimAnswers.takeFirst());
            }
            return ScriptedReply::json(200, {{"cancel_requested", false}});
        });
        // The running rows are returned without filtering by user or computer, so it is up to the
        // bridge to pick out its own. Other queries on the table get an empty list.
        backend.on("GET", "/rest/v1/cc_jobs", [this](const RecordedRequest &request) {
            if (request.rawQuery.contains("status=eq.running"))
                return ScriptedReply::json(200, running);
            return ScriptedReply::json(200, nlohmann::ordered_json::array());
        });
    }

    // Can be called more than once in a test: the journal path and the preferences stay the same,
    // so a second bridge finds what the first one left, as after a restart. The bridge keeps
    // pointers into the fixture, and so must be destroyed before it; the tests hold it in a local
    // variable.
    std::unique_ptr<JobsBridge> makeBridge(std::function<std::unique_ptr<PowerAssertion>()> keepAwake = {})
    {
        // A tool set up earlier, such as the one from useLongRunningClaude, is kept; the default
        // is made only when there is none.
        if (!cli)
            cli = makeCli();
        ClaudeCodeBridge::Collaborators collaborators;
        collaborators.cli = cli.get();
        collaborators.service = std::make_shared<ClaudeCodeService>(rig.client, rig.clock);
        collaborators.clock = &rig.clock;
        collaborators.ownerName = [] { return u"Sam"_s; };
        collaborators.idleTime = []() -> QCoro::Task<std::chrono::milliseconds> { co_return 0s; };
        collaborators.deviceName = []() -> QCoro::Task<QString> { co_return u"studio"_s; };
        collaborators.keepAwake = keepAwake ? std::move(keepAwake) : [] {
            // No system bus here: the assertion holds nothing.
            return std::make_unique<PowerAssertion>(PowerAssertion::jobReason, QDBusConnection(u"none"_s));
        };
        collaborators.home = folder();
        collaborators.dataFolder = pathTo(u"data"_s);
        collaborators.journalPath = journalPath();
        collaborators.exitWork = &exitWork;
        // The set is read when the bridge asks for it, not when the bridge is made.
        collaborators.endedLeftoverJobs = [this]() -> QCoro::Task<QSet<QString>> { co_return endedLeftovers; };
        auto bridge = std::make_unique<JobsBridge>(preferences, std::move(collaborators));
        bridge->userChanged(jobsUser); // the switch is off: no loop, the steps run by hand
        return bridge;
    }
    // Lets the bridge's virtual time pass in small steps until the condition holds.
    bool advanceUntil(const std::function<bool()> &condition)
    {
        // qWaitFor handles events between checks, which lets replies and coroutines move on. Its
        // 10 s limit is real time, while each unsuccessful check moves the virtual clock by 100
        // ms, so a pause of 3 s takes about 30 checks. Time stands still once the condition holds.
        return QTest::qWaitFor([&] {
            if (!condition())
                rig.clock.advance(100ms);
            return condition();
        }, 10000);
    }
    QString journalPath() const { return pathTo(u"data/Quorvel/claude-code/jobs.json"_s); }

    // A claude whose run goes on until it is stopped (also ignoring the interrupt and the terminate when
    // `stubborn`), with a background tool of its own; its processes are recorded in `runFile`.
    void useLongRunningClaude(bool stubborn)
    {
        // The version and auth calls exit inside the case; other calls fall through to the endless
        // run. The trap must come before the background command, because ignored signals are
        // inherited through fork and exec, and so the sleep ignores them too. The exec makes the
        // helper a single process. The mark is touched after the helper is launched, so seeing it
        // means that both exist.
        writeScript(u".local/bin/claude"_s, QByteArray("case \"$1\" in\n"
                                                       "  --version) echo '2.1.3 (Claude Code)'; exit 0 ;;\n"
                                                       "  auth) echo '{\"loggedIn\": true}'; exit 0 ;;\n"
                                                       "esac\n")
                                                + (stubborn ? "trap '' INT TERM\n" : "")
                                                + "(exec sleep 300) &\n"
                                                  "touch \"$HOME/claude.started\"\n"
                                                  "while true; do sleep 0.05; done\n");
        // HOME is the test's folder, so the script's claude.started mark lands where startLongJob
        // looks for it. PATH has to include the system folders for touch and sleep.
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
        environment.insert(u"HOME"_s, folder());
        runFile = std::make_unique<ChildRunFile>(pathTo(u"state/child-runs.json"_s));
        cli = std::make_unique<ClaudeCLI>(
            ClaudeCLI::Context{folder(), {}, environment, &secrets, &clock, u"/usr/bin/git"_s, runFile.get()});
    }
    // The id matches the project_id that jobsRow puts in its rows.
    nlohmann::ordered_json longJobProject() const
    {
        return {{"id", "6f1b2c3d-0000-4000-8000-00000000000a"}, {"name", "App"}, {"aliases", nlohmann::ordered_json::array()},
                {"repo_path", folder().toStdString()}, {"default_branch", "main"}};
    }
    // A bridge over that claude with ask job 1 claimed and running: the record of its processes, none when
    // it never started.
    std::optional<ChildRun> startLongJob(std::unique_ptr<JobsBridge> &bridge, bool stubborn)
    {
        // The tool has to be set before makeBridge, which would otherwise create the default one.
        useLongRunningClaude(stubborn);
        bridge = makeBridge();
        runTask(bridge->refreshInfo());
        if (!bridge->info().path)
            return std::nullopt;
        // The single queued answer goes to the claim below. That claim returns while the job is
        // still running, hence the wait for the mark and the run record.
        claimAnswers = {{{"job", jobsRow(1, "ask", "plan", std::nullopt, jobsChat)}, {"project", longJobProject()}}};
        runTask(bridge->claim(u"ask"_s));
        // The tool may write its mark before the app has handled its start and noted the run.
        const auto noted = [&] { return QFile::exists(pathTo(u"claude.started"_s)) && runFile->entries().size() == 1; };
        if (!test::waitUntil(noted, 10000))
            return std::nullopt;
        // The caller gets its own copy of the record, which can still be asked for live processes
        // after the entry has left runFile.
        return runFile->entries().first().run;
    }

    // Runs a claimed ask job that fails before any process starts.
    QCoro::Task<> quickJob(JobsBridge &bridge, int n)
    {
        // Skips the claim and hands the row straight to the bridge. The tests using this install
        // no tool, so the job ends with the "isn't installed" error and goes on to its report. The
        // bridge is taken by reference and must outlive the task.
        const CCJob job = CCJob::fromJson(jobsRow(n, "ask", "plan", std::nullopt, jobsChat));
        co_await bridge.runClaimedJob(job, CCProject{}, ClaudeCodeService::Claimed{});
    }

    BackendServiceRig rig{u"anon-cc"_s};
    BackendDouble &backend = rig.backend;
    InMemoryPreferences preferences;
    // Before the tool that writes to it: it outlives it.
    std::unique_ptr<ChildRunFile> runFile;
    std::unique_ptr<ClaudeCLI> cli;
    // One entry per attempt, not per job: a report that is refused once and then accepted appears
    // twice.
    QList<nlohmann::ordered_json> finishes;
    // Runs parallel to finishes only until a test clears that list, since this one isn't cleared
    // with it.
    QList<QDateTime> finishedAt;
    QList<bool> finishAnswers;
    QList<nlohmann::ordered_json> claimAnswers;
    // Set to an array explicitly because a default JSON value is null, which would not be an empty
    // list of rows.
    nlohmann::ordered_json running = nlohmann::ordered_json::array();
    // Uses rig.clock, so the time limit given to finish() passes only as that clock is advanced.
    ExitWork exitWork{rig.clock};
    // The jobs whose processes this start had to end.
    QSet<QString> endedLeftovers;
};

TEST_F(ClaudeCodeBridgeJobsTest, AReportIsRetriedOnceThreeSecondsLaterThenKeptForTheNextHeartbeat)
{
    std::unique_ptr<JobsBridge> bridge = makeBridge();
    // The first attempt gets a 500 and the retry a 200, so nothing may be left in the queue
    // afterwards.
    finishAnswers = {false, true};
    auto outcome = std::make_shared<TaskOutcome>();
    auto first = trackOutcome(quickJob(*bridge, 1), outcome);
    ASSERT_TRUE(advanceUntil([&] { return outcome->done; }));
    ASSERT_EQ(finishes.size(), 2);
    const qint64 pause = finishedAt.at(0).msecsTo(finishedAt.at(1));
    // Time moves in steps that can pass while the first answer is still on its way, so only a floor is exact.
    EXPECT_GE(pause, 3000);
    EXPECT_LT(pause, 10000);
    EXPECT_EQ(finishes.at(1).at("error"), "Claude Code isn't installed on this computer.");
    EXPECT_TRUE(bridge->unacknowledged().isEmpty());
    EXPECT_TRUE(bridge->runningJobs().isEmpty());

    // Now the retry fails as well. The job still ends, and its report moves to the unacknowledged
    // list and the journal.
    finishAnswers = {false, false};
    outcome = std::make_shared<TaskOutcome>();
    auto second = trackOutcome(quickJob(*bridge, 2), outcome);
    ASSERT_TRUE(advanceUntil([&] { return outcome->done; }));
    EXPECT_EQ(finishes.size(), 4);
    ASSERT_EQ(bridge->unacknowledged().size(), 1);
    EXPECT_EQ(bridge->unacknowledged().first().finish.jobId, jobsId(2));
    EXPECT_EQ(bridge->unacknowledged().first().session, jobsChat);
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(journalPath()); }, 10000)) << "the journal never reached the disk";
    // Qt reports the owner's rights and the current user's rights as separate flags, so mode 0600
    // reads as these four. Comparing for equality rules out any right for the group or others.
    EXPECT_EQ(QFileInfo(journalPath()).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
        << "the owner's alone";

    finishAnswers = {false};
    runTask(bridge->retryFinishes());
    EXPECT_EQ(bridge->unacknowledged().size(), 1) << "a failed resend stays queued";
    // The next heartbeat resends it.
    backend.on("POST", "/rest/v1/cc_bridges", ScriptedReply::json(201, nlohmann::ordered_json::array()));
    // Switching the bridge on starts its loop, which needs answers for the heartbeat and the
    // project list.
    backend.on("GET", "/rest/v1/cc_projects", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    bridge->setEnabled(true);
    EXPECT_TRUE(test::waitUntil([&] {
        return bridge->unacknowledged().isEmpty() && backend.requestsTo("POST", "/rest/v1/cc_bridges").size() == 1;
    }, 10000));
    bridge->setEnabled(false);
    // Two attempts for job 1, two for job 2, the failed resend and the heartbeat's resend make
    // six. The bridge is switched off first so that its loop can't go on while they are counted.
    EXPECT_EQ(finishes.size(), 6);
    // Reports carry the job id in upper case, unlike the rows, so the expected text is 7A000000
    // and so on.
    EXPECT_EQ(finishes.last().at("job_id"), jobsId(2).toString(QUuid::WithoutBraces).toUpper().toStdString());
}

TEST_F(ClaudeCodeBridgeJobsTest, AfterARestartTheJournalsReportIsResentAndOnlyItsOwnJobsAreSettled)
{
    {
        // The end of this scope destroys the bridge, which stands for the app quitting. Job 1's
        // report was refused twice and so is left in the journal.
        std::unique_ptr<JobsBridge> before = makeBridge();
        finishAnswers = {false, false};
        auto outcome = std::make_shared<TaskOutcome>();
        auto job = trackOutcome(quickJob(*before, 1), outcome);
        ASSERT_TRUE(advanceUntil([&] { return outcome->done; }));
    }
    {
        // Jobs this computer had claimed when it quit, added to the journal the quit left.
        ClaudeJobJournal journal(journalPath());
        for (int n : {3, 4, 5})
            journal.addJob(jobsId(n), jobsUser);
        journal.addJob(jobsId(7), QUuid(u"2b5a1c9e-0000-4000-8000-0000000000cd"_s));
    }
    finishes.clear();
    // A new bridge on the same journal: the report it resends can only have come from the file,
    // since it has run no job itself.
    std::unique_ptr<JobsBridge> after = makeBridge();
    runTask(after->retryFinishes());
    ASSERT_EQ(finishes.size(), 1);
    EXPECT_EQ(finishes.first().at("error"), "Claude Code isn't installed on this computer.");

    nlohmann::ordered_json plan = jobsRow(3, "new", "plan", "Reading main.c", jobsChat);
    plan["branch"] = "tuvo/x-7a00";
    plan["worktree_path"] = "/w";
    // Jobs 3, 4 and 5 are in the journal for this user, 6 isn't in it and 7 is there for another
    // user. Jobs 4 and 5 differ in their progress: the first was already sending its message, the
    // second was still waiting, so only the second is to be saved as a task.
    running = {plan, jobsRow(4, "new", "chat", "Sending your message"), jobsRow(5, "new", "chat", "Waiting for the chat to finish"),
               jobsRow(6, "new", "build"), jobsRow(7, "new", "build")};
    finishes.clear();
    runTask(after->recoverAfterRestart());
    ASSERT_EQ(finishes.size(), 3) << "jobs 6 and 7 belong to another computer or user";
    const std::string restarted = "The desktop app restarted while this was running. Its branch and chat are kept; ask again to continue.";
    const std::string saved = "The desktop app restarted before your message reached that chat, so it's saved as a task.";
    EXPECT_EQ(finishes.at(0).at("error"), restarted);
    EXPECT_FALSE(finishes.at(0).contains("spoken"));
    EXPECT_EQ(finishes.at(0).at("branch"), "tuvo/x-7a00");
    EXPECT_EQ(finishes.at(0).at("worktree_path"), "/w");
    EXPECT_EQ(finishes.at(0).at("session_id"), jobsChat.toStdString());
    EXPECT_EQ(finishes.at(1).at("error"), restarted);
    EXPECT_EQ(finishes.at(1).at("spoken"), restarted);
    EXPECT_FALSE(finishes.at(1).contains("save_as_task"));
    EXPECT_EQ(finishes.at(2).at("error"), saved);
    EXPECT_EQ(finishes.at(2).at("spoken"), saved);
    EXPECT_EQ(finishes.at(2).at("save_as_task"), true);
    // Each check opens the journal anew to see what is on disk, because removals are written by a
    // worker and may arrive late. Job 7 is the entry that remains.
    EXPECT_TRUE(test::waitUntil([&] { return ClaudeJobJournal(journalPath()).jobs().size() == 1; }, 10000))
        << "only the other user's entry is left: " << ClaudeJobJournal(journalPath()).jobs().size();
}

// A job whose processes were still alive at this start (the app was killed) was cut short, not restarted:
// it says so, and a chat message that never reached its chat is kept as a task.
TEST_F(ClaudeCodeBridgeJobsTest, AJobWhoseProcessesThisStartEndedIsReportedAsCutShort)
{
    // Each temporary journal waits for its write when it is destroyed at the end of the statement,
    // so the second one reads the first one's entry and keeps it.
    ClaudeJobJournal(journalPath()).addJob(jobsId(3), jobsUser);
    ClaudeJobJournal(journalPath()).addJob(jobsId(5), jobsUser);
    // The ids are written without braces and in lower case. This set is what makes the outcome
    // differ from the restart test, which recovers similar rows with the set empty.
    endedLeftovers = {jobsId(3).toString(QUuid::WithoutBraces), jobsId(5).toString(QUuid::WithoutBraces)};
    std::unique_ptr<JobsBridge> bridge = makeBridge();
    nlohmann::ordered_json plan = jobsRow(3, "new", "plan", "Reading main.c", jobsChat);
    plan["branch"] = "tuvo/x-7a00";
    running = {plan, jobsRow(5, "new", "chat", "Waiting for the chat to finish")};
    runTask(bridge->recoverAfterRestart());
    ASSERT_EQ(finishes.size(), 2);
    EXPECT_EQ(finishes.at(0).at("error"), ClaudeJobRunner::quitWhileRunning.toStdString());
    EXPECT_EQ(finishes.at(0).at("branch"), "tuvo/x-7a00");
    EXPECT_EQ(finishes.at(0).at("session_id"), jobsChat.toStdString());
    EXPECT_EQ(finishes.at(1).at("error"), ClaudeJobRunner::quitBeforeChat.toStdString());
    EXPECT_EQ(finishes.at(1).at("spoken"), ClaudeJobRunner::quitBeforeChat.toStdString());
    EXPECT_EQ(finishes.at(1).at("save_as_task"), true);
    for (const nlohmann::ordered_json &finish : finishes)
        EXPECT_EQ(finish.dump().find("restarted"), std::string::npos) << finish.dump();
}

// Quitting while a job runs whose tool and its background helper ignore the interrupt and the terminate:
// the exit waits until all of the run is gone (killed 15 s after the stop) and the job is reported as cut
// short; no claim is made meanwhile.
TEST_F(ClaudeCodeBridgeJobsTest, QuittingStopsARunningJobWithAllItStartedAndReportsIt)
{
    std::unique_ptr<JobsBridge> bridge;
    const std::optional<ChildRun> started = startLongJob(bridge, true);
    ASSERT_TRUE(started);
    const ChildRun run = *started;
    // The shell and its background sleep make two; the short sleep in the loop may add a third at
    // any moment.
    EXPECT_GE(run.livePids().size(), 2);

    bool ended = false;
    // The work and the flag are parameters, not captures, because a coroutine keeps its parameters
    // in its own frame while captures live in the lambda object.
    auto ending = [](ExitWork &work, bool &done) -> QCoro::Task<> {
        // The limit must be longer than the 15 s after which the stubborn processes are killed, or
        // the exit would give up before the job could be reported.
        co_await work.finish(std::chrono::seconds(20));
        done = true;
    };
    [[maybe_unused]] auto finishing = ending(exitWork, ended);
    // A second job is ready to be claimed while the exit is pending. Had the bridge taken it, it
    // would show up in the reports or the running jobs below.
    claimAnswers = {{{"job", jobsRow(2, "ask", "plan", std::nullopt, jobsChat)}, {"project", longJobProject()}}};
    runTask(bridge->claim(u"ask"_s));
    // The stop's interrupt and terminate are ignored; the kill comes 15 s after the stop.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Both clocks move together, since the stop of the tool and the exit's limit are timed
            // on different ones. At 100 ms a pass, the 15 s to the kill take about 150 passes.
            clock.advance(100ms);
            rig.clock.advance(100ms);
            return ended;
        },
        20000));
    EXPECT_TRUE(run.livePids().isEmpty());
    EXPECT_TRUE(runFile->entries().isEmpty());
    ASSERT_EQ(finishes.size(), 1) << "the second claim was never made";
    EXPECT_EQ(finishes.first().at("status"), "failed");
    EXPECT_EQ(finishes.first().at("error"), ClaudeJobRunner::quitWhileRunning.toStdString());
    EXPECT_TRUE(bridge->runningJobs().isEmpty());
}

// Signing out while a job runs stops it at once with all it started; nothing is sent for the account that
// left, and the report, worded for the sign-out, reaches the backend at that account's next sign-in.
TEST_F(ClaudeCodeBridgeJobsTest, SigningOutStopsTheAccountsRunningJobAndKeepsItsReportForItsNextSignIn)
{
    std::unique_ptr<JobsBridge> bridge;
    const std::optional<ChildRun> started = startLongJob(bridge, false);
    ASSERT_TRUE(started);
    const ChildRun run = *started;
    finishes.clear();

    bridge->userChanged(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(100ms);
            rig.clock.advance(100ms);
            // Waits for both, as the job's entry and its processes needn't disappear in the same
            // pass.
            return bridge->runningJobs().isEmpty() && run.livePids().isEmpty();
        },
        10000));
    EXPECT_TRUE(finishes.isEmpty()) << "a report was sent for the account that left";
    ASSERT_EQ(bridge->unacknowledged().size(), 1);
    // The report stays tied to the account that owned the job, which is how it can wait for that
    // account's return.
    EXPECT_EQ(bridge->unacknowledged().first().user, jobsUser);

    // The switch is off, so signing in starts no loop and the resend is called by hand. With
    // finishAnswers empty, the backend accepts it.
    bridge->userChanged(jobsUser);
    runTask(bridge->retryFinishes());
    ASSERT_EQ(finishes.size(), 1);
    EXPECT_EQ(finishes.first().at("status"), "failed");
    EXPECT_EQ(finishes.first().at("error"), ClaudeJobRunner::signedOutWhileRunning.toStdString());
}

TEST_F(ClaudeCodeBridgeJobsTest, AClaimWithAJobButNoProjectIsReportedFailedAtOnce)
{
    writeClaude(true);
    std::unique_ptr<JobsBridge> bridge = makeBridge();
    runTask(bridge->refreshInfo());
    // With the tool found, the failure below can't be the missing-tool error that quickJob relies
    // on.
    ASSERT_TRUE(bridge->info().path);
    claimAnswers = {{{"job", jobsRow(1, "new", "build")}}};
    runTask(bridge->claim(u"code"_s));
    ASSERT_EQ(finishes.size(), 1);
    EXPECT_EQ(finishes.first().at("status"), "failed");
    EXPECT_EQ(finishes.first().at("error"), "That job's project isn't set up on this computer.");
    EXPECT_TRUE(bridge->runningJobs().isEmpty());

    // The claim queue is empty by now, so the backend answers with an empty object and the number
    // of reports must stay at one.
    runTask(bridge->claim(u"code"_s));
    EXPECT_EQ(finishes.size(), 1) << "an empty lane reports nothing";
}

TEST_F(ClaudeCodeBridgeJobsTest, TheComputerStaysAwakeExactlyWhileAJobRuns)
{
    PrivateSessionBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon could start";
    std::unique_ptr<QDBusConnection> service = bus.connect(u"logind-stand-in"_s);
    std::unique_ptr<QDBusConnection> client = bus.connect(u"bridge"_s);
    JobsLogindStandIn standIn;
    ASSERT_TRUE(service->registerService(u"org.freedesktop.login1"_s));
    ASSERT_TRUE(service->registerObject(u"/org/freedesktop/login1"_s, &standIn, QDBusConnection::ExportAllSlots));

    const QByteArray go = pathTo(u"go"_s).toUtf8();
    // The script reads its input to the end, creates go.started and then waits for the go file
    // before printing its result. The test can therefore look at a job that is certainly running
    // and decide when it ends. The path sits in single quotes in the shell text, so it must not
    // contain one.
    writeScript(u".local/bin/claude"_s,
                "case \"$1\" in\n  --version) echo '2.1.3 (Claude Code)' ;;\n  auth) echo '{\"loggedIn\": true}' ;;\n"
                "  *) cat > /dev/null; touch '" + go + ".started'\n     while [ ! -f '" + go + "' ]; do sleep 0.02; done\n"
                "     printf '%s\\n' '{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"Yes, it is.\"}' ;;\nesac\n");
    // The factory refers to the local client connection, which is declared earlier and so outlives
    // the bridge.
    std::unique_ptr<JobsBridge> bridge =
        makeBridge([&client] { return std::make_unique<PowerAssertion>(PowerAssertion::jobReason, *client); });
    runTask(bridge->refreshInfo());
    claimAnswers = {{{"job", jobsRow(1, "ask", "plan", std::nullopt, jobsChat)},
                     {"project", {{"id", "6f1b2c3d-0000-4000-8000-00000000000a"}, {"name", "Web"}, {"aliases", nlohmann::ordered_json::array()},
                                  {"repo_path", "/nowhere"}, {"default_branch", "main"}}}}};
    runTask(bridge->claim(u"ask"_s));
    ASSERT_EQ(bridge->runningJobs().size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(QString::fromUtf8(go + ".started")); }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return standIn.kept.size() == 1; }, 10000));
    EXPECT_EQ(standIn.lastInhibit,
              (QStringList{u"sleep:idle"_s, u"Tuvo Cortivane"_s, u"Tuvo is running a Claude Code job"_s, u"block"_s}));
    ASSERT_TRUE(test::waitUntil([&] { return standIn.held(0); }, 10000));
    EXPECT_EQ(bridge->runningProgress().value(jobsId(1)), u"Reading the chat"_s);

    // Only the file's existence matters: the temporary QFile creates it and closes it again at
    // once, which lets the script go on.
    QFile(QString::fromUtf8(go)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Advances the tool's clock only while the job is still running. rig.clock can stand
        // still, because the report is accepted at the first attempt and no retry pause has to
        // pass.
        if (!bridge->runningJobs().isEmpty())
            clock.advance(1s);
        return bridge->runningJobs().isEmpty();
    }, 20000));
    ASSERT_EQ(finishes.size(), 1);
    EXPECT_EQ(finishes.first().at("answer"), "Yes, it is.");
    EXPECT_TRUE(test::waitUntil([&] { return !standIn.held(0); }, 10000)) << "the inhibitor's descriptor is closed";
    EXPECT_TRUE(bridge->runningProgress().isEmpty());
}

TEST(PowerAssertionTest, ReleaseIsOnceAndTeardownReleasesToo)
{
    PrivateSessionBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon could start";
    std::unique_ptr<QDBusConnection> service = bus.connect(u"logind-stand-in"_s);
    std::unique_ptr<QDBusConnection> client = bus.connect(u"holder"_s);
    JobsLogindStandIn standIn;
    ASSERT_TRUE(service->registerService(u"org.freedesktop.login1"_s));
    ASSERT_TRUE(service->registerObject(u"/org/freedesktop/login1"_s, &standIn, QDBusConnection::ExportAllSlots));

    auto released = std::make_unique<PowerAssertion>(PowerAssertion::jobReason, *client);
    auto dropped = std::make_unique<PowerAssertion>(PowerAssertion::jobReason, *client);
    ASSERT_TRUE(test::waitUntil([&] { return standIn.kept.size() == 2 && standIn.held(0) && standIn.held(1); }, 10000));
    EXPECT_TRUE(released->isHeld());
    released->release();
    EXPECT_FALSE(released->isHeld());
    EXPECT_TRUE(test::waitUntil([&] { return !standIn.held(0); }, 10000));
    // A repeated release, followed by destruction, must do nothing more; in particular the other
    // assertion's descriptor has to stay open.
    released->release();
    released.reset();
    EXPECT_TRUE(standIn.held(1));
    // Destroyed without a call to release(), which must close its descriptor all the same.
    dropped.reset();
    EXPECT_TRUE(test::waitUntil([&] { return !standIn.held(1); }, 10000));
}

// The journal is the disk's, which may stall: a job taken, its report queued and the job's end are the journal's at
// once and reach the file on a worker, in a folder made there the owner's alone; the journal's end waits for it.
TEST(ClaudeJobJournalTest, ChangesAreTheJournalsAtOnceAndWrittenOffTheCallingThread)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"data/Quorvel/claude-code/jobs.json"_s);
    ClaudeCodeFinish finish;
    finish.jobId = jobsId(1);
    finish.status = u"failed"_s;
    {
        ClaudeJobJournal journal(path);
        // Keeps the file writer's workers from running, so the changes below can be seen in memory
        // while the file is certainly unwritten. They must be released before the journal's scope
        // ends, as its destructor waits for the write.
        HeldWorkers held(LatestFileWriter::workers());
        journal.addJob(jobsId(1), jobsUser);
        journal.addJob(jobsId(2), jobsUser);
        journal.queueReport({finish, jobsChat, jobsUser});
        // Removing job 1 leaves its queued report in place: the two lists are separate, and a
        // report outlives its job until it is acknowledged.
        journal.removeJob(jobsId(1));
        EXPECT_FALSE(journal.hasJob(jobsId(1)));
        EXPECT_TRUE(journal.hasJob(jobsId(2)));
        EXPECT_EQ(journal.reports().size(), 1);
        EXPECT_FALSE(QFile::exists(path)) << "the journal was written on the calling thread";
        held.release();
    }
    // A second journal reads the file back, so these checks cover what was stored and not the
    // first object's memory: job 2 still claimed, and the report of job 1.
    const ClaudeJobJournal reread(path);
    EXPECT_EQ(reread.jobs(), (QList<ClaudeJobJournal::Job>{{jobsId(2), jobsUser}}));
    EXPECT_EQ(reread.reports(), (QList<ClaudeJobJournal::Report>{{finish, jobsChat, jobsUser}}));
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Keeps only the read and enter rights of the group and others, of which none may be set; the
    // owner's rights play no part in the comparison.
    EXPECT_EQ(QFile::permissions(QFileInfo(path).path()) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
}

} // namespace
} // namespace quorvel::test

#include "ClaudeCodeBridgeJobsTest.moc"
