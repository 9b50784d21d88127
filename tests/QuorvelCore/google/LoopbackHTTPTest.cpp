/*
 * Checks the small HTTP layer in both directions: bytes parsed into a request, and a response
 * encoded into bytes. Parsing has three outcomes: a request, incomplete when more bytes could
 * still complete it, and bad when no further bytes can help. The tests place inputs on both sides
 * of each limit, then look at how the method, target, headers and body are kept. The target stays
 * as sent, while the path and the query items are decoded from it on demand.
 */
#include "google/LoopbackHTTP.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace Qt::StringLiterals;
using LoopbackHTTP::Parsed;
using Kind = LoopbackHTTP::Parsed::Kind;

// Uses the listener's own limits, so the sizes in the table below have to change whenever those
// constants do.
Parsed parsedAtListenerLimits(const QByteArray &bytes)
{
    return LoopbackHTTP::parse(bytes, LoopbackHTTP::listenerBodyLimit, LoopbackHTTP::listenerHeadLimit);
}

TEST(LoopbackHTTPTest, ParsesWithinItsLimits)
{
    // Exactly the head limit. Without a blank line this may still become a request, but one byte
    // more cannot.
    const QByteArray longHead(32'000, 'a');
    // The 19 is the 16 bytes of the request line with its line break plus the 3 of "X: ", so that
    // head has exactly 32,000 bytes before its closing blank line, and the next one 32,001. A
    // declared length above 1,000,000 is bad at once, before any body arrives, while 1,000,000
    // waits for it. A length of -0 counts as zero, and Transfer-Encoding is refused with any of
    // the values tried, even identity.
    const struct
    {
        QByteArray bytes;
        Kind expected;
    } cases[] = {
        {longHead, Kind::incomplete},
        {longHead + 'a', Kind::bad},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(32'000 - 19, 'x') + "\r\n\r\n", Kind::request},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(32'000 - 18, 'x') + "\r\n\r\n", Kind::bad},
        {"GET / HTTP/2\r\n\r\n", Kind::bad},
        {"GET / HTTP/1.0\r\n\r\n", Kind::request},
        {"GET / http/1.1\r\n\r\n", Kind::bad},
        {"GET /\r\n\r\n", Kind::bad},
        {"GET / x HTTP/1.1\r\n\r\n", Kind::bad},
        {"GET\t/ HTTP/1.1\r\n\r\n", Kind::bad},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", Kind::bad},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: identity\r\n\r\n", Kind::bad},
        {"GET / HTTP/1.1\r\ntransfer-encoding: chunked\r\n\r\n", Kind::bad},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Kind::bad},
        {"POST / HTTP/1.1\r\nContent-Length: \r\n\r\n", Kind::bad},
        {"POST / HTTP/1.1\r\nContent-Length: ten\r\n\r\n", Kind::bad},
        {"POST / HTTP/1.1\r\nContent-Length: 1 0\r\n\r\n", Kind::bad},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", Kind::bad},
        {"POST / HTTP/1.1\r\nContent-Length: 1000001\r\n\r\n", Kind::bad},
        {"POST / HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n", Kind::incomplete},
        {"POST / HTTP/1.1\r\nContent-Length: -0\r\n\r\n", Kind::request},
        {"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabcd", Kind::incomplete},
        {"GET /\xff HTTP/1.1\r\n\r\n", Kind::bad},
        {"GET / HTTP/1.1\r\n", Kind::incomplete},
    };
    // The label is cut to 60 bytes because some of the inputs are 32,000 bytes long.
    for (const auto &c : cases)
        EXPECT_EQ(parsedAtListenerLimits(c.bytes).kind, c.expected) << c.bytes.left(60).toStdString();
}

TEST(LoopbackHTTPTest, ReadsTheRequestAsSent)
{
    const Parsed simple = parsedAtListenerLimits("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(simple, (Parsed{Kind::request, {u"GET"_s, u"/"_s, {}, {}}}));

    // Runs of spaces around the request line's parts are tolerated. Header names are lower-cased
    // but not trimmed, so "x-odd " keeps its space and the tabbed line is a header of its own
    // instead of a continuation. Values are trimmed and split off at the first colon.
    const Parsed full = parsedAtListenerLimits("  post   /m%63p?x=1   HTTP/1.1 \r\n"
                                               "Authorization:  Bearer AbC \t\r\n"
                                               "Content-Length: 4\r\n"
                                               "CONTENT-length: +10\r\n"
                                               "X-Odd : a:b\r\n"
                                               "\tfolded: v\r\n"
                                               "\r\n"
                                               "0123456789ab");
    // Stops here on any other outcome, since the fields below mean something only for a complete
    // request.
    ASSERT_EQ(full.kind, Kind::request);
    EXPECT_EQ(full.request.method, u"post"_s);
    EXPECT_EQ(full.request.target, u"/m%63p?x=1"_s);
    EXPECT_EQ(full.request.headers, (QMap<QString, QString>{{u"authorization"_s, u"Bearer AbC"_s},
                                                             {u"content-length"_s, u"+10"_s},
                                                             {u"x-odd "_s, u"a:b"_s},
                                                             {u"\tfolded"_s, u"v"_s}}));
    // The later Content-Length wins, with its plus sign accepted: 10 of the 12 bytes sent are the
    // body and the trailing "ab" is left out.
    EXPECT_EQ(full.request.body, QByteArray("0123456789"));
    EXPECT_EQ(full.request.path(), u"/mcp"_s);
}

TEST(LoopbackHTTPTest, PathAndQueryItemsOfTheTarget)
{
    const auto request = [](const char *target) { return LoopbackHTTP::Request{u"GET"_s, QString::fromUtf8(target), {}, {}}; };
    EXPECT_EQ(request("/mcp?token=x").path(), u"/mcp"_s);
    EXPECT_EQ(request("http://127.0.0.1:80/mcp?x").path(), u"/mcp"_s);
    // A plus stays a plus, unlike in form decoding, so the code value survives intact. A name
    // without an equals sign has no value at all, and an empty name is kept.
    EXPECT_EQ(request("/?code=4%2F0A+b&state=s&flag&=v").queryItems(),
              (QList<LoopbackHTTP::QueryItem>{{u"code"_s, u"4/0A+b"_s}, {u"state"_s, u"s"_s},
                                              {u"flag"_s, std::nullopt}, {QString(), u"v"_s}}));
    EXPECT_TRUE(request("/").queryItems().isEmpty());
}

TEST(LoopbackHTTPTest, WritesExactAnswers)
{
    // Without a content type that header is left out, but the length is written even for an empty
    // body.
    EXPECT_EQ((LoopbackHTTP::Response{202, std::nullopt, {}}).encoded(),
              QByteArray("HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n"));
    // 500 has no phrase of its own and falls back to "Error".
    EXPECT_EQ((LoopbackHTTP::Response{500, u"application/json"_s, "{}"}).encoded(),
              QByteArray("HTTP/1.1 500 Error\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                         "Connection: close\r\nCache-Control: no-store\r\n\r\n{}"));
    EXPECT_EQ(LoopbackHTTP::Response::html(u"Done é"_s, 200),
              (LoopbackHTTP::Response{200, u"text/html; charset=utf-8"_s, QByteArray("Done \xc3\xa9")}));
    for (const auto &[status, text] : {std::pair{200, "OK"}, std::pair{400, "Bad Request"}, std::pair{401, "Unauthorized"},
                                       std::pair{404, "Not Found"}, std::pair{405, "Method Not Allowed"}})
        EXPECT_EQ(LoopbackHTTP::reasonPhrase(status), QString::fromLatin1(text));
}

} // namespace
} // namespace quorvel::test
