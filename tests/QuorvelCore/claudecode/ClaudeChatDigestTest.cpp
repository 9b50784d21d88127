#include "claudecode/ClaudeChatDigest.h"
#include "claudecode/ClaudeRunPlan.h"
#include "claudecode/ClaudeToken.h"

#include "TaskRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <coroutine>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// A small chat log with the machine-made entries a digest must leave out.
const QString chatLog = QStringLiteral(R"({"type":"user","message":{"content":"hello"},"timestamp":"2026-01-05T10:00:00Z"}
{"type":"assistant","message":{"content":[{"type":"text","text":"hi there"},{"type":"tool_use","name":"Bash"}]}}
{"type":"user","message":{"content":[{"type":"tool_result","content":"ok"}]}}
not json
{"type":"user","message":{"content":"<system-reminder>x</system-reminder>"}}
{"type":"user","message":{"content":"<command-name>/clear</command-name>"}}
{"type":"user","isMeta":true,"message":{"content":"meta"}}
{"type":"assistant","isSidechain":true,"message":{"content":"side"}}
{"type":"summary","message":{"content":"sum"}}
{"type":"system","message":{"content":"sys"}}

{"type":"user","origin":{"kind":"human"},"message":{"content":"  and then  "},"timestamp":"2026-01-05T10:05:00.000Z"}
{"type":"user","origin":{"kind":"task"},"message":{"content":"from a task"},"timestamp":"2026-01-05T11:00:00Z"}
)");

TEST(ClaudeChatDigestTest, KeepsOnlyTheConversation)
{
    const QList<ClaudeDigestMessage> messages = ClaudeChatDigest::messages(chatLog);
    EXPECT_EQ(messages, (QList<ClaudeDigestMessage>{{u"user"_s, u"hello"_s},
                                                    {u"assistant"_s, u"hi there"_s},
                                                    {u"user"_s, u"and then"_s},
                                                    {u"user"_s, u"from a task"_s}}));
}

TEST(ClaudeChatDigestTest, HumanTextTellsTypedWordsFromMachineOnes)
{
    struct Case
    {
        const char *entry;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {R"({"type":"user","message":{"content":"typed"}})", u"typed"_s},
        {R"({"type":"user","origin":{"kind":"task"},"message":{"content":"x"}})", std::nullopt},
        {R"({"type":"user","origin":{"kind":7},"message":{"content":"x"}})", std::nullopt},
        {R"({"type":"user","origin":"human","message":{"content":"x"}})", u"x"_s},
        {R"({"type":"user","isCompactSummary":true,"message":{"content":"x"}})", std::nullopt},
        {R"({"type":"user","message":{"content":"<task-notification>done"}})", std::nullopt},
        {R"({"type":"user","message":{"content":"<scheduled-task>go"}})", std::nullopt},
        {R"({"type":"user","message":{"content":[{"type":"text","text":"t"},{"type":"tool_result"}]}})", std::nullopt},
        {R"({"type":"attachment","attachment":{"type":"queued_command","origin":{"kind":"human"},"prompt":"  also this "}})",
         u"also this"_s},
        {R"({"type":"attachment","attachment":{"type":"queued_command","origin":{"kind":"human"}}})", u""_s},
        {R"({"type":"attachment","attachment":{"type":"queued_command","origin":{"kind":"human"},"isMeta":true,"prompt":"p"}})",
         std::nullopt},
        {R"({"type":"attachment","isSidechain":true,"attachment":{"type":"queued_command","origin":{"kind":"human"},"prompt":"p"}})",
         std::nullopt},
        {R"({"type":"attachment","attachment":{"type":"queued_command","prompt":"p"}})", std::nullopt},
        {R"({"type":"assistant","message":{"content":"x"}})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClaudeChatDigest::humanText(*tryParseJson(QByteArray(c.entry))), c.text) << c.entry;
}

TEST(ClaudeChatDigestTest, LastHumanAtSkipsTheGivenMessage)
{
    EXPECT_EQ(ClaudeChatDigest::lastHumanAt(chatLog, std::nullopt), QDateTime(QDate(2026, 1, 5), QTime(10, 5), Qt::UTC));
    EXPECT_EQ(ClaudeChatDigest::lastHumanAt(chatLog, u"and then\n"_s), QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(ClaudeChatDigest::lastHumanAt(uR"({"type":"user","message":{"content":"no time"}})"_s, std::nullopt),
              std::nullopt);
}

TEST(ClaudeAskPromptTest, TakesTheNewestMessagesThatFitAndListsThemOldestFirst)
{
    QList<ClaudeDigestMessage> messages;
    for (int i = 0; i < 30; ++i)
        messages.append({i % 2 ? u"assistant"_s : u"user"_s, QString(5000, QChar(u'a' + i % 26))});
    const QString title(94, u't'); // "Chat: " + title + line break = 101 characters
    const QString question(50, u'q');
    const QString prompt = ClaudeRunPlan::askPrompt(title, std::nullopt, messages, question, 40000);
    // 101 + 50 + 200 used; each line is its 4,000-character cut plus "[Him] " or "[Claude] ".
    const qsizetype blocks = prompt.count(u"\n\n["_s) + 1;
    EXPECT_EQ(blocks, 9);
    EXPECT_TRUE(prompt.startsWith(u"Chat: "_s + title + u"\n\nNewest messages, oldest first:\n[Claude] "_s));
    EXPECT_TRUE(prompt.contains(QString(4000, QChar(u'a' + 29 % 26)) + u"\n\nHis question: "_s + question));
    EXPECT_FALSE(prompt.contains(QString(4001, u'd')));
    EXPECT_TRUE(prompt.endsWith(question));
}

TEST(ClaudeAskPromptTest, TheSessionHeadCarriesOnlyWhatIsPresent)
{
    CCSession session;
    session.state = CCSessionState::needsYou;
    EXPECT_EQ(ClaudeRunPlan::askPrompt(u"T"_s, session, {}, u"Q?"_s, 40000),
              u"Chat: T\nState: needs_you\n\nNewest messages, oldest first:\n\n\nHis question: Q?"_s);
    session.needsAction = u"a yes"_s;
    session.report = u"r"_s;
    EXPECT_TRUE(ClaudeRunPlan::askPrompt(u"T"_s, session, {{u"user"_s, u"hi"_s}}, u"Q?"_s, 40000)
                    .startsWith(u"Chat: T\nState: needs_you\nNeeds from him: a yes\nLast report:\nr\n\nNewest messages, oldest first:\n[Him] hi"_s));
}

TEST(ClaudeTokenTest, NormalizeJoinsAPastedToken)
{
    EXPECT_EQ(ClaudeToken::normalize(u" sk-ant-\toat01\nabc \u00a0\u2003"_s), u"sk-ant-oat01abc"_s);
}

// A loader whose answers the test scripts, and that can be held open to overlap reads.
struct ScriptedLoader
{
    QList<ClaudeTokenCache::Read> answers;
    int calls = 0;

    ClaudeTokenCache::Loader loader()
    {
        return [this]() -> QCoro::Task<ClaudeTokenCache::Read> {
            const ClaudeTokenCache::Read answer = answers.value(calls, ClaudeTokenCache::Missing{});
            ++calls;
            co_return answer;
        };
    }
};

TEST(ClaudeTokenCacheTest, AFailedLoadIsTriedAgainAMissingOneIsNot)
{
    ClaudeTokenCache cache;
    ScriptedLoader failing{{ClaudeTokenCache::Failed{}, ClaudeTokenCache::Found{u"tok"_s}}};
    EXPECT_EQ(test::runTask(cache.read(failing.loader())), std::nullopt);
    EXPECT_FALSE(cache.isLoaded());
    EXPECT_EQ(test::runTask(cache.read(failing.loader())), u"tok"_s);
    EXPECT_EQ(test::runTask(cache.read(failing.loader())), u"tok"_s);
    EXPECT_EQ(failing.calls, 2);

    ClaudeTokenCache empty;
    ScriptedLoader missing{{ClaudeTokenCache::Missing{}, ClaudeTokenCache::Found{u"late"_s}}};
    EXPECT_EQ(test::runTask(empty.read(missing.loader())), std::nullopt);
    EXPECT_EQ(test::runTask(empty.read(missing.loader())), std::nullopt);
    EXPECT_EQ(missing.calls, 1);
    empty.store(u"pasted"_s);
    EXPECT_EQ(test::runTask(empty.read(missing.loader())), u"pasted"_s);
    empty.store(std::nullopt);
    EXPECT_EQ(test::runTask(empty.read(missing.loader())), std::nullopt);
    EXPECT_EQ(missing.calls, 1);
}

TEST(ClaudeTokenCacheTest, ConcurrentFirstReadsShareOneLoad)
{
    ClaudeTokenCache cache;
    int calls = 0;
    std::coroutine_handle<> parked;
    struct Park
    {
        std::coroutine_handle<> *slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { *slot = handle; }
        void await_resume() const noexcept {}
    };
    const ClaudeTokenCache::Loader loader = [&]() -> QCoro::Task<ClaudeTokenCache::Read> {
        ++calls;
        co_await Park{&parked};
        co_return ClaudeTokenCache::Found{u"once"_s};
    };
    QList<std::optional<QString>> results;
    std::vector<QCoro::Task<>> readers;
    for (int i = 0; i < 8; ++i)
        readers.push_back([](ClaudeTokenCache &c, ClaudeTokenCache::Loader l, QList<std::optional<QString>> &out) -> QCoro::Task<> {
            out.append(co_await c.read(l));
        }(cache, loader, results));
    ASSERT_TRUE(parked);
    EXPECT_EQ(calls, 1);
    parked.resume();
    for (QCoro::Task<> &reader : readers)
        test::runTask(std::move(reader));
    EXPECT_EQ(results, QList<std::optional<QString>>(8, u"once"_s));
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace quorvel
