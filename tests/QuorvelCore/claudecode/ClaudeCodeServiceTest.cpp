/*
 * Checks how ClaudeCodeService turns calls into HTTP requests and turns scripted answers into
 * values or errors. A test first scripts a reply on `backend` for a method and path, then runs the
 * service's coroutine with test::runTask, or with test::errorOf when a failure is expected, and
 * last inspects the recorded requests. The voice session, the table reads and writes under
 * /rest/v1 and the bridge actions are covered in that order. Error mapping is driven by two
 * parameterized suites, whose case structs hold both the scripted reply and the expected outcome.
 * Recorded requests pile up within a test, so checks by index depend on the order of the calls.
 */
#include "claudecode/ClaudeCodeError.h"
#include "claudecode/ClaudeCodeService.h"

#include "BackendServiceFixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Common base of the plain tests and of the parameterized suites below, which reach `backend`,
// `client` and `clock` through it. The parameterized classes add just their case type.
class ClaudeCodeServiceTest : public test::BackendServiceTest
{
protected:
    ClaudeCodeServiceTest()
        : BackendServiceTest(u"anon-cc"_s)
    {
    }

    static inline const QByteArray functionPath = "/functions/v1/cc-voice-session";
};

TEST_F(ClaudeCodeServiceTest, TheVoiceSessionRequestAndAnswer)
{
    // The reply leaves out any key about a bridge while filling the other values that are checked,
    // so one answer shows both how snake_case keys are read and what an absent key gives.
    backend.on("POST", functionPath,
               test::ScriptedReply::json(200, {{"conversation_token", "conv-1"},
                                               {"voice_token", "voice-1"},
                                               {"agent_id", "agent"},
                                               {"board", "2 waiting on you"},
                                               {"mode", "intro"}}));
    const ClaudeCodeVoiceSession session =
        test::runTask(ClaudeCodeService::startVoiceSession({u"mac"_s, true}, client));
    EXPECT_EQ(session.conversationToken, u"conv-1"_s);
    EXPECT_EQ(session.voiceToken, u"voice-1"_s);
    EXPECT_EQ(session.board, u"2 waiting on you"_s);
    // Absent must stay distinct from false: with no key in the reply the field holds no value, and
    // a caller can tell "not said" from "no bridge".
    EXPECT_EQ(session.hasBridge, std::nullopt);
    EXPECT_EQ(session.mode, u"intro"_s);
    const QList<test::RecordedRequest> sent = backend.requestsTo("POST", functionPath);
    ASSERT_EQ(sent.size(), 1);
    // Objects of nlohmann::ordered_json compare as sequences, so this pins the order of the keys
    // as well as their values. An extra key in the request would fail here too.
    EXPECT_EQ(sent.first().json(), nlohmann::ordered_json({{"client", "mac"}, {"supports_intro", true}}));
}

// One row of the status table. `name` becomes the suffix of the GoogleTest name, so it has to be
// unique in the table and made of letters, digits or underscores.
struct CCStatusCase
{
    const char *name;
    int status;
    ClaudeCodeErrorKind kind;
    QString sentence;
};

class ClaudeCodeStatusTest : public ClaudeCodeServiceTest, public testing::WithParamInterface<CCStatusCase>
{
};

// Every case sends the same body, {"error":"nope"}, and "nope" turns up in none of the expected
// sentences: kind and sentence follow from the HTTP status alone. what() returns bytes, so it is
// decoded as UTF-8 before comparing; the 404 sentence holds an arrow outside ASCII.
TEST_P(ClaudeCodeStatusTest, AnErrorStatusBecomesTheServiceError)
{
    const CCStatusCase &c = GetParam();
    backend.on("POST", functionPath, test::ScriptedReply::json(c.status, {{"error", "nope"}}));
    const std::optional<ClaudeCodeError> error = test::errorOf<ClaudeCodeError>(ClaudeCodeService::startVoiceSession({}, client));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), c.kind);
    EXPECT_EQ(QString::fromUtf8(error->what()), c.sentence);
}

// 401, 404 and 429 have a kind and a sentence of their own. The 500 row shows the server kind,
// where the status is worked into the text as a code: 500 gives "(http_500)".
INSTANTIATE_TEST_SUITE_P(
    Statuses, ClaudeCodeStatusTest,
    testing::Values(CCStatusCase{"Unauthorized", 401, ClaudeCodeErrorKind::signedOut, u"You're signed out. Sign in to Tuvo again."_s},
                    CCStatusCase{"NotFound", 404, ClaudeCodeErrorKind::noBridge,
                               u"Turn on the Claude Code bridge in Tuvo on your computer first (Settings → Claude Code)."_s},
                    CCStatusCase{"TooMany", 429, ClaudeCodeErrorKind::busy, u"Tuvo is busy right now. Try again in a minute."_s},
                    CCStatusCase{"ServerError", 500, ClaudeCodeErrorKind::server, u"Tuvo couldn't do that (http_500)."_s}),
    [](const testing::TestParamInfo<CCStatusCase> &info) { return std::string(info.param.name); });

TEST_F(ClaudeCodeServiceTest, AnAnswerWithoutTokensIsADecodingFailure)
{
    // A success status is not enough. Without the two tokens the answer can't become a session,
    // and the failure is caught as a BackendError of kind decoding, where the status cases above
    // are caught as ClaudeCodeError.
    backend.on("POST", functionPath, test::ScriptedReply::json(200, {{"agent_id", "agent"}}));
    const std::optional<BackendError> error = test::errorOf<BackendError>(ClaudeCodeService::startVoiceSession({}, client));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), BackendErrorKind::decoding);
}

TEST_F(ClaudeCodeServiceTest, TheBridgeRowIsReadForTheUserInLowerCase)
{
    // Written in upper case on purpose for the check on the query below, which wants the
    // lower-case form after user_id=eq.
    const QUuid user(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
    // The table answers with an array even for a single row. `claude_version` is null here, which
    // must not make the row fail to decode.
    backend.on("GET", "/rest/v1/cc_bridges",
               test::ScriptedReply::json(200, nlohmann::ordered_json::array({{{"device_name", "studio"},
                                                                              {"app_version", "1.2"},
                                                                              {"claude_version", nullptr},
                                                                              {"claude_signed_in", true},
                                                                              {"last_seen_at", "2026-01-05T09:00:00.123Z"}}})));
    const std::optional<CCBridgeStatus> bridge = test::runTask(ClaudeCodeService(client).fetchBridge(user));
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->deviceName, u"studio"_s);
    EXPECT_TRUE(bridge->claudeSignedIn);
    // The time is carried as text and parsed on demand. This row has milliseconds, so it also
    // needs the reading of fractions that CCDatesTest covers.
    EXPECT_TRUE(CCDates::parse(bridge->lastSeenAt));
    const QByteArray query = backend.requestsTo("GET", "/rest/v1/cc_bridges").first().rawQuery;
    EXPECT_TRUE(query.contains("user_id=eq.2b5a1c9e-0000-4000-8000-0000000000ab")) << query.toStdString();
    EXPECT_TRUE(query.contains("limit=1")) << query.toStdString();

    // Scripting the same method and path again takes the place of the earlier reply. An empty
    // array means the user has no bridge row, which is a normal result without a value and not an
    // error.
    backend.on("GET", "/rest/v1/cc_bridges", test::ScriptedReply::json(200, nlohmann::ordered_json::array()));
    EXPECT_EQ(test::runTask(ClaudeCodeService(client).fetchBridge(user)), std::nullopt);
}

TEST_F(ClaudeCodeServiceTest, SessionsComeNewestFirstWithTheirStates)
{
    // The second row has no `last_activity_at`, yet it has to decode like the first. The states
    // arrive as wire names, so "needs_you" must map to needsYou.
    backend.on("GET", "/rest/v1/cc_sessions",
               test::ScriptedReply::json(200, nlohmann::ordered_json::array(
                                                  {{{"session_id", "s1"}, {"title", "Fix login"}, {"state", "needs_you"},
                                                    {"last_activity_at", "2026-01-05T09:00:00Z"}},
                                                   {{"session_id", "s2"}, {"title", "Docs"}, {"state", "working"}}})));
    // No project is given, so the query must carry no project filter at all;
    // TheReadsAskForExactlyTheirRows covers the call with a project. The newest-first order is
    // asked of the backend through the query, and the rows are expected back in the order they
    // were sent.
    const QList<CCSession> sessions = test::runTask(ClaudeCodeService(client).fetchSessions(std::nullopt, 200));
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].state, CCSessionState::needsYou);
    EXPECT_EQ(sessions[1].state, CCSessionState::working);
    const QByteArray query = backend.requestsTo("GET", "/rest/v1/cc_sessions").first().rawQuery;
    EXPECT_TRUE(query.contains("order=last_activity_at.desc")) << query.toStdString();
    EXPECT_TRUE(query.contains("limit=200")) << query.toStdString();
    EXPECT_FALSE(query.contains("project_id=")) << query.toStdString();
}

TEST(CCDatesTest, ReadsWithAndWithoutFractions)
{
    // A fraction of one digit and an offset other than Z are both accepted. Empty text, a missing
    // value and words give no date instead of some default.
    EXPECT_TRUE(CCDates::parse(u"2026-01-05T09:00:00.5Z"_s));
    EXPECT_TRUE(CCDates::parse(u"2026-01-05T09:00:00+02:00"_s));
    EXPECT_FALSE(CCDates::parse(u""_s));
    EXPECT_FALSE(CCDates::parse(std::nullopt));
    EXPECT_FALSE(CCDates::parse(u"yesterday"_s));
}


// ---- table calls -------------------------------------------------------------------------------

QByteArray queryOf(const test::RecordedRequest &request)
{
    // Undoes percent-escapes so that checks can use literal commas, quotes and parentheses: a
    // query sent with user_id%2Csession_id matches "user_id,session_id".
    return QByteArray::fromPercentEncoding(request.rawQuery);
}

// Builds a minimal row whose id comes from the index, as in "chat-0". Recap and other texts stay
// unset, because the upload test relies on unset fields being left out of the JSON.
CCSession session(int index, std::optional<QString> projectId = std::nullopt)
{
    CCSession s;
    s.sessionId = u"chat-"_s + QString::number(index);
    s.projectId = projectId;
    s.source = u"desktop"_s;
    s.title = u"Chat"_s;
    s.state = CCSessionState::needsYou;
    return s;
}

// Follows uploads around the batch size of 100: 0 rows send nothing, 100 fill one request, 101
// spill one row into a second, and 250 become 100, 100 and 50. In the last case the second request
// gets a 500, so two requests go out and the final 50 rows are not sent.
TEST_F(ClaudeCodeServiceTest, SessionsGoUpInBatchesOfAHundredAndStopAtTheFirstFailure)
{
    const QUuid user(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
    struct Case
    {
        int count;
        QList<int> batches;
        int failingBatch; // 1-based; 0 for none
    };
    for (const Case &c : {Case{0, {}, 0}, Case{100, {100}, 0}, Case{101, {100, 1}, 0}, Case{250, {100, 100, 50}, 0},
                          Case{250, {100, 100}, 2}}) {
        // Counts requests within one case, so that `failingBatch` can be compared with a 1-based
        // position. The handler holds `seen` and `c` by reference, which is why each round
        // installs a new one before sending.
        int seen = 0;
        backend.on("POST", "/rest/v1/cc_sessions", [&](const test::RecordedRequest &) {
            ++seen;
            return seen == c.failingBatch ? test::ScriptedReply::json(500, {{"message", "down"}})
                                          : test::ScriptedReply::json(201, nlohmann::ordered_json::array());
        });
        // The backend keeps the requests of earlier cases. Remembering the count here and cutting
        // with mid(before) leaves this case's requests only.
        const qsizetype before = backend.requestsTo("POST", "/rest/v1/cc_sessions").size();
        QList<CCSession> sessions;
        // Only the first session gets a project, in upper-case text. Row 0 then shows the id
        // turned to lower case and row 1 shows the key left out.
        for (int i = 0; i < c.count; ++i)
            sessions << session(i, i == 0 ? std::optional(u"6F1B2C3D-0000-4000-8000-00000000000A"_s) : std::nullopt);
        auto task = ClaudeCodeService(client, clock).upsertSessions(sessions, user);
        // Both branches use up the task, which can be moved but not copied. The failing case must
        // surface as a BackendError even though its first batch was accepted.
        if (c.failingBatch)
            EXPECT_TRUE(test::errorOf<BackendError>(std::move(task))) << c.count;
        else
            test::runTask(std::move(task));
        const QList<test::RecordedRequest> sent = backend.requestsTo("POST", "/rest/v1/cc_sessions").mid(before);
        ASSERT_EQ(sent.size(), c.batches.size()) << c.count;
        // Gathers the stamps of all rows over all batches of the case. One upload must use a
        // single time, so 250 rows still give one entry; with no rows the set is empty, hence "at
        // most one" below.
        std::set<std::string> stamps;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const nlohmann::ordered_json rows = sent[i].json();
            EXPECT_EQ(int(rows.size()), c.batches[i]);
            // The conflict target is the pair of user and session, so sending a session again
            // updates its row, and equal session ids of two users don't collide.
            EXPECT_TRUE(queryOf(sent[i]).contains("on_conflict=user_id,session_id")) << queryOf(sent[i]).toStdString();
            for (const auto &row : rows)
                stamps.insert(row.at("updated_at").get<std::string>());
        }
        EXPECT_LE(stamps.size(), 1u);
        if (!sent.isEmpty()) {
            const nlohmann::ordered_json first = sent.first().json().at(0);
            EXPECT_EQ(first.at("user_id"), "2b5a1c9e-0000-4000-8000-0000000000ab");
            EXPECT_EQ(first.at("project_id"), "6f1b2c3d-0000-4000-8000-00000000000a");
            EXPECT_EQ(first.at("state"), "needs_you");
            // Reads the second row of the first batch, so a new case with a non-zero count needs
            // at least two sessions.
            EXPECT_FALSE(sent.first().json().at(1).contains("project_id"));
            EXPECT_FALSE(first.contains("recap"));
        }
    }
}

TEST_F(ClaudeCodeServiceTest, TheHeartbeatCutsItsTextsByCharacter)
{
    backend.on("POST", "/rest/v1/cc_bridges", test::ScriptedReply::json(201, nlohmann::ordered_json::array()));
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s; // one character, many code units
    // The family is 8 UTF-16 code units: three emoji of 2 units and two joiners. 130 of them make
    // 1040 units, and the limit of 120 characters keeps 960 of these. A cut at 120 units would
    // leave just 15 families, and other lengths could split one in the middle.
    QString longName;
    for (int i = 0; i < 130; ++i)
        longName += family;
    // The user's last activity is put 30 s before the fixed clock. That separates the two times in
    // the row: `last_seen_at` is the clock's own 09:00:00 and `user_active_at` is 08:59:30.
    test::runTask(ClaudeCodeService(client, clock)
                      .heartbeat(QUuid(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s), longName, QString(50, u'v'), std::nullopt,
                                 false, clock.now().addSecs(-30)));
    const test::RecordedRequest sent = backend.requestsTo("POST", "/rest/v1/cc_bridges").first();
    const nlohmann::ordered_json row = sent.json();
    QString expectedName;
    for (int i = 0; i < 120; ++i)
        expectedName += family;
    EXPECT_EQ(QString::fromStdString(row.at("device_name").get<std::string>()), expectedName);
    EXPECT_EQ(row.at("app_version").get<std::string>().size(), 40u);
    // An unknown version is left out of the row, while the false sign-in flag is still written.
    // Dropping false like an unset value would leave an old true standing in the table.
    EXPECT_FALSE(row.contains("claude_version"));
    EXPECT_EQ(row.at("claude_signed_in"), false);
    EXPECT_EQ(row.at("last_seen_at"), "2026-01-05T09:00:00.000Z");
    EXPECT_EQ(row.at("user_active_at"), "2026-01-05T08:59:30.000Z");
    // The user alone is the conflict target, so a later heartbeat overwrites the user's row
    // instead of adding one.
    EXPECT_TRUE(queryOf(sent).contains("on_conflict=user_id"));
}

TEST_F(ClaudeCodeServiceTest, TheReadsAskForExactlyTheirRows)
{
    const auto empty = test::ScriptedReply::json(200, nlohmann::ordered_json::array());
    backend.on("GET", "/rest/v1/cc_jobs", empty);
    backend.on("GET", "/rest/v1/cc_projects", empty);
    backend.on("GET", "/rest/v1/cc_sessions", empty);
    backend.on("DELETE", "/rest/v1/cc_sessions", test::ScriptedReply::json(204, nullptr));
    backend.on("DELETE", "/rest/v1/cc_projects", test::ScriptedReply::json(204, nullptr));
    const ClaudeCodeService service(client, clock);
    test::runTask(service.recentJobs(8));
    test::runTask(service.runningJobs(20));
    test::runTask(service.sessionJobs(u"chat-1"_s, 5));
    test::runTask(service.fetchProjects());
    test::runTask(service.fetchSessions(QUuid(u"6F1B2C3D-0000-4000-8000-00000000000A"_s), 300));
    EXPECT_EQ(test::runTask(service.fetchSession(u"chat-1"_s)), std::nullopt);
    // An empty list must send no request. The check further down that one DELETE was recorded
    // covers this call together with the next.
    test::runTask(service.deleteDesktopSessions({}));
    // The second id holds a comma, which separates values in an in.(...) filter. It must go out in
    // quotes as "b,c", or the filter would name the ids b and c.
    test::runTask(service.deleteDesktopSessions({u"a"_s, u"b,c"_s}));
    test::runTask(service.deleteProject(QUuid(u"6F1B2C3D-0000-4000-8000-00000000000A"_s)));

    // Requests come back in call order, so indexes 0, 1 and 2 belong to recentJobs, runningJobs
    // and sessionJobs as called above.
    const QList<test::RecordedRequest> jobs = backend.requestsTo("GET", "/rest/v1/cc_jobs");
    ASSERT_EQ(jobs.size(), 3);
    const QByteArray recent = queryOf(jobs[0]), running = queryOf(jobs[1]), perSession = queryOf(jobs[2]);
    for (const QByteArray &q : {recent, running, perSession}) {
        // PostgreSQL puts nulls first in a descending order. With nullslast, rows without a time
        // can't push recent ones out of the limit.
        EXPECT_TRUE(q.contains("order=created_at.desc.nullslast")) << q.toStdString();
        EXPECT_TRUE(q.contains("select=id,project_id,kind,mode,task,")) << q.toStdString();
    }
    EXPECT_TRUE(recent.contains("kind=neq.ask") && recent.contains("limit=8")) << recent.toStdString();
    EXPECT_TRUE(running.contains("status=eq.running") && running.contains("limit=20")) << running.toStdString();
    // The jobs of a session leave out "ask" jobs, as the recent ones do, and also require a
    // confirmation time, so jobs still waiting for confirmation don't appear.
    EXPECT_TRUE(perSession.contains("session_id=eq.chat-1") && perSession.contains("kind=neq.ask") &&
                perSession.contains("confirmed_at=not.is.null"))
        << perSession.toStdString();

    const QByteArray projects = queryOf(backend.requestsTo("GET", "/rest/v1/cc_projects").first());
    EXPECT_TRUE(projects.contains("order=name.asc")) << projects.toStdString();
    // Looks for the bare name, so it rules out both a filter on the user and the column in a
    // select list.
    EXPECT_FALSE(projects.contains("user_id")) << projects.toStdString();
    const QList<test::RecordedRequest> sessionReads = backend.requestsTo("GET", "/rest/v1/cc_sessions");
    EXPECT_TRUE(queryOf(sessionReads[0]).contains("project_id=eq.6f1b2c3d-0000-4000-8000-00000000000a"));
    EXPECT_TRUE(queryOf(sessionReads[0]).contains("order=last_activity_at.desc.nullslast"));
    EXPECT_TRUE(queryOf(sessionReads[1]).contains("limit=1"));

    const QList<test::RecordedRequest> deletes = backend.requestsTo("DELETE", "/rest/v1/cc_sessions");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_TRUE(queryOf(deletes[0]).contains("session_id=in.(a,\"b,c\")")) << queryOf(deletes[0]).toStdString();
    // Limits the delete to rows that came from the desktop; a row with the same session id but
    // another source is left alone.
    EXPECT_TRUE(queryOf(deletes[0]).contains("source=eq.desktop"));
    EXPECT_TRUE(queryOf(backend.requestsTo("DELETE", "/rest/v1/cc_projects").first())
                    .contains("id=eq.6f1b2c3d-0000-4000-8000-00000000000a"));
}

TEST_F(ClaudeCodeServiceTest, AProjectIsWrittenWithItsUserInLowerCase)
{
    backend.on("POST", "/rest/v1/cc_projects", test::ScriptedReply::json(201, nlohmann::ordered_json::array()));
    const CCProject project{QUuid(u"6F1B2C3D-0000-4000-8000-00000000000A"_s), u"App"_s, {}, u"/home/a/app"_s, u"main"_s, std::nullopt};
    test::runTask(ClaudeCodeService(client, clock).upsertProject(project, QUuid(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s)));
    const test::RecordedRequest sent = backend.requestsTo("POST", "/rest/v1/cc_projects").first();
    // Comparing the whole body shows what is left out as well: the project's last field is unset
    // and yields no key, whereas the empty alias list is written as []. The write time comes from
    // the service's clock.
    EXPECT_EQ(sent.json(), nlohmann::ordered_json({{"id", "6f1b2c3d-0000-4000-8000-00000000000a"},
                                                   {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
                                                   {"name", "App"},
                                                   {"aliases", nlohmann::ordered_json::array()},
                                                   {"repo_path", "/home/a/app"},
                                                   {"default_branch", "main"},
                                                   {"updated_at", "2026-01-05T09:00:00.000Z"}}));
    EXPECT_TRUE(queryOf(sent).contains("on_conflict=id"));
}

// ---- cc-bridge actions -------------------------------------------------------------------------

const QByteArray bridgePath = "/functions/v1/cc-bridge";
// QUuid holds no letter case, so the case seen in a request body is chosen when the service writes
// the id, not by this literal.
const QUuid jobId(u"6F1B2C3D-0000-4000-8000-0000000000CD"_s);

TEST_F(ClaudeCodeServiceTest, TheActionBodiesOnTheWire)
{
    backend.on("POST", bridgePath, test::ScriptedReply::json(200, {{"ok", true}}));
    const ClaudeCodeService service(client, clock);
    test::runTask(service.claim(u"code"_s));
    // Four rules in one call: 700 characters are cut to 600, an unset text gives no key, an empty
    // branch is sent as "", and an answer without `cancel_requested` returns no value instead of
    // false.
    EXPECT_EQ(test::runTask(service.progress(jobId, QString(700, u'p'), std::nullopt, u""_s, std::nullopt)), std::nullopt);
    test::runTask(service.progress(jobId, std::nullopt, u"s"_s, std::nullopt, u"/w"_s));
    test::runTask(service.finish(ClaudeCodeService::Finish::init(jobId, u"done"_s)));
    // init fills in just the job and the status. The fields set afterwards must reach the body,
    // including `saveAsTask`, where false has to be written out and not treated as unset.
    ClaudeCodeService::Finish full = ClaudeCodeService::Finish::init(jobId, u"failed"_s);
    full.error = u"broke"_s;
    full.costUsd = 0.25;
    full.saveAsTask = false;
    test::runTask(service.finish(full));
    test::runTask(service.approve(jobId));
    test::runTask(service.cancel(jobId));
    test::runTask(service.continueChat(u"app"_s, u"chat-1"_s, u"go on"_s));

    // The indexes below follow the order of the eight calls above. A call put in between shifts
    // the ones after it.
    const QList<test::RecordedRequest> sent = backend.requestsTo("POST", bridgePath);
    ASSERT_EQ(sent.size(), 8);
    using J = nlohmann::ordered_json;
    // Finish sends the job id in upper case, while progress, approve and cancel send it in lower
    // case. The difference is part of the expected wire format, so one shared helper for ids would
    // break a check here.
    const std::string lower = "6f1b2c3d-0000-4000-8000-0000000000cd", upper = "6F1B2C3D-0000-4000-8000-0000000000CD";
    // The lane is the caller's argument, but `chat` is added by claim itself.
    EXPECT_EQ(sent[0].json(), J({{"action", "claim"}, {"lane", "code"}, {"chat", true}}));
    EXPECT_EQ(sent[1].json(), J({{"action", "progress"}, {"job_id", lower}, {"progress", std::string(600, 'p')}, {"branch", ""}}));
    EXPECT_EQ(sent[2].json(), J({{"action", "progress"}, {"job_id", lower}, {"session_id", "s"}, {"worktree_path", "/w"}}));
    EXPECT_EQ(sent[3].json(), J({{"action", "finish"}, {"job_id", upper}, {"status", "done"}}));
    EXPECT_EQ(sent[4].json(),
              J({{"action", "finish"}, {"job_id", upper}, {"status", "failed"}, {"error", "broke"}, {"cost_usd", 0.25}, {"save_as_task", false}}));
    EXPECT_EQ(sent[5].json(), J({{"action", "approve"}, {"job_id", lower}}));
    EXPECT_EQ(sent[6].json(), J({{"action", "cancel"}, {"job_id", lower}}));
    EXPECT_EQ(sent[7].json(), J({{"action", "continue"}, {"project", "app"}, {"session", "chat-1"}, {"message", "go on"}}));
}

TEST_F(ClaudeCodeServiceTest, AClaimReadsItsJobProjectAndSession)
{
    backend.on("POST", bridgePath,
               test::ScriptedReply::json(200, {{"job",
                                                {{"id", "6f1b2c3d-0000-4000-8000-0000000000cd"},
                                                 {"project_id", "6f1b2c3d-0000-4000-8000-00000000000a"},
                                                 {"kind", "code"},
                                                 {"mode", "build"},
                                                 {"task", "t"},
                                                 {"status", "running"}}},
                                               {"last_reply_finished_at", "2026-01-05T08:00:00Z"}}));
    const ClaudeCodeService::Claimed claimed = test::runTask(ClaudeCodeService(client, clock).claim(u"ask"_s));
    ASSERT_TRUE(claimed.job);
    EXPECT_EQ(claimed.job->id, jobId);
    // The reply has no project or session of its own. The project id inside the job doesn't stand
    // in for a project, so that part of the claim stays empty.
    EXPECT_EQ(claimed.project, std::nullopt);
    EXPECT_EQ(claimed.lastReplyFinishedAt, u"2026-01-05T08:00:00Z"_s);

    // A job that is present but can't be read, here with the status "paused" and most keys
    // missing, fails the claim. It isn't passed off as a claim without a job.
    backend.on("POST", bridgePath,
               test::ScriptedReply::json(200, {{"job", {{"id", "6f1b2c3d-0000-4000-8000-0000000000cd"}, {"status", "paused"}}}}));
    EXPECT_TRUE(test::errorOf<BackendError>(ClaudeCodeService(client, clock).claim(u"ask"_s)));
}

// One bridge answer and what the call makes of it. `kind` selects among three outcomes: no value
// means the call succeeds, -1 means a BackendError of kind decoding, and another value means a
// ClaudeCodeError with that kind and `code`.
struct ActionCase
{
    const char *name;
    int status;
    QByteArray body;
    const char *action; // claim, finish, approve, cancel, progress
    std::optional<ClaudeCodeErrorKind> kind;
    QString code;
};

class ClaudeCodeActionTest : public ClaudeCodeServiceTest, public testing::WithParamInterface<ActionCase>
{
};

TEST_P(ClaudeCodeActionTest, AnswersAndErrorBodies)
{
    const ActionCase &c = GetParam();
    // The helper supplies a reply with the right status, and its body is then replaced by raw
    // bytes, because one case serves HTML that a JSON value couldn't express.
    test::ScriptedReply reply = test::ScriptedReply::json(c.status, nullptr);
    reply.body = c.body;
    backend.on("POST", bridgePath, reply);
    const ClaudeCodeService service(client, clock);
    const std::string action = c.action;
    // The captures live in the lambda object and not in the coroutine, so `run` must stay alive
    // until its task has ended. It is a named local for that reason, and each path below finishes
    // the task before returning.
    auto run = [&]() -> QCoro::Task<> {
        if (action == "claim") {
            const ClaudeCodeService::Claimed claimed = co_await service.claim(u"code"_s);
            EXPECT_FALSE(claimed.job || claimed.project || claimed.session || claimed.lastReplyFinishedAt);
        } else if (action == "finish") {
            co_await service.finish(ClaudeCodeService::Finish::init(jobId, u"done"_s));
        } else if (action == "approve") {
            co_await service.approve(jobId);
        } else if (action == "cancel") {
            co_await service.cancel(jobId);
        } else {
            // Reached for an action not named above. It expects true, which fits the single
            // progress case; a progress row with another answer needs its own expectation.
            EXPECT_EQ(co_await service.progress(jobId, std::nullopt, std::nullopt, std::nullopt, std::nullopt), true);
        }
    };
    if (!c.kind) {
        test::runTask(run());
        return;
    }
    if (*c.kind == ClaudeCodeErrorKind(-1)) {
        const std::optional<BackendError> error = test::errorOf<BackendError>(run());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), BackendErrorKind::decoding);
        return;
    }
    const std::optional<ClaudeCodeError> error = test::errorOf<ClaudeCodeError>(run());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), *c.kind);
    EXPECT_EQ(error->code(), c.code);
}

// Names the -1 that the test body compares against, so the two must be changed together.
constexpr auto decodingFailure = ClaudeCodeErrorKind(-1);

// Claim accepts a JSON object even with status 500 and returns an empty claim, but 401 wins over a
// readable body. Finish counts "not_running" as success, with 200 or 409 alike; `ok` false without
// a code gives "failed", and a missing `ok` is a decoding failure with 200 but "http_502" with
// 502. "already" is success for cancel and an error for approve: a second cancel changes nothing,
// while a second approval is reported.
INSTANTIATE_TEST_SUITE_P(
    Bridge, ClaudeCodeActionTest,
    testing::Values(
        ActionCase{"ClaimEmptyObject", 200, "{}", "claim", std::nullopt, {}},
        ActionCase{"ClaimErrorObject", 500, R"({"error":"x"})", "claim", std::nullopt, {}},
        ActionCase{"ClaimErrorNotJson", 500, "<html>bad gateway</html>", "claim", ClaudeCodeErrorKind::server, u"http_500"_s},
        ActionCase{"ClaimUnauthorized", 401, R"({"job":null})", "claim", ClaudeCodeErrorKind::signedOut, {}},
        ActionCase{"ProgressCancel", 200, R"({"cancel_requested":true})", "progress", std::nullopt, {}},
        ActionCase{"FinishNotRunning", 200, R"({"ok":false,"code":"not_running"})", "finish", std::nullopt, {}},
        ActionCase{"FinishNotRunningInAnError", 409, R"({"ok":false,"code":"not_running"})", "finish", std::nullopt, {}},
        ActionCase{"FinishNoCode", 200, R"({"ok":false})", "finish", ClaudeCodeErrorKind::server, u"failed"_s},
        ActionCase{"FinishExpired", 200, R"({"ok":false,"code":"expired"})", "finish", ClaudeCodeErrorKind::server, u"expired"_s},
        ActionCase{"FinishWithoutOk", 200, R"({"code":"x"})", "finish", decodingFailure, {}},
        ActionCase{"FinishWithoutOkInAnError", 502, R"({"code":"x"})", "finish", ClaudeCodeErrorKind::server, u"http_502"_s},
        ActionCase{"CancelAlready", 200, R"({"ok":false,"code":"already"})", "cancel", std::nullopt, {}},
        ActionCase{"ApproveAlready", 200, R"({"ok":false,"code":"already"})", "approve", ClaudeCodeErrorKind::server, u"already"_s}),
    [](const testing::TestParamInfo<ActionCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
