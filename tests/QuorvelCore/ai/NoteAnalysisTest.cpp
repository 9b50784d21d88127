/*
 * Checks how a note becomes a prompt and how the answer is read back, for direct chat requests,
 * the process-journal function and the weekly pattern analysis. Each test scripts the double's
 * answer, runs one operation and then inspects the recorded request, the decoded result or the
 * log. Many expectations address prompt lines by their index, so adding or removing a line in a
 * prompt template moves them. The last test switches the content logging category on and off, a
 * setting of the whole process that the fixture resets after each test.
 */
#include "AIServiceFixture.h"

#include "ai/OpenAIError.h"
#include "ai/PromptLibrary.h"
#include "notes/AIMemoryContext.h"
#include "notes/JournalEntry.h"
#include "support/TextRules.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// A complete answer whose rare words, such as "zebra" and "savanna", are easy to find again in a
// log. Its length and order matter too: the retry test cuts it after 60 characters.
const std::string analysisJson =
    R"({"title":"Quarterly Zebra Plan","summary":"## Zebra\n- Feed the zebra herd","tasks":[{"title":"Book vet","priority":"high","explicitlyRequested":true,"scheduledDateHint":"2026-01-06"}],"tags":["zebrawork","savanna"],"mood":"focused","connections":[],"suggestedProjectId":null})";

class NoteAnalysisTest : public AIServiceTest
{
protected:
    // Filter rules apply to the whole process, so a rule set by one test would otherwise change
    // what later tests find in their logs.
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

    // Returns the text of the first message of the chat request at this index. Requests count from
    // the last clearRequests, so 0 is the oldest one still recorded.
    QString systemOf(qsizetype index) const
    {
        return QString::fromStdString(chatRequests()[index].json()["messages"][0]["content"].get<std::string>());
    }
};

TEST_F(NoteAnalysisTest, ModesAndTheSystemMessage)
{
    backend.on("POST", chatPath, chatAnswer("```json\n" + analysisJson + "\n```"));
    const JournalProcessingResponse result = runTask(ai.processJournalEntry(u"Feed the \"zebras\""_s, u"CTX"_s, false));
    EXPECT_EQ(result.title, u"Quarterly Zebra Plan"_s) << "a fenced answer reads normally";
    ASSERT_EQ(result.tasks.size(), 1);
    EXPECT_EQ(result.tasks[0].explicitlyRequested, true);

    Json body = chatRequests().last().json();
    EXPECT_EQ(body["model"], "gpt-5");
    EXPECT_EQ(body["reasoning_effort"], "medium");
    // The last argument of processJournalEntry picks the mode: false uses the larger model with
    // medium effort and 3500 tokens, true the nano model with minimal effort and 1000.
    EXPECT_EQ(body["max_completion_tokens"], 3500);
    ASSERT_EQ(body["messages"].size(), 1u);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    const QStringList lines = systemOf(0).split(u'\n');
    EXPECT_EQ(lines[0], u"You are my personal AI journaling assistant with deep memory of my life and experiences."_s);
    EXPECT_TRUE(QRegularExpression(u"^Today's date: \\d{4}-\\d{2}-\\d{2} \\(\\S+\\)$"_s).match(lines[2]).hasMatch()) << lines[2].toStdString();
    // The context comes in front of the task, and the note stands in quotes with its own quotes
    // left as they are. There is no separate user message; note and instructions share the single
    // system message.
    EXPECT_EQ(lines.mid(4, 5), (QStringList{u"CTX"_s, QString(), u"TASK:"_s, u"I just journaled the following raw thoughts:"_s,
                                             u"\"Feed the \"zebras\"\""_s}));
    EXPECT_EQ(lines[10], u"Analyze this entry and respond with a JSON object containing:"_s);

    runTask(ai.processJournalEntry(u"short"_s, u"CTX"_s, true));
    body = chatRequests().last().json();
    EXPECT_EQ(body["model"], "gpt-5-nano");
    EXPECT_EQ(body["reasoning_effort"], "minimal");
    EXPECT_EQ(body["max_completion_tokens"], 1000);
    EXPECT_FALSE(ai.isProcessing());
}

TEST_F(NoteAnalysisTest, ContextIsCutOnlyForLongNotes)
{
    backend.on("POST", chatPath, chatAnswer(analysisJson));
    // A note of exactly 2000 characters keeps its context whole, however long that is. From 2001
    // on, the context is cut to 1000 characters.
    const QString context5000 = QString(u'c').repeated(5000);
    runTask(ai.processJournalEntry(QString(u'n').repeated(2000), context5000, false));
    EXPECT_TRUE(systemOf(0).contains(context5000));

    LogCapture log;
    // The Z is character 1001, the first one past the cut. Finding no "kZ" in the prompt proves
    // that exactly this character was dropped and replaced by the truncation marker.
    const QString context1001 = QString(u'k').repeated(1000) + u'Z';
    runTask(ai.processJournalEntry(QString(u'n').repeated(2001), context1001, false));
    EXPECT_TRUE(systemOf(1).contains(QString(u'k').repeated(1000) + u"\n\n[Context truncated for performance]\n"_s));
    EXPECT_FALSE(systemOf(1).contains(u"kZ"_s));
    EXPECT_TRUE(log.lines().contains(u"⚡ Optimized: Truncated context from 1001 to 1000 chars for long entry"_s));
}

TEST_F(NoteAnalysisTest, ACutOffAnswerIsAskedOnceMoreWithMinimalContext)
{
    // 60 characters end inside the summary, just after "- Feed ", so both the string and the
    // object stay open. That is what makes the answer count as cut off rather than merely wrong.
    const std::string cutOff = analysisJson.substr(0, 60);
    int calls = 0;
    backend.on("POST", chatPath, [&calls, cutOff](const RecordedRequest &) {
        return ++calls == 1 ? AIServiceTest::chatAnswer(cutOff) : AIServiceTest::chatAnswer(analysisJson);
    });
    LogCapture log;
    const JournalProcessingResponse result = runTask(ai.processJournalEntry(u"my note"_s, u"CTX"_s, true));
    EXPECT_EQ(result.summary, u"## Zebra\n- Feed the zebra herd"_s);
    ASSERT_EQ(chatRequests().size(), 2);
    const Json retry = chatRequests()[1].json();
    EXPECT_EQ(retry["model"], "gpt-5-nano") << "the same model";
    EXPECT_EQ(retry["reasoning_effort"], "minimal");
    // The retry gets 1500 tokens where the first request in this mode had 1000, so that the same
    // answer has more room to finish. Its shorter prompt holds the note but not the context.
    EXPECT_EQ(retry["max_completion_tokens"], 1500);
    EXPECT_EQ(systemOf(1), PromptLibrary::fill(PromptLibrary::text(u"note-analysis-retry"_s), {{u"content"_s, u"my note"_s}}));
    EXPECT_FALSE(systemOf(1).contains(u"CTX"_s));

    const QStringList lines = log.lines();
    // The diagnostics are expected as one block in a fixed order, so each line is found by its
    // distance from the first.
    const qsizetype first = lines.indexOf(u"❌ JSON parsing failed on first attempt"_s);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(lines[first + 1].startsWith(u"   Error: "_s));
    EXPECT_EQ(lines[first + 2], u"   Response length: 60 characters"_s);
    EXPECT_TRUE(lines[first + 3].startsWith(u"   Response preview: "_s));
    EXPECT_TRUE(lines[first + 4].startsWith(u"   Response suffix: ..."_s));
    EXPECT_EQ(lines[first + 5], u"🔄 Detected truncated JSON, retrying with reduced context..."_s);
    EXPECT_TRUE(lines.contains(u"✅ Retry succeeded with minimal context"_s));

    // A second cut-off answer ends the operation with the retry's error; there is no third request.
    backend.clearRequests();
    backend.on("POST", chatPath, chatAnswer(cutOff));
    EXPECT_TRUE(errorOf<JsonDecodingError>(ai.processJournalEntry(u"my note"_s, u"CTX"_s, false)));
    EXPECT_EQ(chatRequests().size(), 2);
    EXPECT_FALSE(ai.isProcessing());
}

TEST_F(NoteAnalysisTest, WellFormedJsonWithAMissingOrMistypedFieldIsNotRetried)
{
    // The three answers are complete JSON with the wrong content: no summary, tags as a text
    // instead of a list, and a list where an object belongs. Only a cut-off answer is asked for
    // again, so one request is sent for each.
    for (const char *answer : {R"({"title":"x","tasks":[],"tags":[]})", R"({"summary":"s","tasks":[],"tags":"work"})",
                               R"(["summary"])"}) {
        backend.clearRequests();
        backend.on("POST", chatPath, chatAnswer(answer));
        LogCapture log;
        EXPECT_TRUE(errorOf<JsonDecodingError>(ai.processJournalEntry(u"n"_s, u"c"_s, false))) << answer;
        EXPECT_EQ(chatRequests().size(), 1) << answer;
        EXPECT_TRUE(log.contains(u"❌ JSON parsing failed on first attempt"_s)) << "diagnostics come first";
        EXPECT_FALSE(log.contains(u"🔄"_s));
    }
}

TEST_F(NoteAnalysisTest, ThroughTheProcessJournalFunction)
{
    const QByteArray path = "/functions/v1/process-journal";
    backend.on("POST", path,
               ScriptedReply::json(200, {{"summary", "S"}, {"insights", {"one", "two"}}, {"tasks", Json::array()},
                                         {"tags", {"t"}}, {"embedding", {0.1, 0.2}}, {"projectMatchConfidence", 0.7}}));
    const JournalProcessingResponse result = runTask(ai.processJournalEntryViaEdgeFunction(u"raw"_s, u"ctx"_s));
    // The function's "insights" list ends up in the result's context field, while the result's own
    // insights field stays empty.
    EXPECT_EQ(result.context, (QStringList{u"one"_s, u"two"_s}));
    EXPECT_FALSE(result.insights);
    EXPECT_EQ(result.projectMatchConfidence, 0.7);
    const RecordedRequest request = backend.requestsTo("POST", path).first();
    EXPECT_EQ(request.json(), Json::parse(R"({"rawContent":"raw","userContext":"ctx"})"));
    EXPECT_EQ(request.header("Authorization"), "Bearer access-secret-1");
    EXPECT_TRUE(request.header("apikey").isEmpty());

    LogCapture log;
    backend.on("POST", path, ScriptedReply{500, "process-journal crashed", {{"Content-Type", "text/plain"}}});
    // Unlike a failed transcription upload, a 500 here gives invalidResponse, and the reply body
    // goes to the log.
    EXPECT_EQ(errorOf<OpenAIError>(ai.processJournalEntryViaEdgeFunction(u"raw"_s, u"ctx"_s))->kind(),
              OpenAIErrorKind::invalidResponse);
    EXPECT_TRUE(log.lines().contains(u"❌ Edge Function error: process-journal crashed"_s));

    backend.on("POST", path, ScriptedReply::json(200, {{"insights", Json::array()}}));
    EXPECT_TRUE(errorOf<JsonDecodingError>(ai.processJournalEntryViaEdgeFunction(u"raw"_s, u"ctx"_s)));

    runTask(client.auth().signOut());
    // Cleared after signing out, so the check below sees only what the signed-out call sends. That
    // call must fail before any request leaves.
    backend.clearRequests();
    EXPECT_EQ(errorOf<OpenAIError>(ai.processJournalEntryViaEdgeFunction(u"raw"_s, u"ctx"_s))->kind(),
              OpenAIErrorKind::notAuthenticated);
    EXPECT_TRUE(backend.requestsTo("POST", path).isEmpty());
    EXPECT_FALSE(ai.isProcessing());
}

// Builds an entry with just the fields the weekly prompt uses; a missing summary or mood is passed
// as nullopt.
JournalEntry note(QString raw, std::optional<QString> summary, std::optional<Mood> mood, const QDateTime &at)
{
    JournalEntry entry;
    entry.rawContent = std::move(raw);
    entry.aiSummary = std::move(summary);
    entry.mood = mood;
    entry.timestamp = at;
    return entry;
}

TEST_F(NoteAnalysisTest, WeeklyPatterns)
{
    backend.on("POST", chatPath, chatAnswer(R"({"recurring_themes":["sleep"],"energy_patterns":"e","obstacles":[],
                                                "wins":["w"],"suggestions":["a","b"],"emotional_trends":"t"})"));
    TaskCompletionStats stats;
    stats.totalTasksCreated = 3;
    stats.totalTasksCompleted = 2;
    const QString long150 = QString(u'x').repeated(150);
    const PatternAnalysis analysis = runTask(ai.analyzePatterns(
        {note(long150, std::nullopt, std::nullopt, clock.now()), note(u"raw"_s, u"Summary text"_s, Mood::calm, clock.now())},
        stats));
    EXPECT_EQ(analysis.suggestions.size(), 2);
    const Json body = chatRequests().last().json();
    EXPECT_EQ(body["model"], "gpt-5");
    EXPECT_EQ(body["reasoning_effort"], "medium");
    EXPECT_EQ(body["max_completion_tokens"], 800);
    const QStringList lines = systemOf(0).split(u'\n');
    EXPECT_TRUE(lines[3].startsWith(u"["_s));
    // Without a summary the raw text is used, cut from 150 to 100 characters with dots added, and
    // a missing mood reads "Unknown". The second entry shows that a summary is preferred to the
    // raw text.
    EXPECT_TRUE(lines[3].endsWith(u"] (Unknown) "_s + QString(u'x').repeated(100) + u"..."_s)) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].endsWith(u"] (Calm) Summary text"_s));
    // 2 of 3 tasks is 66.67 percent, and the share is cut off to 66, not rounded to 67.
    EXPECT_EQ(lines.mid(6, 6), (QStringList{u"MY TASK COMPLETION:"_s, u"- Created: 3 tasks"_s, u"- Completed: 2 tasks"_s,
                                            u"- Completion rate: 66%"_s, QString(), QString()}))
        << "no best day: an empty line in its place";

    // With no created tasks the rate is given as 0%, although two are marked completed, so nothing
    // is divided by zero. The best day now fills the line that was empty before.
    stats.totalTasksCreated = 0;
    stats.bestPerformanceDay = u"Tuesday"_s;
    runTask(ai.analyzePatterns({}, stats));
    EXPECT_EQ(systemOf(1).split(u'\n').mid(2, 9),
              (QStringList{u"MY ENTRIES:"_s, QString(), QString(), u"MY TASK COMPLETION:"_s, u"- Created: 0 tasks"_s,
                           u"- Completed: 2 tasks"_s, u"- Completion rate: 0%"_s, u"- Best day: Tuesday"_s, QString()}));

    backend.on("POST", chatPath, chatAnswer(R"({"recurringThemes":[],"energy_patterns":"e","obstacles":[],"wins":[],"suggestions":[],"emotional_trends":"t"})"));
    EXPECT_TRUE(errorOf<JsonDecodingError>(ai.analyzePatterns({}, stats))) << "keys are snake_case, matched exactly";
}

TEST_F(NoteAnalysisTest, AReleaseLogHoldsNoNoteText)
{
    backend.on("POST", chatPath, chatAnswer(analysisJson));
    QLoggingCategory::setFilterRules(u"quorvel.content.debug=false"_s);
    {
        LogCapture log;
        runTask(ai.processJournalEntry(u"Zebra herd note"_s, u"c"_s, false));
        runTask(ai.testJournalProcessing());
        // This answer cannot be parsed, so the failure diagnostics, which quote the start and end
        // of an answer, must keep the note text out as well.
        backend.on("POST", chatPath, chatAnswer("Quarterly Zebra cut off {"));
        errorOf<JsonDecodingError>(ai.processJournalEntry(u"Zebra herd note"_s, u"c"_s, false));
        backend.on("POST", chatPath, chatAnswer("🦓"));
        runTask(ai.generateProjectEmoji(u"Zebra savanna project"_s));
        const QString all = log.lines().join(u'\n');
        EXPECT_TRUE(all.contains(u"   Title: <20 chars>"_s)) << all.toStdString();
        for (const QString &secret : {u"Zebra"_s, u"zebra"_s, u"savanna"_s, u"snooze"_s})
            EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << "\n" << all.toStdString();
        runTask(ai.testAPIKey());
        // The token "access-secret-1" has 15 characters, and that number is all the log may show
        // of it.
        EXPECT_TRUE(log.lines().contains(u"✅ API Key test successful: 15"_s)) << "the token's length, never the token";
        EXPECT_FALSE(log.lines().join(u'\n').contains(u"access-secret"_s));
    }
    // The counterpart: with the category on, the same operation logs the real title. This shows
    // that the "<20 chars>" above came from the filter rule and is not what is always written.
    QLoggingCategory::setFilterRules(u"quorvel.content.debug=true"_s);
    backend.on("POST", chatPath, chatAnswer(analysisJson));
    LogCapture log;
    runTask(ai.processJournalEntry(u"Zebra herd note"_s, u"c"_s, false));
    EXPECT_TRUE(log.lines().contains(u"   Title: Quarterly Zebra Plan"_s)) << "with the content category on";
}

} // namespace
} // namespace quorvel::test
