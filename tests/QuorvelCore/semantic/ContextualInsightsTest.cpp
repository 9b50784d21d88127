/*
 * Checks how ContextualInsightsService turns a new note and its tasks into up to three short
 * insights. The rule tests call its static steps directly: finding projects in task titles,
 * finding people in the note text, and parsing the model's reply. The fixture tests then cover the
 * prompt built from those results and the full run, which searches for similar notes before it
 * asks the model. Backend replies are scripted, and the processing flag is checked after both
 * success and failure.
 */
#include "SemanticFixture.h"

#include "LogCapture.h"
#include "semantic/ContextualInsightsService.h"
#include "support/JsonDecodingError.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Sets titles only, the part of a task that project extraction and the prompt tests depend on.
QList<JournalTask> insightTasks(const QStringList &titles)
{
    QList<JournalTask> tasks;
    for (const QString &title : titles) {
        JournalTask task;
        task.title = title;
        tasks.append(task);
    }
    return tasks;
}

JournalEntry insightNote(QString raw, std::optional<QString> summary = std::nullopt)
{
    JournalEntry note;
    note.rawContent = std::move(raw);
    note.aiSummary = std::move(summary);
    return note;
}

// The last number is a share of the tasks: one title out of two gives 0.5, one out of three a
// third. Two mentions in a single title count as 2, but the share stays at 1.0. A capital letter
// alone does not make a project, since "Fix" and "QA" yield none, and "Zed9" is kept apart from
// "Zed".
TEST(ContextualInsightsRules, ProjectsFromTaskTitles)
{
    const struct
    {
        QStringList titles;
        QList<ProjectMention> projects;
    } cases[] = {
        {{u"Fix login crash"_s, u"Atlas: ship 'Beta'"_s}, {{u"Atlas"_s, 1, 0.5f}, {u"Beta"_s, 1, 0.5f}}},
        {{u"QA pass"_s}, {}},
        {{u"Atlas 'Atlas' plan"_s}, {{u"Atlas"_s, 2, 1.0f}}},
        {{u"review \"Zed\" notes"_s, u"Zed9 launch"_s, u"call mom"_s}, {{u"Zed"_s, 1, 1.0f / 3}, {u"Zed9"_s, 1, 1.0f / 3}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContextualInsightsService::extractProjects(insightTasks(c.titles)), c.projects)
            << c.titles.join(u" / "_s).toStdString();
}

// A name is the word after a phrase such as "met with" or "talked to", in either case, so "sarah"
// counts. Each person carries a piece of the surrounding text as context, which for a short note
// is the whole note.
TEST(ContextualInsightsRules, PeopleFromTheNoteText)
{
    const QString text = u"Met with sarah, then talked to Tom"_s;
    const QList<PersonMention> people = ContextualInsightsService::extractPeople(text);
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people.at(0).name, u"sarah"_s);
    EXPECT_EQ(people.at(0).contexts, QStringList{text});
    EXPECT_EQ(people.at(1).name, u"Tom"_s);
    EXPECT_EQ(people.at(1).mentions, 1);

    // The first "call with" starts at position 40 and the expected context at 10, so 30 characters
    // before the phrase are kept. The text has 71 characters, so mid(10, 100) simply runs to its
    // end. The repeated name becomes one person with two mentions.
    const QString padded = QString(40, u'.') + u"call with Ann and call with Ann"_s;
    const QList<PersonMention> again = ContextualInsightsService::extractPeople(padded);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.first().mentions, 2);
    EXPECT_EQ(again.first().contexts.first(), padded.mid(10, 100));

    // The word after the phrase is taken whatever it is, here an article. Using value(0) gives an
    // empty person if the list is empty, so the test would fail without crashing.
    EXPECT_EQ(ContextualInsightsService::extractPeople(u"met with the client"_s).value(0).name, u"the"_s);
}

// A code fence, with or without the json tag, and outer spaces are removed before parsing. A
// fourth insight is dropped silently, while fewer than three are returned as they are with a
// warning. Text that is not JSON, or an array of numbers, throws instead of giving an empty list.
TEST(ContextualInsightsRules, RepliesParseToAtMostThreeInsights)
{
    const struct
    {
        QString reply;
        QStringList insights;
        bool warns;
    } cases[] = {
        {u"```json\n[\"a\", \"b\", \"c\"]\n```"_s, {u"a"_s, u"b"_s, u"c"_s}, false},
        {u"```\n[\"a\", \"b\", \"c\"]```"_s, {u"a"_s, u"b"_s, u"c"_s}, false},
        {u"  [\"a\", \"b\", \"c\", \"d\"] "_s, {u"a"_s, u"b"_s, u"c"_s}, false},
        {u"[\"a\", \"b\"]"_s, {u"a"_s, u"b"_s}, true},
        {u"[]"_s, {}, true},
    };
    for (const auto &c : cases) {
        // Created anew for each case, so the warning of one case is not counted for the next.
        LogCapture logs;
        EXPECT_EQ(ContextualInsightsService::parseInsights(c.reply), c.insights) << c.reply.toStdString();
        EXPECT_EQ(logs.lines().contains(u"⚠️ Warning: Only generated %1 insights, expected 3"_s.arg(c.insights.size())),
                  c.warns);
    }
    EXPECT_THROW(ContextualInsightsService::parseInsights(u"Here are three ideas"_s), JsonDecodingError);
    EXPECT_THROW(ContextualInsightsService::parseInsights(u"[1, 2, 3]"_s), JsonDecodingError);
}

class ContextualInsightsTest : public SemanticTest
{
protected:
    static inline const QByteArray chatPath = "/functions/v1/ai-proxy/chat/completions";

    // Wraps the text in the shape of a chat completion, at choices[0].message.content. Json::array
    // is spelled out because nested braces alone could be read as an object.
    static ScriptedReply chatReply(const std::string &content)
    {
        return ScriptedReply::json(200, {{"choices", Json::array({{{"message", {{"content", content}}}}})}});
    }

    ContextualInsightsService insights{service, embeddings, clock, u"en_US"_s, u"UTC"_s};
};

// The note's text always gets dots, even when it is short, and a missing summary is replaced by a
// fixed phrase. Of the six tasks the first five are listed, so t6 is absent. Atlas is found
// through the task title, Dana through "Met with" in the note.
TEST_F(ContextualInsightsTest, ThePromptWithAndWithoutPastNotes)
{
    const JournalEntry note = insightNote(u"Met with Dana about the Atlas launch"_s);
    const QList<JournalTask> tasks = insightTasks({u"Atlas: ship 'Beta'"_s, u"Fix login crash"_s, u"t3"_s, u"t4"_s,
                                                   u"t5"_s, u"t6"_s});
    const QList<ProjectMention> projects = ContextualInsightsService::extractProjects(tasks);
    const QList<PersonMention> people = ContextualInsightsService::extractPeople(note.rawContent);
    const QString closing = u"TASK:"_s;

    const QString bare = insights.buildPrompt(note, tasks, u"ctx line 1\nctx line 2"_s, projects, people, {});
    const QString head =
        u"You are analyzing patterns in the user's journal entries to generate contextual insights.\n"
        "\n"
        "ctx line 1\nctx line 2\n"
        "\n"
        "CURRENT ENTRY (just created):\n"
        "Content: \"Met with Dana about the Atlas launch...\"\n"
        "Summary: \"Not yet generated\"\n"
        "\n"
        "Tasks:\n"
        "- Atlas: ship 'Beta'\n- Fix login crash\n- t3\n- t4\n- t5\n"
        "\n"
        "Extracted Projects: Atlas (mentioned 1x), Beta (mentioned 1x)\n"
        "Extracted People: Dana (mentioned 1x)\n"
        "\n"
        "\n"
        "SIMILAR PAST ENTRIES:\n"_s;
    EXPECT_TRUE(bare.startsWith(head + u"\n\nTASK:\nGenerate exactly 3 contextual insights"_s)) << bare.toStdString();
    EXPECT_TRUE(bare.endsWith(u"\n\nDo not include any markdown formatting or additional text."_s));
    // Pins the length of the fixed instructions: two line breaks lead up to TASK: and 25 more
    // follow. Adding or removing a line there means changing this number.
    EXPECT_EQ(bare.count(u'\n'), head.count(u'\n') + 2 + 25);

    // Without a summary the first 100 of the 120 characters stand in for it, without dots, and
    // 0.456 is shown as 0.46.
    SimilarEntry past;
    past.timestamp = QDateTime(QDate(2025, 12, 23), QTime(10, 0), Qt::UTC);
    past.rawContent = QString(120, u'w');
    past.similarity = 0.456f;
    past.tags = {u"work"_s, u"atlas"_s};
    // A copy with a summary, which is then preferred to the raw text. Its Tags line stays even
    // though no tags are left.
    SimilarEntry summarised = past;
    summarised.aiSummary = u"Launch prep"_s;
    summarised.tags.clear();
    // With no projects and no people their two lines disappear, while the Tasks heading remains
    // above an empty list.
    const QString withPast = insights.buildPrompt(insightNote(u"x"_s, u"Sum"_s), {}, {}, {}, {}, {past, summarised});
    EXPECT_TRUE(withPast.contains(u"Content: \"x...\"\nSummary: \"Sum\"\n\nTasks:\n\n\nSIMILAR PAST ENTRIES:\n"
                                  "\n1. [Dec 23, 2025] (similarity: 0.46)\n   Summary: \""_s
                                  + QString(100, u'w')
                                  + u"\"\n   Tags: work, atlas\n"
                                    "\n2. [Dec 23, 2025] (similarity: 0.46)\n   Summary: \"Launch prep\"\n   Tags: \n"
                                    "\n\nTASK:"_s))
        << withPast.toStdString();
}

// The return comes before the flag is raised, so no signal is sent and neither the search nor the
// model is called.
TEST_F(ContextualInsightsTest, ANoteWithoutTasksAsksNothing)
{
    QSignalSpy flag(&insights, &ContextualInsightsService::isProcessingChanged);
    LogCapture logs;
    EXPECT_TRUE(runTask(insights.generateInsights(insightNote(u"x"_s), {}, {})).isEmpty());
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_EQ(flag.size(), 0);
    EXPECT_TRUE(logs.lines().contains(u"⏭️ Skipping contextual insights - no tasks in entry"_s));
}

TEST_F(ContextualInsightsTest, AsksForSimilarNotesThenTheModel)
{
    embedEveryTextAs({1.0f});
    Json past = Json::array();
    // The loop digit completes the last group of the id, so this form holds for fewer than ten
    // rows.
    for (int i = 0; i < 5; ++i)
        past.push_back({{"id", "11111111-0000-4000-8000-00000000000" + std::to_string(i)},
                        {"raw_content", "past"},
                        {"timestamp", "2025-12-01T10:00:00Z"},
                        {"tags", Json::array()},
                        {"similarity", 0.5}});
    backend.on("POST", matchEntriesPath, ScriptedReply::json(200, past));
    backend.on("POST", chatPath, chatReply("```json\n[\"one\", \"two\", \"three\"]\n```"));
    QSignalSpy flag(&insights, &ContextualInsightsService::isProcessingChanged);

    const QStringList result =
        runTask(insights.generateInsights(insightNote(u"raw"_s, u"summary"_s), insightTasks({u"Plan"_s}), u"ctx"_s));

    EXPECT_EQ(result, (QStringList{u"one"_s, u"two"_s, u"three"_s}));
    // The search text is the summary when the note has one, not the raw content.
    EXPECT_EQ(backend.requestsTo("POST", embeddingsPath).first().json()["input"], "summary");
    // Five notes are requested from the search, more than the prompt goes on to use.
    EXPECT_EQ(backend.requestsTo("POST", matchEntriesPath).first().json()["match_count"], 5);
    const QList<RecordedRequest> chats = backend.requestsTo("POST", chatPath);
    ASSERT_EQ(chats.size(), 1);
    const Json body = chats.first().json();
    QStringList keys;
    // ordered_json keeps keys in the order received, so this comparison fixes the order of the
    // fields as well as their names.
    for (const auto &[key, value] : body.items())
        keys.append(QString::fromStdString(key));
    EXPECT_EQ(keys, (QStringList{u"model"_s, u"messages"_s, u"max_completion_tokens"_s, u"reasoning_effort"_s}));
    EXPECT_EQ(body["model"], "gpt-5-mini");
    EXPECT_EQ(body["max_completion_tokens"], 500);
    EXPECT_EQ(body["reasoning_effort"], "minimal");
    EXPECT_EQ(body["messages"][0]["role"], "system");
    // Three of the five similar notes reach the prompt.
    const QString prompt = QString::fromStdString(body["messages"][0]["content"].get<std::string>());
    EXPECT_TRUE(prompt.contains(u"\n3. ["_s));
    EXPECT_FALSE(prompt.contains(u"\n4. ["_s));
    // The chat request identifies the user by the bearer token and carries no separate apikey
    // header.
    EXPECT_EQ(chats.first().header("Authorization"), "Bearer access-secret-1");
    EXPECT_TRUE(chats.first().header("apikey").isEmpty());
    EXPECT_EQ(flag.size(), 2);
    EXPECT_FALSE(insights.isProcessing());
}

TEST_F(ContextualInsightsTest, FailedRepliesBecomeTheirErrors)
{
    embedEveryTextAs({1.0f});
    backend.on("POST", matchEntriesPath, ScriptedReply::json(200, Json::array()));
    // The handler is registered once and returns whatever this shared reply holds at that moment,
    // so each case only has to assign a new answer.
    auto reply = std::make_shared<ScriptedReply>();
    backend.on("POST", chatPath, [reply](const RecordedRequest &) { return *reply; });
    const struct
    {
        ScriptedReply answer;
        ContextualInsightsErrorKind kind;
        QString sentence;
    } cases[] = {
        {ScriptedReply::json(401, Json::object()), ContextualInsightsErrorKind::apiError,
         u"Failed to generate contextual insights"_s},
        {ScriptedReply::json(500, Json::object()), ContextualInsightsErrorKind::apiError,
         u"Failed to generate contextual insights"_s},
        {ScriptedReply::json(200, {{"choices", Json::array()}}), ContextualInsightsErrorKind::noResponse,
         u"No response from AI"_s},
    };
    // Both HTTP failures, 401 and 500, end in the same kind and sentence. A 200 with an empty
    // choices list is told apart as no response. In each case the flag must be down again, or the
    // service would look busy after an error.
    for (const auto &c : cases) {
        *reply = c.answer;
        const std::optional<ContextualInsightsError> error = errorOf<ContextualInsightsError>(
            insights.generateInsights(insightNote(u"raw"_s), insightTasks({u"Plan"_s}), {}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        EXPECT_EQ(error->sentence(), c.sentence);
        EXPECT_FALSE(insights.isProcessing());
    }
    *reply = ScriptedReply::json(200, {{"choices", Json::array({{{"message", {{"role", "assistant"}}}}})}});
    // A message without content is a decoding failure and reaches the caller as JsonDecodingError,
    // not wrapped in a ContextualInsightsError.
    EXPECT_TRUE(errorOf<JsonDecodingError>(insights.generateInsights(insightNote(u"raw"_s), insightTasks({u"Plan"_s}), {})));
    EXPECT_FALSE(insights.isProcessing());
}

} // namespace
} // namespace quorvel::test
