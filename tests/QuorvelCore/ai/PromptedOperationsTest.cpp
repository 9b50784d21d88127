/*
 * Checks the operations built on stored prompts, from the request body they send to the way they
 * clean or parse the answer. Whole bodies are compared with golden files, while smaller tests pin
 * the prompt texts, the filling of templates and the rules for each operation's answer. Helpers
 * read the latest recorded request, so a check must directly follow the operation it belongs to. A
 * scripted reply keeps serving calls until another one replaces it.
 */
#include "AIServiceFixture.h"

#include "ai/OpenAIError.h"
#include "ai/PromptLibrary.h"
#include "notes/ChatMessage.h"
#include "planning/DailyIntention.h"
#include "support/TextRules.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The request bodies of the prompted operations are compared with golden files in
// tests/QuorvelCore/data/ai; QUORVEL_UPDATE_GOLDEN=1 writes them anew (read the diff before committing).
void expectGolden(const QString &name, const Json &body)
{
    const QString path = QStringLiteral(TUVO_TEST_DATA_DIR "/ai/") + name + u".json"_s;
    // The comparison is made on bytes, so the two-space indent, the order of keys and the final
    // newline all count.
    const QByteArray text = QByteArray::fromStdString(body.dump(2)) + '\n';
    // Any value switches to writing, even 0. Nothing is compared in such a run, so a wrong body
    // passes and shows up only in the diff.
    if (qEnvironmentVariableIsSet("QUORVEL_UPDATE_GOLDEN")) {
        QFile out(path);
        // QFile does not create missing folders, so the data folder must exist. A failed ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return;
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(golden.readAll(), text) << "request body differs from " << path.toStdString();
}

class PromptedOperationsTest : public AIServiceTest
{
protected:
    // Needs at least one recorded request, since last() must not be called on an empty list.
    Json lastBody() const { return chatRequests().last().json(); }
    // Holds only for operations that send a system message first; for chat() without a prompt,
    // messages[0] is the first message of the history.
    QString systemPrompt() const { return QString::fromStdString(lastBody()["messages"][0]["content"].get<std::string>()); }
};

TEST_F(PromptedOperationsTest, RequestBodiesMatchTheGoldenFiles)
{
    backend.on("POST", chatPath, chatAnswer("  Answer with — a dash \n"));
    runTask(ai.translateSummary(u"## Plan\n- Ship it"_s, u"German"_s));
    expectGolden(u"translate-summary"_s, lastBody());
    runTask(ai.summarizeForReadAloud(u"A mail from Ana asking for the budget."_s));
    expectGolden(u"read-aloud-summary"_s, lastBody());
    runTask(ai.copyEdit(u"um so we we ship friday"_s));
    expectGolden(u"copy-edit"_s, lastBody());
    runTask(ai.generateLinkedInPost(u"Summary"_s, u"Raw thoughts"_s));
    expectGolden(u"linkedin-post"_s, lastBody());
    runTask(ai.generateEmailDraft(u"Summary"_s, u"Raw thoughts"_s));
    expectGolden(u"email-draft"_s, lastBody());
    runTask(ai.complete(u"Say hi"_s, 50));
    expectGolden(u"complete"_s, lastBody());
    runTask(ai.generateProjectEmoji(u"  Marathon training "_s));
    expectGolden(u"project-emoji"_s, lastBody());

    // The step operations parse their answer, so from here the reply must be a JSON array; the
    // prose used above would make them throw.
    backend.on("POST", chatPath, chatAnswer(R"([{"title":"Research","order":1}])"));
    runTask(ai.generateIntentionSteps(u"Launch the blog"_s));
    expectGolden(u"intention-steps"_s, lastBody());
    // The id is fixed, so that nothing in the step differs from one run to the next.
    runTask(ai.updateIntentionSteps(u"user: add a draft step"_s,
                                    {IntentionStep{QUuid(u"11111111-2222-4333-8444-555555555555"_s), u"Research"_s, true, 1}}));
    expectGolden(u"update-intention-steps"_s, lastBody());
    // Covers all nine requests, and still checks something when the golden files are being
    // rewritten.
    for (const RecordedRequest &request : chatRequests()) {
        EXPECT_FALSE(request.json().contains("stream"));
        EXPECT_FALSE(request.json().contains("temperature"));
    }
}

TEST_F(PromptedOperationsTest, PromptFilesKeepTheirExactForm)
{
    struct Case
    {
        const char *name;
        qsizetype lines;
        QString lastLine;
    };
    for (const Case &c : {Case{"vision", 15, u"If there are bullet points, use \"-\""_s},
                          Case{"copy-edit", 18, u"Output only the cleaned text."_s},
                          Case{"email-draft", 19, u"- Output ONLY the email. No preamble like \"Here is the email:\"."_s},
                          Case{"note-analysis-retry", 12, u"Return ONLY valid JSON, no markdown code blocks around the JSON itself."_s},
                          Case{"note-analysis", 116, u"Return ONLY valid JSON, no markdown code blocks."_s},
                          Case{"weekly-patterns", 31, u"Return ONLY valid JSON."_s}}) {
        const QString text = PromptLibrary::text(QString::fromLatin1(c.name));
        // split() keeps empty parts, so blank lines are counted and a final line break would add
        // an empty last line. The 15 lines of "vision" therefore mean 14 line breaks.
        EXPECT_FALSE(text.endsWith(u'\n')) << c.name;
        const QStringList lines = text.split(u'\n');
        EXPECT_EQ(lines.size(), c.lines) << c.name;
        EXPECT_EQ(lines.last(), c.lastLine) << c.name;
    }
    // The retry's summary line holds a backslash and an "n", not a line break.
    EXPECT_TRUE(PromptLibrary::text(u"note-analysis-retry"_s).contains(u"Use real \\n newlines."_s));
    // The two halves of the analysis's newline rule stay two lines, as the model has always seen them.
    EXPECT_TRUE(PromptLibrary::text(u"note-analysis"_s)
                    .contains(u"   - Use real newline characters between lines (a JSON \n escape), not the literal two-character \"\\n\" sequence."_s));
}

TEST_F(PromptedOperationsTest, TemplatesAreFilledInOnePass)
{
    // The inserted value looks like a placeholder itself and must stay as it is, which a second
    // pass would break. A placeholder without a value, here {{other}}, is left in the text.
    EXPECT_EQ(PromptLibrary::fill(u"into {{language}}. All into {{language}}: {{other}}"_s, {{u"language"_s, u"{{other}}"_s}}),
              u"into {{other}}. All into {{other}}: {{other}}"_s);
}

TEST_F(PromptedOperationsTest, AnswersArePostProcessedPerOperation)
{
    // Two changes show at once: the ends are trimmed, and the dash with the spaces around it
    // becomes a comma and one space.
    backend.on("POST", chatPath, chatAnswer("  word — word \n"));
    EXPECT_EQ(runTask(ai.copyEdit(u"x"_s)), u"word, word"_s);
    backend.on("POST", chatPath, chatAnswer("  plain answer \n"));
    EXPECT_EQ(runTask(ai.copyEdit(u"x"_s)), u"plain answer"_s);
    EXPECT_EQ(runTask(ai.translateSummary(u"x"_s, u"Fr"_s)), u"plain answer"_s);
    // complete() and chat() hand the model's text back as it came, unlike copyEdit() and
    // translateSummary(), which trim it.
    EXPECT_EQ(runTask(ai.complete(u"x"_s, 5)), u"  plain answer \n"_s) << "unchanged";
    EXPECT_EQ(runTask(ai.chat({}, std::nullopt)), u"  plain answer \n"_s);

    // The system prompt comes first only when given; history keeps its roles.
    ChatMessage user{QUuid(), u"user"_s, u"Hi"_s, {}, {}};
    ChatMessage assistant{QUuid(), u"assistant"_s, u"Hello"_s, {}, {}};
    runTask(ai.chat({user, assistant}, std::nullopt));
    EXPECT_EQ(lastBody()["messages"], Json::parse(R"([{"role":"user","content":"Hi"},{"role":"assistant","content":"Hello"}])"));
    EXPECT_EQ(lastBody()["model"], "gpt-5");
    EXPECT_EQ(lastBody()["reasoning_effort"], "low");
    runTask(ai.chat({user}, u"Be brief."_s));
    EXPECT_EQ(lastBody()["messages"][0], Json::parse(R"({"role":"system","content":"Be brief."})"));

    // A 70,000-character text is cut to its first 60,000 characters (emoji count as one).
    const QString longText = QString(u"👍🏽"_s).repeated(70000);
    // Each emoji is 4 UTF-16 units, so the text has 280,000 units and the cut keeps 240,000.
    // Cutting at 60,000 units would leave only 15,000 emoji.
    runTask(ai.summarizeForReadAloud(longText));
    EXPECT_EQ(graphemeCount(QString::fromStdString(lastBody()["messages"][1]["content"].get<std::string>())), 60000);

    // The language goes into the prompt twice, exactly as given.
    runTask(ai.translateSummary(u"x"_s, u"Brazilian Portuguese "_s));
    EXPECT_EQ(systemPrompt().count(u"Brazilian Portuguese "_s), 2);
}

TEST_F(PromptedOperationsTest, StepReader)
{
    // The code fence around the array has to be removed before parsing. Positions count from 1, so
    // the third step, which has no order, gets 3, while the first keeps its own 4.
    backend.on("POST", chatPath,
               chatAnswer("```json\n[{\"title\":\"Research\",\"order\":4},{\"title\":\"Draft\"},{\"title\":\"Ship\"}]\n```"));
    const QList<IntentionStep> steps = runTask(ai.generateIntentionSteps(u"Launch"_s));
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].order, 4);
    EXPECT_EQ(steps[2].order, 3) << "a step without order gets its position";
    EXPECT_FALSE(steps[0].isCompleted);
    EXPECT_NE(steps[0].id, steps[1].id);

    // Text before the array, an object in place of the array and a step without a title are each
    // refused as a whole, with JsonDecodingError and not an OpenAIError.
    for (const char *bad : {"Here you go: [{\"title\":\"A\"}]", "{\"title\":\"A\",\"order\":1}", "[{\"order\":1}]"}) {
        backend.on("POST", chatPath, chatAnswer(bad));
        EXPECT_TRUE(errorOf<JsonDecodingError>(ai.generateIntentionSteps(u"x"_s))) << bad;
        EXPECT_FALSE(ai.isProcessing());
    }
}

TEST_F(PromptedOperationsTest, ProjectEmoji)
{
    // A blank name gets the folder at once. The request count is checked right here, before the
    // cases below send any.
    EXPECT_EQ(runTask(ai.generateProjectEmoji(u"  \n "_s)), u"📁"_s);
    EXPECT_TRUE(chatRequests().isEmpty());

    struct Case
    {
        ScriptedReply reply;
        QString emoji;
    };
    // Quotes and spaces around the answer are dropped, then the first visible character is kept:
    // "Running" gives "R", and an emoji joined from several code points stays whole. Blank
    // answers, a 500 and a broken transfer all fall back to the folder without throwing.
    for (const Case &c : {Case{chatAnswer("'✈️'"), u"✈️"_s}, Case{chatAnswer("\"🏃🏽‍♀️\" "), u"🏃🏽‍♀️"_s},
                          Case{chatAnswer("Running"), u"R"_s}, Case{chatAnswer("  "), u"📁"_s},
                          Case{ScriptedReply::json(500, {{"error", "x"}}), u"📁"_s},
                          Case{ScriptedReply{200, "{", {}, true}, u"📁"_s}}) {
        backend.on("POST", chatPath, c.reply);
        EXPECT_EQ(runTask(ai.generateProjectEmoji(u"Trip"_s)), c.emoji);
    }
    EXPECT_FALSE(ai.isProcessing());

    // Comes last because the cases above need the session.
    runTask(client.auth().signOut());
    EXPECT_EQ(errorOf<OpenAIError>(ai.generateProjectEmoji(u"Trip"_s))->kind(), OpenAIErrorKind::apiKeyNotFound)
        << "only the token fetch throws";
}

} // namespace
} // namespace quorvel::test
