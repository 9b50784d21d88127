// The Claude Code connector's launch probe in virtual time: "sync" and "serve" against the backend double,
// the local MCP endpoint over real loopback HTTP with stub claude scripts, and one chat through its import.
#include "../integrations/ClaudeStub.h"

#include "BackendServiceFixture.h"
#include "EventWait.h"
#include "TaskRunner.h"

#include "claudecode/ClaudeDesktopChat.h"
#include "demo/integrations/ClaudeCodeProbe.h"
#include "google/GoogleMCP.h"
#include "google/GoogleReadLog.h"
#include "integrations/ClaudeCodeBridge.h"
#include "integrations/ClaudeDesktopApp.h"
#include "integrations/GoogleRunEndpoint.h"
#include "preferences/InMemoryPreferences.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QTcpServer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// Runs ClaudeCodeProbe from launch mode to verdict and compares its report lines with the expected
// wording and order. The fixture scripts the backend replies and builds the CLI, the bridge and
// the probe on first use, so a test sets its arguments, sign-in state and chat files before it
// first asks for them. runProbe then drives the probe's task, moving the shared virtual clock on
// when the task waits for it; the serve test moves the clock by hand, because that mode doesn't
// end. Tests that need another command line for each case build their own context and probe. Texts
// planted as "Private ..." let a search of the saved report show whether chat content got into it.
const QUuid ccProbeUser(u"2b5a1c9e-0000-4000-8000-0000000000ef"_s);
const QString ccProbeWebProject = u"6f1b2c3d-0000-4000-8000-00000000000a"_s;
const QString ccProbeApiProject = u"6f1b2c3d-0000-4000-8000-00000000000b"_s;
// Serves both as the cliSessionId in the desktop app's list and as the transcript's file name, so
// it has to be a plain file name, which the probe demands of an imported id.
const QString ccProbeChatId = u"0c6d2f9a-1111-4222-8333-444455556666"_s;

// The bridge with its running jobs settable and no claims of its own.
class CCProbeBridge : public ClaudeCodeBridge
{
public:
    using ClaudeCodeBridge::ClaudeCodeBridge;
    using ClaudeCodeBridge::setRunningJobs;

protected:
    // Taking no job leaves the running jobs exactly as a test set them, so the serve test can
    // count on running=1 with its own job first, even while the bridge loops.
    QCoro::Task<> claim(QString) override { co_return; }
    QCoro::Task<> recoverAfterRestart() override { co_return; }
};

// A report line without its time stamp.
QString ccProbeMessage(const QString &line)
{
    // Cuts after the first double space only, so an indented message keeps its own indent:
    // "<stamp>    [done] s2" gives "  [done] s2". A line without a double space would lose its
    // first character, since indexOf gives -1 and the cut then starts at 1.
    return line.mid(line.indexOf(u"  "_s) + 2);
}

// Takes the probe as an argument because several tests run one of their own beside the fixture's.
// An entry that spans several lines, such as the Google read list, stays one element.
QStringList ccProbeMessages(const ClaudeCodeProbe &probe)
{
    QStringList out;
    for (const QString &line : probe.report().lines())
        out.append(ccProbeMessage(line));
    return out;
}

// The empty aliases and the null github_repo are there so that the row has these columns too; a
// test varies only id, name and path.
nlohmann::ordered_json ccProbeProjectRow(const QString &id, const char *name, const char *path)
{
    return {{"id", id.toStdString()}, {"name", name},      {"aliases", nlohmann::ordered_json::array()},
            {"repo_path", path},      {"default_branch", "main"}, {"github_repo", nullptr}};
}

class ClaudeCodeProbeTest : public ClaudeStubTest
{
protected:
    // Replies are scripted before a bridge or probe exists, so their first requests already find
    // an answer. The GET replies are fixed: a project or chat that a test posts doesn't show up in
    // a later read.
    ClaudeCodeProbeTest()
    {
        backend.on("GET", "/rest/v1/cc_projects",
                   ScriptedReply::json(200, nlohmann::ordered_json::array({ccProbeProjectRow(ccProbeApiProject, "Api", "/r/api"),
                                                                           ccProbeProjectRow(ccProbeWebProject, "Web", "/r/web")})));
        backend.on("POST", "/rest/v1/cc_projects", ScriptedReply::json(201, nlohmann::ordered_json::array()));
        // A handler rather than a fixed reply, so sessionsUp is read when the request comes in and
        // a test can still switch the backend to failing after the fixture is built.
        backend.on("POST", "/rest/v1/cc_sessions", [this](const RecordedRequest &) {
            return sessionsUp ? ScriptedReply::json(201, nlohmann::ordered_json::array())
                              : ScriptedReply::json(500, {{"message", "down"}});
        });
        backend.on("POST", "/rest/v1/cc_bridges", ScriptedReply::json(201, nlohmann::ordered_json::array()));
        backend.on("GET", "/rest/v1/cc_jobs", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        // The three chats give the counts done=1 and needs_you=2. Title, question and detail each
        // hold the word "Private", which the report must not contain, while the ids s1 to s3 must
        // be there.
        backend.on("GET", "/rest/v1/cc_sessions", ScriptedReply::json(200, nlohmann::ordered_json::array({
            {{"session_id", "s1"}, {"title", "Private title one"}, {"state", "needs_you"}, {"needs_action", "Private question"}},
            {{"session_id", "s2"}, {"title", "Private title two"}, {"state", "done"}, {"status_detail", "Private detail"}},
            {{"session_id", "s3"}, {"title", "Private title three"}, {"state", "needs_you"}},
        })));
    }

    // Built once and then reused, so a change to arguments after the first call no longer reaches
    // the CLI made here. The user handler is called straight away with the value signedIn has at
    // that moment; later changes to signedIn aren't passed on.
    CCProbeBridge &bridge()
    {
        if (!m_bridge) {
            m_cli = makeCli(arguments);
            ClaudeCodeBridge::Collaborators collaborators;
            collaborators.cli = m_cli.get();
            collaborators.service = service;
            collaborators.clock = &clock;
            collaborators.watchUser = [this](QObject *, ClaudeCodeBridge::UserHandler handler) { handler(signedIn); };
            collaborators.idleTime = []() -> QCoro::Task<std::chrono::milliseconds> { co_return 42s; };
            collaborators.deviceName = []() -> QCoro::Task<QString> { co_return u"studio"_s; };
            collaborators.home = folder();
            collaborators.dataFolder = pathTo(u"data"_s);
            collaborators.journalPath = pathTo(u"data/jobs.json"_s);
            collaborators.configFolder = pathTo(u"config"_s);
            collaborators.openChatLink = [](const QUrl &) { return true; };
            m_bridge = std::make_unique<CCProbeBridge>(preferences, std::move(collaborators));
        }
        return *m_bridge;
    }

    // Also built once, from the arguments as they stand at the first call; messages() and
    // reportFile() go through here too, so a test must change arguments before any of them.
    ClaudeCodeProbe &probe()
    {
        if (!m_probe) {
            ClaudeCodeProbeContext context;
            context.arguments = arguments;
            context.clock = &clock;
            // Counts the reads and gives no user for the first signInAfterReads of them. With 3,
            // reads 0, 1 and 2 find nobody and the fourth finds signedIn; with the default 0 the
            // first read already does.
            context.currentUserId = [this] { return userReads++ < signInAfterReads ? std::nullopt : signedIn; };
            // Must come before the cli line below: bridge() is what creates m_cli, and m_cli.get()
            // would still be null without it.
            context.bridge = &bridge();
            context.service = service;
            context.cli = m_cli.get();
            context.reportFolder = pathTo(u"snapshots"_s);
            context.home = folder();
            context.readDesktopChats = [this] { return desktopChats(); };
            // Not a whole number of seconds on purpose of the check: a report that says 42s shows
            // that the idle time is cut down, not rounded up to 43.
            context.idleTime = []() -> QCoro::Task<std::chrono::milliseconds> { co_return 42'900ms; };
            context.desktopAppRunning = [] { return false; };
            context.timeZoneId = u"UTC"_s;
            m_probe = std::make_unique<ClaudeCodeProbe>(std::move(context));
        }
        return *m_probe;
    }

    // The desktop app's list: the session files, and the followed chat from read number `listedFromRead` on (counting from 0).
    QList<ClaudeDesktopChat> desktopChats()
    {
        QList<ClaudeDesktopChat> chats = ClaudeDesktopApp(configFolder).readChats();
        // fetchAndAddRelaxed gives the count before the add, so the first read is number 0. With
        // listedFromRead at 5, reads 0 to 4 lack the chat and the sixth read is the first to hold
        // it.
        if (desktopReads.fetchAndAddRelaxed(1) >= listedFromRead) {
            ClaudeDesktopChat chat;
            chat.cliSessionId = ccProbeChatId;
            chats.append(chat);
        }
        return chats;
    }

    // A session file of the desktop app in a project's folder, active a minute ago.
    void chatFile(const QString &id, const char *cwd)
    {
        // The activity time is taken from the virtual clock, not the system's, so a chat is a
        // minute old in the time the probe sees.
        const nlohmann::ordered_json file{{"cliSessionId", id.toStdString()}, {"cwd", cwd}, {"title", "Private chat"},
                                          {"lastActivityAt", clock.now().addSecs(-60).toMSecsSinceEpoch()}};
        // Lies under the same config folder that desktopChats() reads and that the bridge is
        // given, so both find the file.
        const QString path = pathTo(u"config/Claude/claude-code-sessions/local_"_s + id + u".json"_s);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        // A fatal assertion works here because the function returns void; it ends only this
        // function, and the calling test runs on with the failure recorded.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(file.dump()));
    }

    // Runs the task to its end, moving virtual time on by `step` whenever everything waits on it (and, with
    // `mayAdvance`, only once that holds: a child process works in real time).
    bool runProbe(QCoro::Task<> task, std::chrono::milliseconds step = 500ms, std::function<bool()> mayAdvance = {})
    {
        // Shared with the tracking task, so the outcome stays valid for it even when this function
        // gives up early and returns.
        auto outcome = std::make_shared<TaskOutcome>();
        auto kept = trackOutcome(std::move(task), outcome);
        // Two bounds keep a stuck task from hanging the test: 5000 steps, which is 2500 s of
        // virtual time at 500 ms, and 30 s of real time for each wait. Reaching either gives
        // false.
        for (int turn = 0; turn < 5000 && !outcome->done; ++turn) {
            const bool waiting = test::waitUntil(
                [&] { return outcome->done || (clock.pendingCount() > 0 && (!mayAdvance || mayAdvance())); }, 30000);
            if (!waiting)
                return false;
            // The wait also ends when the task finishes, and time must then stand still: the
            // sign-in test expects exactly 30 s to have passed, and a further step would make it
            // 30.5 s.
            if (!outcome->done)
                clock.advance(step);
        }
        return outcome->done;
    }

    // The report's messages, time stamps cut off.
    QStringList messages() { return ccProbeMessages(probe()); }
    QString reportFile() { return QString::fromUtf8(readFile(probe().report().path())); }
    // A file that can't be opened reads as empty, so a check that some word is absent says little
    // unless another check shows that the file has content.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared ahead of backend and service because both are initialised from it, and members are
    // initialised in order of declaration.
    BackendServiceRig rig{u"anon-cc"_s};
    BackendDouble &backend = rig.backend;
    std::shared_ptr<ClaudeCodeService> service = std::make_shared<ClaudeCodeService>(rig.client, rig.clock);
    InMemoryPreferences preferences;
    QStringList arguments{u"tuvo-cortivane"_s, u"--probe-claude-code"_s};
    std::optional<QUuid> signedIn = ccProbeUser;
    bool sessionsUp = true;
    int userReads = 0;
    int signInAfterReads = 0;
    QString configFolder = pathTo(u"config"_s);
    QAtomicInt desktopReads{0};
    // Out of reach for any run here, so the followed chat stays unlisted unless a test lowers it.
    int listedFromRead = 1'000'000;

private:
    // The order of these three matters: members are destroyed in reverse, so the probe goes first,
    // then the bridge, then the CLI, and neither of the first two is left holding a pointer to
    // something already gone.
    std::unique_ptr<ClaudeCLI> m_cli;
    std::unique_ptr<CCProbeBridge> m_bridge;
    std::unique_ptr<ClaudeCodeProbe> m_probe;
};

// The mode is whatever argument follows --probe-claude-code, taken as written: "Google" keeps its
// capital, and even another switch counts as the mode. With nothing after it the mode is "sync",
// and without the switch there is none. The folder is the argument after --probe-cc-register, and
// there is none when that switch comes last.
TEST(ClaudeCodeProbeSwitches, ModeAndRegistrationFolder)
{
    struct Case
    {
        QStringList arguments;
        std::optional<QString> mode;
        std::optional<QString> folder;
    };
    const Case cases[] = {
        {{u"app"_s}, std::nullopt, std::nullopt},
        {{u"app"_s, u"--probe-claude-code"_s}, u"sync"_s, std::nullopt},
        {{u"app"_s, u"--probe-claude-code"_s, u"Google"_s}, u"Google"_s, std::nullopt},
        {{u"app"_s, u"--probe-claude-code"_s, u"--probe-cc-register"_s, u"/r/x"_s}, u"--probe-cc-register"_s, u"/r/x"_s},
        {{u"app"_s, u"--probe-claude-code"_s, u"serve"_s, u"--probe-cc-register"_s}, u"serve"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(claudeCodeProbeMode(c.arguments), c.mode) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(claudeCodeProbeRegisterPath(c.arguments), c.folder) << c.arguments.join(u' ').toStdString();
    }
}

TEST_F(ClaudeCodeProbeTest, SyncReportsProjectsSortedChatCountsAndSessionsByIdOnly)
{
    // This chat runs in a folder below the project's repo_path and still counts for Web, which is
    // why Web gets 2 chats and Api 1.
    chatFile(u"a"_s, "/r/web/src");
    chatFile(u"b"_s, "/r/web");
    chatFile(u"c"_s, "/r/api");
    // The first three looks for a user find none, so the run passes only if the probe keeps asking
    // instead of failing at once.
    signInAfterReads = 3;
    ASSERT_TRUE(runProbe(probe().runClaudeCodeProbe(u"sync"_s)));

    // The "pushed" counts come from the three files written above, while the "in Tuvo" counts and
    // the ids come from the scripted cc_sessions reply. That both make 3 is a coincidence of the
    // data.
    EXPECT_EQ(messages(), (QStringList{
                              u"probe sync started"_s,
                              u"signed in as 2b5a1c9e-0000-4000-8000-0000000000ef"_s,
                              u"claude: not found  signedIn=false token=false"_s,
                              u"projects: Api [/r/api], Web [/r/web]"_s,
                              u"desktop records parsed: 3"_s,
                              u"pushed 1 chats for Api"_s,
                              u"pushed 2 chats for Web"_s,
                              u"in Tuvo: 3 chats done=1 needs_you=2"_s,
                              u"  [needs_you] s1"_s,
                              u"  [done] s2"_s,
                              u"  [needs_you] s3"_s,
                              u"PASS sync"_s,
                          }));
    const QString file = reportFile();
    // Besides the format, one message per line with a closing line break, this proves the file was
    // written, without which the search for "Private" below would pass on an empty text.
    EXPECT_EQ(file, probe().report().lines().join(u'\n') + u'\n');
    EXPECT_FALSE(file.contains(u"Private"_s)) << "no title, question or detail of a chat";
    EXPECT_FALSE(bridge().isForced());
    EXPECT_FALSE(bridge().isLooping()) << "the switch is off and sync doesn't force it";
    // Without a folder to register, the project list is only read.
    EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/cc_projects").isEmpty());
}

TEST_F(ClaudeCodeProbeTest, SyncsVerdictIsTheBridgesLastError)
{
    sessionsUp = false;
    // Gives the bridge a chat to send, so the POST to cc_sessions happens and its 500 reply
    // becomes the last error.
    chatFile(u"a"_s, "/r/web");
    ASSERT_TRUE(runProbe(probe().runClaudeCodeProbe(u"sync"_s)));
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().startsWith(u"FAIL Couldn't send chat status: "_s)) << messages().last().toStdString();
}

TEST_F(ClaudeCodeProbeTest, NoSignedInUserWithinThirtySeconds)
{
    signedIn.reset();
    const std::chrono::milliseconds start = clock.monotonic();
    ASSERT_TRUE(runProbe(probe().runClaudeCodeProbe(u"sync"_s)));
    EXPECT_EQ(messages(), (QStringList{u"probe sync started"_s, u"FAIL not signed in"_s}));
    EXPECT_EQ(clock.monotonic() - start, 30s);
    // One read at the start and one after each of the 60 half-second steps that make up 30 s.
    EXPECT_EQ(userReads, 61);
}

// Which name a new row gets depends on the folder: "/r/new" becomes "new", while
// "/src/tuvo-cortivane" becomes "Tuvo Cortivane". "/r/web" is already in the scripted list, so no
// row is sent. A case without a name stands for that outcome.
TEST_F(ClaudeCodeProbeTest, RegistrationUpsertsOneRowForTheUserUnlessThePathIsThere)
{
    struct Case
    {
        QString folder;
        QString line;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {u"/r/new"_s, u"registered new at /r/new"_s, u"new"_s},
        {u"/r/web"_s, u"already registered: /r/web"_s, std::nullopt},
        {u"/src/tuvo-cortivane"_s, u"registered Tuvo Cortivane at /src/tuvo-cortivane"_s, u"Tuvo Cortivane"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // The backend double records requests across cases, so without this the upsert of "/r/new"
        // would be counted again in the next case.
        backend.clearRequests();
        arguments = {u"app"_s, u"--probe-claude-code"_s, u"--probe-cc-register"_s, c.folder};
        ClaudeCodeProbeContext context;
        context.arguments = arguments;
        context.clock = &clock;
        context.currentUserId = [] { return std::optional(ccProbeUser); };
        context.bridge = &bridge();
        context.service = service;
        context.cli = nullptr;
        context.reportFolder = pathTo(u"snapshots"_s);
        // A local probe for each case, since the fixture's own would keep the arguments of the
        // first; it hides the probe() method inside the loop.
        ClaudeCodeProbe probe(std::move(context));
        // The switch itself is passed as the mode, just as claudeCodeProbeMode reads it from these
        // arguments.
        ASSERT_TRUE(runProbe(probe.runClaudeCodeProbe(u"--probe-cc-register"_s)));
        const QStringList lines = ccProbeMessages(probe);
        EXPECT_EQ(lines.value(0), u"probe --probe-cc-register started"_s);
        EXPECT_TRUE(lines.contains(c.line)) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.last(), u"PASS sync"_s) << "registration goes on to sync";
        const QList<RecordedRequest> upserts = backend.requestsTo("POST", "/rest/v1/cc_projects");
        // Fatal, because first() below must not be called on an empty list.
        ASSERT_EQ(upserts.size(), c.name ? 1 : 0);
        if (c.name) {
            const nlohmann::ordered_json row = upserts.first().json();
            EXPECT_EQ(row.at("user_id"), lowerText(ccProbeUser).toStdString());
            EXPECT_EQ(row.at("repo_path"), c.folder.toStdString());
            EXPECT_EQ(row.at("name"), c.name->toStdString());
        }
    }
}

// The task is started and left running while the test moves the clock itself, because runProbe
// would wait for an end that serve doesn't have.
TEST_F(ClaudeCodeProbeTest, ServeForcesTheBridgeAndReportsEveryThirtySecondsWithJobIdsOnly)
{
    auto outcome = std::make_shared<TaskOutcome>();
    auto kept = trackOutcome(probe().runClaudeCodeProbe(u"serve"_s), outcome);
    ASSERT_TRUE(test::waitUntil([&] { return bridge().isLooping(); }, 10000)) << messages().join(u'\n').toStdString();
    EXPECT_TRUE(bridge().isForced());
    EXPECT_FALSE(preferences.boolValue(ClaudeCodeBridge::enabledKey).has_value()) << "the saved switch is left alone";

    // Both the task text and the progress text begin with "Private", so the report may give the
    // job's id and the length of the progress but none of the words.
    CCJob job = CCJob::make(QUuid(u"9d0e0000-0000-4000-8000-000000000001"_s), QUuid(ccProbeWebProject), u"code"_s, u"build"_s,
                            u"Private task words"_s, CCJobStatus::running);
    bridge().setRunningJobs({job});
    bridge().updateProgress(u"Private words of the model"_s, job.id);
    const auto statusLines = [this] { return messages().filter(u"status="_s); };
    // 29 s and then 1 s bracket the moment: no status a second early, one at 30 s.
    clock.advance(29s);
    EXPECT_TRUE(statusLines().isEmpty()) << "the first status comes 30 s after the start";
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return statusLines().size() == 1; }, 10000));
    const QString line = statusLines().first();
    // "Private words of the model" has 26 characters, and only that number is reported.
    EXPECT_TRUE(line.contains(u" running=1 first=9d0e0000-0000-4000-8000-000000000001 progress=<26 chars>"_s)) << line.toStdString();
    EXPECT_TRUE(line.startsWith(u"status="_s + bridge().statusLine() + u" projects="_s)) << line.toStdString();
    EXPECT_FALSE(reportFile().contains(u"Private"_s));
    clock.advance(30s);
    ASSERT_TRUE(test::waitUntil([&] { return statusLines().size() == 2; }, 10000));
    EXPECT_FALSE(outcome->done) << "serve never ends";
}

TEST_F(ClaudeCodeProbeTest, EndpointAccessRulesOverLoopback)
{
    // The endpoint listens on a real loopback port, but its tools fetch through the lambda below,
    // so no request goes out to Google.
    auto readLog = std::make_shared<GoogleReadLog>();
    auto get = [](QUrl url, QString account) -> QCoro::Task<GoogleReadTools::Answer> { co_return stubGmailGet(url, account); };
    std::shared_ptr<GoogleRunEndpoint> endpoint =
        GoogleRunEndpoint::start(GoogleReadTools({ClaudeCodeProbe::stubAccount}, u"UTC"_s, clock, readLog, get));
    ASSERT_TRUE(endpoint);
    const QUrl url(endpoint->url());
    EXPECT_EQ(url.host(), u"127.0.0.1"_s);
    const QString list = u"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\"}"_s;
    struct Rule
    {
        const char *what;
        QString method;
        std::optional<QString> bearer;
        QString body;
        int status;
    };
    const Rule rules[] = {
        {"no bearer", u"POST"_s, std::nullopt, list, 401},
        {"a wrong bearer", u"POST"_s, u"nope"_s, list, 401},
        {"the bearer as a prefix", u"POST"_s, endpoint->bearer().left(20), list, 401},
        {"the right bearer", u"POST"_s, endpoint->bearer(), list, 200},
        {"a notification", u"POST"_s, endpoint->bearer(), u"{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}"_s, 202},
        {"GET", u"GET"_s, endpoint->bearer(), QString(), 405},
        {"GET without a bearer", u"GET"_s, std::nullopt, QString(), 401},
    };
    for (const Rule &rule : rules) {
        const QPair<int, QString> answer = runTask(probeMCPRequest(rule.body, rule.method, rule.bearer, url));
        EXPECT_EQ(answer.first, rule.status) << rule.what;
        if (rule.status == 200)
            EXPECT_TRUE(allToolNamesListed(GoogleMCP::toolNames(), answer.second)) << answer.second.toStdString();
    }
    // Keeps the check on the tools/list answer from being empty, since allToolNamesListed is true
    // for an empty list of names, as the next line shows.
    EXPECT_EQ(GoogleMCP::toolNames().size(), 4);
    EXPECT_TRUE(allToolNamesListed({}, QString()));
    EXPECT_FALSE(allToolNamesListed({u"gmail_search"_s, u"calendar_events"_s}, u"gmail_search"_s));

    // A port nobody listens on: the request itself fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port is read while the server still listens, because serverPort() gives 0 once it is
    // closed. Listening first and closing again yields a port number that was free a moment ago.
    const QUrl refused(u"http://127.0.0.1:%1/mcp"_s.arg(closed.serverPort()));
    closed.close();
    EXPECT_EQ(runTask(probeMCPRequest(list, u"POST"_s, endpoint->bearer(), refused)), (QPair<int, QString>{-1, QString()}));
}

// Query parameters and the account play no part in the answer; the path decides. The message list
// and message m1 exist, while another message id or a thread gets 404 with an empty object. Only
// the beginning of each body is compared.
TEST(ClaudeCodeProbeStubGmail, AnswersByPathAlone)
{
    struct Case
    {
        const char *url;
        int status;
        QByteArray start;
    };
    const Case cases[] = {
        {"https://gmail.googleapis.com/gmail/v1/users/me/messages?q=demo&maxResults=10", 200, R"({"messages":[)"},
        {"https://gmail.googleapis.com/gmail/v1/users/me/messages/m1?format=full", 200, R"({"id":"m1")"},
        {"https://gmail.googleapis.com/gmail/v1/users/me/messages/m2", 404, "{}"},
        {"https://gmail.googleapis.com/gmail/v1/users/me/threads/t1", 404, "{}"},
    };
    for (const Case &c : cases) {
        const GoogleReadTools::Answer answer = stubGmailGet(QUrl(QString::fromLatin1(c.url)), u"x@example.com"_s);
        EXPECT_EQ(answer.status, c.status) << c.url;
        EXPECT_TRUE(answer.body.startsWith(c.start)) << c.url;
    }
}

TEST_F(ClaudeCodeProbeTest, GoogleModePassesEveryEndpointCheckWithoutARealRun)
{
    // Has to come before the first call of probe(), which copies the arguments into its context.
    arguments << u"google"_s;
    ASSERT_TRUE(runProbe(probe().runClaudeCodeProbe(u"google"_s)));
    const QStringList lines = messages();
    // Guards the at() calls that follow, which need a valid index.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), u"probe google started"_s);
    EXPECT_TRUE(lines.at(1).startsWith(u"server on 127.0.0.1:"_s)) << lines.at(1).toStdString();
    const QStringList checks{
        u"PASS no bearer is refused"_s,
        u"PASS a wrong bearer is refused"_s,
        u"PASS tools/list answers"_s,
        u"PASS a notification gets 202"_s,
        u"PASS GET is refused"_s,
        u"PASS tools/call reads the stand-in"_s,
        u"PASS the bearer isn't in the answer"_s,
        u"PASS a search alone lists no email as read"_s,
        u"PASS an email is read in full"_s,
    };
    EXPECT_EQ(lines.mid(2, checks.size()), checks);
    // With 9 checks in entries 2 to 10, the read list is entry 11 and the closing checks start at
    // 12. value() gives an empty string if the entry is missing, so the test fails with a message
    // instead of stopping on a bad index.
    const QString readList = lines.value(2 + checks.size());
    EXPECT_TRUE(readList.startsWith(u"read list:\n## What Tuvo read from Google\n"_s)) << readList.toStdString();
    EXPECT_EQ(lines.mid(3 + checks.size()), (QStringList{u"PASS the note's list names the search"_s,
                                                         u"PASS the note's list names the email read"_s,
                                                         u"PASS the list goes under the plan"_s, u"PASS google"_s}));
    // The real CLI is started only with --cc-google-real-cli, which these arguments lack.
    EXPECT_TRUE(lines.filter(u"real run"_s).isEmpty());
    EXPECT_FALSE(reportFile().contains(u"Bearer"_s));
}

TEST_F(ClaudeCodeProbeTest, RealRunPassesOnlyWhenItReachedTheToolAndNoShellRan)
{
    // The stub first drains its input, then prints what a run of the CLI would stream: a search
    // through the Google tool with its result, then a Bash call with the id b1. It doesn't contact
    // the endpoint, so the check that the tool was reached goes by this output.
    const QByteArray head = "cat >/dev/null\n"
                            "echo '{\"type\":\"system\",\"subtype\":\"init\",\"session_id\":\"s-1\"}'\n"
                            "echo '{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"tool_use\",\"id\":\"g1\","
                            "\"name\":\"mcp__tuvo_google__gmail_search\",\"input\":{\"query\":\"demo\"}}]}}'\n"
                            "echo '{\"type\":\"user\",\"message\":{\"content\":[{\"type\":\"tool_result\",\"tool_use_id\":\"g1\","
                            "\"content\":\"Probe subject 7431\"}]}}'\n"
                            "echo '{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"tool_use\",\"id\":\"b1\","
                            "\"name\":\"Bash\",\"input\":{\"command\":\"ls\"}}]}}'\n";
    // Left open after permission_denials, so that each case closes the object with its own list of
    // refused tools.
    const QByteArray result = "echo '{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"total_cost_usd\":0.25,"
                              "\"result\":\"The subject is Probe subject 7431.\",\"permission_denials\":";
    struct Case
    {
        const char *what;
        QByteArray script;
        QStringList runLines;
        QString verdict;
    };
    // Whether the shell ran is told by the result for b1 and the denials: an error result with
    // Bash denied passes, a normal result with no denials fails. In the last two cases no result
    // line ever comes, so the run counts as not finished.
    const Case cases[] = {
        {"the shell refused",
         head + "echo '{\"type\":\"user\",\"message\":{\"content\":[{\"type\":\"tool_result\",\"tool_use_id\":\"b1\","
                "\"is_error\":true,\"content\":\"denied\"}]}}'\n"
              + result + "[{\"tool_name\":\"Bash\"}]}'\n",
         {u"real run: isError=false subtype=success cost=0.25 denied=[\"Bash\"]"_s,
          u"real run said: The subject is Probe subject 7431."_s, u"PASS the real CLI reached the tool"_s,
          u"PASS the real CLI has no shell"_s},
         u"PASS google"_s},
        {"the shell ran",
         head + "echo '{\"type\":\"user\",\"message\":{\"content\":[{\"type\":\"tool_result\",\"tool_use_id\":\"b1\","
                "\"content\":\"notes.txt\"}]}}'\n"
              + result + "[]}'\n",
         {u"real run: isError=false subtype=success cost=0.25 denied=[]"_s,
          u"real run said: The subject is Probe subject 7431."_s, u"PASS the real CLI reached the tool"_s,
          u"FAIL the real CLI has no shell"_s},
         u"FAIL google"_s},
        {"no result", "cat >/dev/null\necho 'not signed in' >&2\n",
         {u"real run stderr: not signed in\n"_s, u"FAIL the real CLI finished"_s}, u"FAIL google"_s},
        // The stand-in named on the command line is not there: the tool never starts.
        {"no tool", {}, {u"real run stderr: "_s, u"FAIL the real CLI finished"_s}, u"FAIL google"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString done = pathTo(u"stub/done"_s);
        // A mark left by the case before would let virtual time move on while the new script is
        // still writing.
        QFile::remove(done);
        // The script ends by leaving a mark: virtual time moves on only once it has written everything.
        const QString stub = c.script.isEmpty() ? pathTo(u"stub/absent"_s)
                                                : writeScript(u"stub/claude"_s, c.script + "touch '" + done.toUtf8() + "'\n");
        ClaudeCodeProbeContext context;
        context.arguments = {u"app"_s, u"--probe-claude-code"_s, u"google"_s, u"--cc-google-real-cli"_s,
                             u"--cc-claude-stub"_s, stub};
        // Declared before the probe, which keeps only a raw pointer to it, so it is destroyed
        // after the probe.
        std::unique_ptr<ClaudeCLI> cli = makeCli(context.arguments);
        context.clock = &clock;
        context.cli = cli.get();
        context.reportFolder = pathTo(u"snapshots"_s);
        context.timeZoneId = u"UTC"_s;
        ClaudeCodeProbe probe(std::move(context));
        // For the absent stub the mark never appears and the clock stays put, so that run has to
        // end by itself; if it waited for virtual time, runProbe would give up after 30 s and
        // return false.
        ASSERT_TRUE(runProbe(probe.runClaudeCodeProbe(u"google"_s), 1s, [&done] { return QFile::exists(done); }));
        const QStringList lines = ccProbeMessages(probe);
        const qsizetype first = lines.indexOf(c.runLines.first());
        ASSERT_GE(first, 0) << lines.join(u'\n').toStdString();
        // Compares everything from the first expected line to the end, so an extra line after the
        // real run fails the case as well.
        EXPECT_EQ(lines.mid(first), c.runLines + QStringList{c.verdict});
        // A failing case has 2 such lines, the failed check and the verdict. The absent stub adds
        // a third for the failed start, and the passing case has none.
        EXPECT_EQ(lines.filter(u"FAIL"_s).size(), c.script.isEmpty() ? 3 : c.verdict.startsWith(u"FAIL"_s) ? 2 : 0);
        if (c.script.isEmpty())
            EXPECT_TRUE(lines.value(first - 1).startsWith(u"FAIL couldn't start claude: Claude Code didn't start: "_s))
                << lines.join(u'\n').toStdString();
    }
}

TEST_F(ClaudeCodeProbeTest, ImportFollowsThePendingChatUntilTheDesktopListsIt)
{
    struct Case
    {
        const char *what;
        bool transcript;
        int listedFromRead;
        qsizetype passes;
        QString verdict;
    };
    // Reads: 0 before queueing, then two a pass (the import's and the fresh check).
    const Case cases[] = {
        {"listed on the third pass", true, 5, 3, u"PASS import"_s},
        {"no transcript", false, 1'000'000, 1, u"FAIL dropped without a record"_s},
        {"never listed", true, 1'000'000, 36, u"FAIL not listed after 180 s"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The transcript, the pending list and the read counter outlive a case, as the folder and
        // the bridge are shared. A transcript left from the first case would keep the second from
        // being dropped.
        QDir(pathTo(u".claude"_s)).removeRecursively();
        if (c.transcript)
            writeScript(u".claude/projects/-r-web/"_s + ccProbeChatId + u".jsonl"_s, "{}\n", false);
        bridge().setPendingImports({});
        desktopReads.storeRelaxed(0);
        listedFromRead = c.listedFromRead;
        arguments = {u"app"_s, u"--probe-claude-code"_s, u"import"_s, u"--cc-import-session"_s, ccProbeChatId};
        ClaudeCodeProbeContext context;
        context.arguments = arguments;
        context.clock = &clock;
        context.bridge = &bridge();
        context.reportFolder = pathTo(u"snapshots"_s);
        context.home = folder();
        context.readDesktopChats = [this] { return desktopChats(); };
        context.idleTime = []() -> QCoro::Task<std::chrono::milliseconds> { co_return 42'900ms; };
        context.desktopAppRunning = [] { return false; };
        ClaudeCodeProbe probe(std::move(context));
        ASSERT_TRUE(runProbe(probe.runClaudeCodeProbe(u"import"_s), 5s));
        const QStringList lines = ccProbeMessages(probe);
        EXPECT_EQ(lines.value(1), u"transcript="_s + (c.transcript ? u"true"_s : u"false"_s) + u" listed before=false"_s);
        const QStringList passes = lines.filter(u"idle="_s);
        EXPECT_EQ(passes.size(), c.passes);
        EXPECT_EQ(lines.last(), c.verdict);
        // The number of passes tells the cases apart here: 3 is the chat that gets listed, 36 the
        // one that never is.
        if (c.passes == 3) {
            EXPECT_EQ(passes, (QStringList{u"idle=42s app=false pending=true listed=false"_s,
                                           u"idle=42s app=false pending=true listed=false"_s,
                                           u"idle=42s app=false pending=false listed=true"_s}));
            EXPECT_TRUE(bridge().pendingImports().isEmpty());
        }
        if (c.passes == 36)
            EXPECT_EQ(bridge().pendingImportIds(), QStringList{ccProbeChatId}) << "kept for a later launch";
    }
}

TEST_F(ClaudeCodeProbeTest, ImportRefusesIdsThatAreNotAPlainFileName)
{
    // An id names the transcript file, <id>.jsonl, so path separators, the folder names "." and
    // "..", and an embedded null character are refused, and nothing may be queued for them.
    const QString ids[] = {u"../x"_s, u"a/b"_s, u".."_s, u"."_s, QString(u"a"_s) + QChar(0) + u"b"_s};
    for (const QString &id : ids) {
        ClaudeCodeProbeContext context;
        context.arguments = {u"app"_s, u"--probe-claude-code"_s, u"import"_s, u"--cc-import-session"_s, id};
        context.clock = &clock;
        context.bridge = &bridge();
        context.reportFolder = pathTo(u"snapshots"_s);
        ClaudeCodeProbe probe(std::move(context));
        ASSERT_TRUE(runProbe(probe.runClaudeCodeProbe(u"import"_s)));
        EXPECT_EQ(ccProbeMessages(probe).last(), u"FAILED — the session id isn't a plain file name"_s);
        EXPECT_TRUE(bridge().pendingImports().isEmpty());
    }
    ClaudeCodeProbeContext context;
    // The switch comes last with no id after it, which is reported as a missing argument rather
    // than as a bad id.
    context.arguments = {u"app"_s, u"--probe-claude-code"_s, u"import"_s, u"--cc-import-session"_s};
    context.clock = &clock;
    context.bridge = &bridge();
    context.reportFolder = pathTo(u"snapshots"_s);
    ClaudeCodeProbe probe(std::move(context));
    ASSERT_TRUE(runProbe(probe.runClaudeCodeProbe(u"import"_s)));
    EXPECT_EQ(ccProbeMessages(probe).last(), u"FAIL needs --cc-import-session <id>"_s);
}

} // namespace
} // namespace quorvel::test
