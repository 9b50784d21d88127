/*
 * Exercises what surrounds the Google read tools' actual results: argument checks, account choice,
 * the sentences for failures, the URLs that may be requested, and the HTML and query helpers. Tool
 * calls run against a fake transport whose script decides each answer and which records the calls
 * it gets. A failure is expected to come back as a result holding one sentence and a set error
 * flag, not as an exception. The URL and text helpers are static and are tested directly, without
 * a transport.
 */
#include "FakeGoogleGet.h"

#include "support/Clock.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace quorvel::test {
namespace {

using namespace Qt::StringLiterals;

// Builds new tools for each call, so the fake is what carries state from one case to the next.
// Waits until the coroutine has finished, which lets the tests stay ordinary functions.
GoogleToolResult frameCall(const QStringList &accounts, const char *tool, const QByteArray &arguments,
                           const std::shared_ptr<FakeGoogleGet> &fake)
{
    const GoogleReadTools tools(accounts, u"UTC"_s, Clock::system(), nullptr, FakeGoogleGet::bind(fake));
    return QCoro::waitFor(tools.call(QString::fromLatin1(tool), arguments));
}

TEST(GoogleReadToolsFrameTest, RefusesWithOneSentence)
{
    auto fake = std::make_shared<FakeGoogleGet>();
    // Status 0 has no sentence of its own, so a call that passes all checks ends as "Google
    // answered with an error (0)." and is easy to tell from a refusal.
    fake->script = [](const QString &, const QString &) { return GoogleReadTools::Answer{{}, 0}; };
    const QStringList two{u"Ann@x.org"_s, u"bob@x.org"_s};
    const struct
    {
        QStringList accounts;
        const char *tool;
        QByteArray arguments;
        QString text;
    } cases[] = {
        {two, "gmail_search", "", u"Give a Gmail search query."_s},
        {two, "gmail_search", "not json", u"Give a Gmail search query."_s},
        {two, "gmail_search", R"({"query":"x","max_results":"5"})", u"Give a Gmail search query."_s},
        {{}, "gmail_search", R"({"query":"x"})", u"No Google account is connected on this computer."_s},
        {{}, "gmail_read_message", R"({"id":"m"})", u"No Google account is connected on this computer."_s},
        {two, "gmail_read_message", R"({"id":"m"})", u"Say which account: Ann@x.org, bob@x.org."_s},
        {two, "gmail_read_message", R"({"id":"m","account":"eve@x.org"})", u"eve@x.org isn't connected. Connected: Ann@x.org, bob@x.org."_s},
        {two, "gmail_read_message", R"({"account":"ANN@x.org","id":"a.b"})", u"That isn't a message id. Use one from gmail_search."_s},
        {two, "gmail_read_message", R"({"account":"ann@x.org"})", u"That isn't a message id. Use one from gmail_search."_s},
        {two, "gmail_read_thread", "{\"account\":\"bob@x.org\",\"thread_id\":\"" + QByteArray(129, 'a') + "\"}",
         u"That isn't a thread id. Use one from gmail_search."_s},
        {two, "gmail_read_thread", "{\"account\":\"bob@x.org\",\"thread_id\":\"" + QByteArray(128, 'a') + "\"}",
         u"Google answered with an error (0)."_s},
        {two, "Gmail_search", "{}", u"There is no tool called Gmail_search."_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(frameCall(c.accounts, c.tool, c.arguments, fake), (GoogleToolResult{c.text, true})) << c.arguments.toStdString();
    // The stored spelling of a named account is what Google is asked for.
    EXPECT_EQ(fake->calls.last().second, u"bob@x.org"_s);
}

TEST(GoogleReadToolsFrameTest, StatusesUnreadableAnswersAndTransportFailures)
{
    // The account appears in the sentences for 401 and 403, where the cure depends on which
    // account it was. A status without its own wording, such as 500, is quoted as a number.
    for (const auto &[status, line] : {std::pair{401, "Google refused a@x.org. Connect it again in Tuvo Settings, Claude Code."},
                                       std::pair{403, "Google didn't allow that for a@x.org."},
                                       std::pair{404, "Google couldn't find that."},
                                       std::pair{429, "Google says too many requests. Try again in a minute."},
                                       std::pair{500, "Google answered with an error (500)."}})
        EXPECT_EQ(GoogleReadTools::refusalLine(status, u"a@x.org"_s), QString::fromLatin1(line));

    auto fake = std::make_shared<FakeGoogleGet>();
    // The body is valid JSON, but its id is a number, so it is the decoding of the message that
    // fails, not the parsing.
    fake->script = [](const QString &, const QString &) { return okJson(R"({"id":5})"); };
    EXPECT_EQ(frameCall({u"a@x.org"_s}, "gmail_read_message", R"({"id":"m"})", fake),
              (GoogleToolResult{u"Google's answer couldn't be read."_s, true}));
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void and would not fit the script.
    fake->script = [](const QString &, const QString &) -> GoogleReadTools::Answer { throw std::runtime_error("offline"); };
    EXPECT_EQ(frameCall({u"a@x.org"_s}, "gmail_read_message", R"({"id":"m"})", fake),
              (GoogleToolResult{u"Couldn't reach Google."_s, true}));
}

TEST(GoogleReadToolsFrameTest, OnlyGoogleReadPathsMayCarryAToken)
{
    // Host and path have to match as a pair: the Gmail path is refused on the www host. Dot
    // segments are refused, also when written as %2E%2E, because a path that starts under
    // calendars could otherwise resolve to the drive API. An escaped @ in a calendar id is fine,
    // and a URL without a host is not.
    const struct
    {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://gmail.googleapis.com/gmail/v1/users/me/messages?q=x", true},
        {"https://www.googleapis.com/calendar/v3/calendars/a%40b/events", true},
        {"http://gmail.googleapis.com/gmail/v1/users/me/messages", false},
        {"https://gmail.googleapis.com/gmail/v1/users/other/messages", false},
        {"https://gmail.googleapis.com/upload/gmail/v1/users/me/messages", false},
        {"https://www.googleapis.com/drive/v3/files", false},
        {"https://www.googleapis.com/gmail/v1/users/me/messages", false},
        {"https://evil.example/gmail/v1/users/me/messages", false},
        {"https://www.googleapis.com/calendar/v3/calendars/../../drive/v3/files", false},
        {"https://www.googleapis.com/calendar/v3/calendars/%2E%2E/events", false},
        {"https://www.googleapis.com/calendar/v3/calendars/./events", false},
        {"https:/gmail/v1/users/me/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GoogleReadTools::requestURL(QUrl::fromEncoded(c.url)), c.allowed) << c.url;
    EXPECT_TRUE(GoogleReadTools::requestURL(GoogleReadTools::profileURL()));
    EXPECT_EQ(GoogleReadTools::emailAddress(R"({"emailAddress":"a@x.org","messagesTotal":3})"), u"a@x.org"_s);
    // An address of the wrong type and a body that isn't JSON both give no address; neither may
    // throw.
    EXPECT_FALSE(GoogleReadTools::emailAddress(R"({"emailAddress":1})"));
    EXPECT_FALSE(GoogleReadTools::emailAddress("<html>"));
}

TEST(GoogleReadToolsFrameTest, HtmlBecomesPlainText)
{
    // Entities are decoded in one pass, so &amp;lt; ends as &lt; and not as <. The numeric entity
    // 39 is decoded while 169 stays as written. Style, script and head vanish with their contents,
    // whatever the case of the tag. Runs of line breaks shrink to at most one blank line: the
    // three br tags after a leave two newlines.
    const struct
    {
        QString html;
        QString text;
    } cases[] = {
        {u"<p>Hi&amp;bye</p><p>x</p>"_s, u"Hi&bye\nx"_s},
        {u"<style type=x>p{}</style >a<SCRIPT>1</SCRIPT><head><title>t</title></head>"_s, u"a"_s},
        {u"a<br/><br><BR /><div>b</div>\n\n\nc"_s, u"a\n\nb\n\nc"_s},
        {u"&amp;lt; &lt;b&gt; &quot;q&quot; &#39;s&apos; &#169;<!-- x\n -->"_s, u"&lt; <b> \"q\" 's' &#169;"_s},
        {u"  one \t\ntwo&nbsp;  \n "_s, u"one\ntwo"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GoogleReadTools::textFromHTML(c.html), c.text) << c.html.toStdString();
}

TEST(GoogleReadToolsFrameTest, QueryValuesNeverCarryARawPlus)
{
    // Many servers read a raw plus in a query as a space, which would change the search, so it
    // must go out as %2B and a space as %20. Repeated names are kept in the order given.
    QUrl url(u"https://gmail.googleapis.com/gmail/v1/users/me/messages"_s);
    GoogleReadTools::setQuery(url, {{u"q"_s, u"a+b c&d=é/"_s}, {u"q"_s, u"2"_s}});
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              u"https://gmail.googleapis.com/gmail/v1/users/me/messages?q=a%2Bb%20c%26d%3D%C3%A9%2F&q=2"_s);
}

} // namespace
} // namespace quorvel::test
