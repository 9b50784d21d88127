/*
 * Follows an agent's answer from raw bytes to events, and a question from chat history to request
 * body. SseLineFramer cuts reads into lines, DodorAgentSSEParser gathers the lines of a block, and
 * an empty line makes it give out at most one event. Both keep state between calls, so one pair
 * has to see the reads of one stream in order. The request tests parse the produced body again and
 * check which messages, scope and names were sent.
 */
#include "assistant/DodorAgentSSEParser.h"
#include "assistant/DodorChatRequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using Event = std::optional<DodorAgentEvent>;

DodorAgentEvent statusEvent(const char *tool, const QString &label)
{
    return DodorAgentEvent{DodorChatStatus{QString::fromUtf8(tool), label}};
}

// Feeds the lines of one block (each without terminator) and the dispatching empty line.
Event dispatchBlock(const QList<QByteArray> &lines)
{
    DodorAgentSSEParser parser;
    for (const QByteArray &line : lines)
        EXPECT_FALSE(parser.feed(QString::fromUtf8(line)).has_value());
    return parser.feed(QString());
}

// Malformed input is treated by kind. A delta or status without usable fields gives no event, an
// error falls back to defaults, and sources with bad entries still gives an event with an empty
// list.
TEST(DodorAgentSSEParser, DecodesEachKindFromItsFields)
{
    const QUuid noteId = QUuid::fromString(QStringLiteral("2b5a1c9e-0000-4000-8000-000000000003"));
    struct Case
    {
        const char *name;
        QList<QByteArray> lines;
        Event expected;
    };
    // Spaces after the colon are dropped, and an event name is also trimmed at its end but is
    // matched by exact case. Two data lines are joined before parsing, so a JSON object may be
    // split between tokens. An error counts as retryable unless a real boolean says false: the
    // text "no" still gives true.
    const QList<Case> cases{
        {"delta", {"event: delta", "data: {\"text\":\"Hi\"}"}, DodorAgentEvent{DodorAgentEvent::Delta{u"Hi"_s}}},
        {"data without space", {"event: delta", "data:{\"text\":\"Hi\"}"}, DodorAgentEvent{DodorAgentEvent::Delta{u"Hi"_s}}},
        {"data with spaces", {"event: delta", "data:    {\"text\":\"Hi\"}"}, DodorAgentEvent{DodorAgentEvent::Delta{u"Hi"_s}}},
        {"name with spaces", {"event:   delta \t", "data: {\"text\":\"Hi\"}"}, DodorAgentEvent{DodorAgentEvent::Delta{u"Hi"_s}}},
        {"two data lines", {"event: delta", "data: {\"text\":", "data: \"x\"}"}, DodorAgentEvent{DodorAgentEvent::Delta{u"x"_s}}},
        {"delta text a number", {"event: delta", "data: {\"text\":3}"}, std::nullopt},
        {"status", {"event: status", "data: {\"name\":\"search\",\"label\":\"Searching notes\"}"},
         statusEvent("search", u"Searching notes"_s)},
        {"status without label", {"event: status", "data: {\"name\":\"search\"}"}, statusEvent("search", QStringLiteral("Working…"))},
        {"status without name", {"event: status", "data: {\"label\":\"x\"}"}, std::nullopt},
        {"error empty", {"event: error", "data: {}"}, DodorAgentEvent{DodorAgentEvent::Error{u"Unknown error"_s, true, std::nullopt}}},
        {"error retryable as text", {"event: error", "data: {\"message\":\"m\",\"retryable\":\"no\",\"code\":\"c\"}"},
         DodorAgentEvent{DodorAgentEvent::Error{u"m"_s, true, QStringLiteral("c")}}},
        {"error not retryable", {"event: error", "data: {\"message\":\"m\",\"retryable\":false}"},
         DodorAgentEvent{DodorAgentEvent::Error{u"m"_s, false, std::nullopt}}},
        {"done without data", {"event: done"}, std::nullopt},
        {"done", {"event: done", "data: {}"}, DodorAgentEvent{DodorAgentEvent::Done{}}},
        {"done with array", {"event: done", "data: []"}, std::nullopt},
        {"no event line", {"data: {\"text\":\"Hi\"}"}, std::nullopt},
        {"unknown name", {"event: ping", "data: {}"}, std::nullopt},
        {"name case", {"event: Delta", "data: {\"text\":\"Hi\"}"}, std::nullopt},
        {"comment and id ignored", {": keep-alive", "id: 4", "event: done", "retry: 10", "data: {}"}, DodorAgentEvent{DodorAgentEvent::Done{}}},
        {"sources", {"event: sources", "data: {\"entries\":[{\"id\":\"2B5A1C9E-0000-4000-8000-000000000003\",\"title\":null,"
                                            "\"timestamp\":12,\"source_type\":\"meeting\"}]}"},
         DodorAgentEvent{DodorAgentEvent::Sources{{DodorChatSource{noteId, u"(untitled)"_s, std::nullopt, QStringLiteral("meeting")}}}}},
        {"sources null", {"event: sources", "data: {\"entries\":null}"}, DodorAgentEvent{DodorAgentEvent::Sources{}}},
        {"sources text", {"event: sources", "data: {\"entries\":\"x\"}"}, DodorAgentEvent{DodorAgentEvent::Sources{}}},
        {"sources element without id", {"event: sources", "data: {\"entries\":[{\"title\":\"t\"}]}"},
         DodorAgentEvent{DodorAgentEvent::Sources{}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dispatchBlock(c.lines), c.expected) << c.name;
}

// Looks into the parser's own fields to see what it holds before and after an empty line.
TEST(DodorAgentSSEParser, JoinsDataLinesWithLineFeedsAndForgetsAfterDispatch)
{
    DodorAgentSSEParser parser;
    parser.feed(QStringLiteral("event: delta"));
    parser.feed(QStringLiteral("data: x  "));
    parser.feed(QStringLiteral("data: y"));
    // The space after the colon is gone, but the two spaces at the end of the first value remain.
    EXPECT_EQ(parser.data, (QStringList{u"x  "_s, u"y"_s}));
    // Not JSON: nothing, but the block is gone all the same.
    EXPECT_FALSE(parser.feed(QString()).has_value());
    // Clearing must happen even when the block gave no event, or its lines would be mixed into the
    // next block.
    EXPECT_FALSE(parser.event.has_value());
    EXPECT_TRUE(parser.data.isEmpty());
    // A line of spaces is not empty and does not dispatch.
    parser.feed(QStringLiteral("event: done"));
    parser.feed(QStringLiteral("data: {}"));
    // The pending done event has to outlive this line, as the next check dispatches it.
    EXPECT_FALSE(parser.feed(QStringLiteral("  ")).has_value());
    EXPECT_EQ(parser.feed(QString()), DodorAgentEvent{DodorAgentEvent::Done{}});
}

// status, delta with an emoji over CR LF lines, sources, done; then bytes after the last line feed.
const QByteArray recordedStream =
    "event: status\r\ndata: {\"name\":\"search_notes\",\"label\":\"Looking through your notes\"}\r\n\r\n"
    ": keep-alive\n\n"
    "event: delta\r\ndata: {\"text\":\"Pricing \xF0\x9F\x92\xB8 stays\"}\r\n\r\n"
    "event: delta\ndata: {\"text\":\" at 12 \xE2\x82\xAC.\"}\n\n"
    "event: sources\ndata: {\"entries\":[{\"id\":\"2B5A1C9E-0000-4000-8000-000000000003\",\"title\":\"Pricing call\"}]}\n\n"
    "event: done\r\ndata: {}\r\n\r\n"
    "event: delta\ndata: {\"text\":\"never\"}\n";

// Framer and parser live across the whole loop, because one read may end inside a line, inside a
// block or inside a character. The framer hands over complete lines, and the parser returns an
// event only for the line that closes a block.
QList<DodorAgentEvent> eventsOf(const QList<QByteArray> &reads)
{
    SseLineFramer framer;
    DodorAgentSSEParser parser;
    QList<DodorAgentEvent> events;
    for (const QByteArray &read : reads) {
        framer.feed(read, [&](const QString &line) {
            if (std::optional<DodorAgentEvent> event = parser.feed(line))
                events.append(*event);
        });
    }
    return events;
}

TEST(SseLineFramer, GivesTheSameEventsWhateverTheSplitOfTheReads)
{
    const QList<DodorAgentEvent> whole = eventsOf({recordedStream});
    // Status, two deltas, sources and done make five. The keep-alive comment gives no event, and
    // the last delta gives none because no empty line follows it.
    ASSERT_EQ(whole.size(), 5);
    EXPECT_EQ(whole.at(0), statusEvent("search_notes", u"Looking through your notes"_s));
    EXPECT_EQ(whole.at(1), DodorAgentEvent{DodorAgentEvent::Delta{QStringLiteral("Pricing 💸 stays")}});
    EXPECT_EQ(whole.at(2), DodorAgentEvent{DodorAgentEvent::Delta{QStringLiteral(" at 12 €.")}});
    EXPECT_EQ(whole.at(4), DodorAgentEvent{DodorAgentEvent::Done{}});

    // Single-byte reads are the harshest split: a character of several bytes or a CR LF pair is
    // then always spread over several reads.
    QList<QByteArray> bytes;
    for (char byte : recordedStream)
        bytes.append(QByteArray(1, byte));
    EXPECT_EQ(eventsOf(bytes), whole) << "byte by byte";
    // Every cut, among them inside each CR LF and inside the four bytes of the emoji.
    for (qsizetype cut = 1; cut < recordedStream.size(); ++cut)
        EXPECT_EQ(eventsOf({recordedStream.left(cut), recordedStream.mid(cut)}), whole) << "cut at " << cut;
}

// The byte FF cannot occur in UTF-8 and becomes one replacement character. A carriage return is
// removed only as part of a line end, so the one between b and c stays.
TEST(SseLineFramer, ReplacesInvalidUtf8AndKeepsALoneCarriageReturn)
{
    QStringList lines;
    SseLineFramer framer;
    // The literal is split after \xFF because a hex escape takes in as many hex digits as follow,
    // and b is one of them.
    framer.feed("a\xFF" "b\rc\n", [&](const QString &line) { lines.append(line); });
    EXPECT_EQ(lines, QStringList{QStringLiteral("a\uFFFDb\rc")});
}

// The ids are random, since the body carries only role and content.
ChatMessage dodorMessage(const char *role, const char *content, bool failed = false)
{
    ChatMessage message{QUuid::createUuid(), QString::fromUtf8(role), QString::fromUtf8(content), {}, std::nullopt};
    if (failed)
        message.failure = ChatMessageFailure{QStringLiteral("lost"), true};
    return message;
}

nlohmann::ordered_json bodyOf(const DodorChatRequest &request)
{
    return nlohmann::ordered_json::parse(request.body().toStdString());
}

// The limit counts the question too. Of the messages 0 to 24 the last 19 remain, 6 to 24, and the
// question takes the twentieth place.
TEST(DodorChatRequest, SendsTheUsableChatWithTheQuestionLastAtMostTwenty)
{
    DodorChatRequest request{QStringLiteral("q?"), {}, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Europe/Berlin")};
    for (int i = 0; i < 25; ++i)
        request.history.append(dodorMessage(i % 2 ? "assistant" : "user", std::to_string(i).c_str()));
    // A failed answer keeps its partial text in the history but must not be sent, and it must not
    // use up one of the twenty places.
    request.history.append(dodorMessage("assistant", "half", true));
    nlohmann::ordered_json body = bodyOf(request);
    ASSERT_EQ(body["messages"].size(), 20u);
    EXPECT_EQ(body["messages"][0]["content"], "6");
    EXPECT_EQ(body["messages"][19], (nlohmann::ordered_json{{"role", "user"}, {"content", "q?"}}));
    EXPECT_EQ(body.dump().find("half"), std::string::npos);
    EXPECT_FALSE(body.contains("scope"));
    EXPECT_FALSE(body.contains("project_name"));
    EXPECT_EQ(body["timezone"], "Europe/Berlin");

    // A resend: the chat already ends with the question.
    request.history = {dodorMessage("user", "q?"), dodorMessage("assistant", "a", true)};
    // Once the failed answer is left out, the history ends with the same question, so it is sent
    // once instead of being appended again.
    EXPECT_EQ(bodyOf(request)["messages"], (nlohmann::ordered_json::array({{{"role", "user"}, {"content", "q?"}}})));
}

// Entry ids are sent sorted and in lower case, so the one starting with 0 comes first, while a
// project id is sent in upper case. The project name goes along even when pinned notes decide the
// scope.
TEST(DodorChatRequest, PinnedNotesWinOverTheProject)
{
    const QUuid project = QUuid::fromString(QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000f"));
    const QUuid first = QUuid::fromString(QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002"));
    const QUuid second = QUuid::fromString(QStringLiteral("0bbbbbbb-0000-4000-8000-000000000001"));
    DodorChatRequest request{QStringLiteral("q"), {}, project, QStringLiteral("Atlas"), QSet<QUuid>{first, second}, QStringLiteral("UTC")};
    nlohmann::ordered_json body = bodyOf(request);
    EXPECT_EQ(body["scope"], (nlohmann::ordered_json{{"entry_ids", {"0bbbbbbb-0000-4000-8000-000000000001",
                                                                     "bbbbbbbb-0000-4000-8000-000000000002"}}}));
    EXPECT_EQ(body["project_name"], "Atlas");
    // An empty set counts as no pinned notes, so the scope falls back to the project.
    request.pinnedEntryIds = QSet<QUuid>{};
    EXPECT_EQ(bodyOf(request)["scope"], (nlohmann::ordered_json{{"project_id", "AAAAAAAA-0000-4000-8000-00000000000F"}}));
}

} // namespace
} // namespace quorvel
