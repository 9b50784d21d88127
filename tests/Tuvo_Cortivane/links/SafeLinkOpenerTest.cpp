/*
 * Runs a link opener with lambdas standing in for the desktop: one records an address and says
 * whether it was taken, an optional second one says whether a program handles a scheme. A table
 * sends addresses through the static check and through open() and expects the two to agree. The
 * later tests cover the other ways in, such as the app's own claude-cli link, mail drafts, folders
 * and a browser callback that throws. Much rests on the list of launched addresses, because an
 * address found there has left the app whatever the return value says.
 */
#include "SafeLinkOpener.h"
#include "LogCapture.h"

#include <functional>

#include <QtCore/QUrlQuery>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// One row of the table. The name becomes the last part of the test's name, so it must be unique
// and made of letters and digits.
struct SafeLinkCase
{
    const char *name;
    const char16_t *address;
    SafeLinkOpener::Verdict verdict;
};

class SafeLinkOpenerTable : public ::testing::TestWithParam<SafeLinkCase>
{
};

TEST_P(SafeLinkOpenerTable, OpensOnlyWebLinksWithAHostAndTheAppsNoteLinks)
{
    QList<QUrl> launched;
    // This launcher takes whatever it gets, so a false from open() has to come from the opener's
    // own judgement.
    SafeLinkOpener opener([&](const QUrl &url) {
        launched.append(url);
        return true;
    });
    // Has to exist before the calls below, or the lines they log would not be captured.
    test::LogCapture log;
    const QUrl url(QString::fromUtf16(GetParam().address));

    // check() gives the reason and open() just a yes or no, so both are asked about the same
    // address to keep them from drifting apart.
    EXPECT_EQ(SafeLinkOpener::check(url), GetParam().verdict);
    const bool allowed = GetParam().verdict == SafeLinkOpener::Verdict::allowed;
    EXPECT_EQ(opener.open(url), allowed);
    EXPECT_EQ(launched.size(), allowed ? 1 : 0);
    if (!allowed) {
        // Refused and logged, but never with the address (it may carry a token).
        ASSERT_FALSE(log.lines().isEmpty());
        for (const QString &line : log.lines()) {
            EXPECT_TRUE(line.contains(u"refused a link"_s)) << line.toStdString();
            EXPECT_FALSE(line.contains(u"secret"_s)) << line.toStdString();
            EXPECT_FALSE(line.contains(u"evil"_s)) << line.toStdString();
        }
    }
}

using Verdict = SafeLinkOpener::Verdict;

INSTANTIATE_TEST_SUITE_P(
    Links, SafeLinkOpenerTable,
    ::testing::Values(
        SafeLinkCase{"https", u"https://example.com/page?q=secret", Verdict::allowed},
        SafeLinkCase{"httpUpperCaseScheme", u"HTTP://example.com/a", Verdict::allowed},
        SafeLinkCase{"httpsWithPort", u"https://example.com:8443/x", Verdict::allowed},
        SafeLinkCase{"userInfo", u"https://secret:pw@evil.example/", Verdict::userInfo},
        SafeLinkCase{"userNameOnly", u"https://secret@evil.example/", Verdict::userInfo},
        SafeLinkCase{"noHost", u"https:///secret/path", Verdict::noHost},
        SafeLinkCase{"hostless", u"https:secret", Verdict::noHost},
        SafeLinkCase{"file", u"file:///etc/secret", Verdict::badScheme},
        SafeLinkCase{"javascript", u"javascript:alert('secret')", Verdict::badScheme},
        SafeLinkCase{"data", u"data:text/html,<b>secret</b>", Verdict::badScheme},
        SafeLinkCase{"ftp", u"ftp://evil.example/secret", Verdict::badScheme},
        SafeLinkCase{"relative", u"/secret/path", Verdict::badScheme},
        SafeLinkCase{"empty", u"", Verdict::badScheme},
        SafeLinkCase{"appNoteLink", u"quorvel://open/note/8E1D7A0B-5C3E-4F7A-9B1D-2E6F8A9C0D1E", Verdict::allowed},
        SafeLinkCase{"appCallback", u"quorvel://auth/callback?code=secret", Verdict::unknownAppHost},
        SafeLinkCase{"appCalendarCallback", u"quorvel://calendar?connected=true&error=secret", Verdict::unknownAppHost},
        SafeLinkCase{"appUnknownHost", u"quorvel://settings/secret", Verdict::unknownAppHost},
        SafeLinkCase{"appNoHost", u"quorvel:secret", Verdict::noHost},
        SafeLinkCase{"claudeCodeFromContent", u"claude-cli://open?q=secret", Verdict::badScheme}),
    [](const auto &info) { return std::string(info.param.name); });

// The method called tells the opener where a link came from: open() and openText() take links from
// content, openAppLink() takes the app's own. The same address must fail through the first two and
// work through the third.
TEST(SafeLinkOpenerTest, TheClaudeCodeLinkOpensOnlyAsTheAppsOwnAndOnlyWithAHandler)
{
    QList<QUrl> launched;
    QStringList asked;
    // Captured by reference, so changing it between calls changes what the same opener is told.
    bool installed = false;
    SafeLinkOpener opener(
        [&](const QUrl &url) {
            launched.append(url);
            return true;
        },
        [&](const QString &scheme) {
            asked.append(scheme);
            return installed;
        });
    const QUrl handover(u"claude-cli://open?q=Use%20the%20Tuvo%20hand-off%20aaaaaaaa-0000-4000-8000-0000000000a1"_s);

    // Content can never open it, handler or not.
    installed = true;
    EXPECT_FALSE(opener.open(handover));
    EXPECT_FALSE(opener.openText(handover.toString()));
    EXPECT_TRUE(launched.isEmpty());

    installed = false;
    EXPECT_FALSE(opener.openAppLink(handover)) << "nothing handles claude-cli: the caller copies the prompt";
    // One entry proves two things: the content calls above were refused without asking for a
    // handler, and openAppLink() asked once, with the bare scheme name.
    EXPECT_EQ(asked, QStringList{u"claude-cli"_s});
    EXPECT_TRUE(launched.isEmpty());

    installed = true;
    EXPECT_TRUE(opener.openAppLink(handover));
    // Compares the whole address, so the encoded prompt in the query has to arrive unaltered.
    EXPECT_EQ(launched, QList<QUrl>{handover});

    // Only the hand-off link is the app's own.
    for (const char16_t *other : {u"https://example.com/", u"claude-cli://run?cmd=rm", u"claude-cli://evil@open?q=x",
                                  u"claude-cli://open/path?q=x", u"file:///etc/passwd"})
        EXPECT_FALSE(opener.openAppLink(QUrl(QString::fromUtf16(other)))) << QString::fromUtf16(other).toStdString();
    EXPECT_EQ(launched.size(), 1);
}

// The address passes the check here, so the false must be the launcher's own answer handed back to
// the caller.
TEST(SafeLinkOpenerTest, ADesktopThatOpensNothingIsReported)
{
    SafeLinkOpener opener([](const QUrl &) { return false; });
    EXPECT_FALSE(opener.open(QUrl(u"https://example.com"_s)));
}

// Every way of handing something to the desktop says, once, when nothing opened: refused, no program for its
// scheme, or the desktop did not take it; a caller that says it in its own words is not said for again.
TEST(SafeLinkOpenerTest, EveryHandOffThatOpensNothingSaysSoOnce)
{
    bool desktopTakes = false;
    bool handled = true;
    SafeLinkOpener opener([&](const QUrl &) { return desktopTakes; }, [&](const QString &) { return handled; });
    // The spy gathers the signals in order; the first argument of each is the sentence for the
    // user.
    QSignalSpy said(&opener, &SafeLinkOpener::notOpened);
    using Report = SafeLinkOpener::NotOpened;
    const struct
    {
        const char *what;
        // Takes the report mode as an argument so that one row can be run both ways, with the
        // opener speaking and with the caller speaking.
        std::function<bool(Report)> hand;
        bool refused;
    } cases[] = {
        {"a web link", [&](Report r) { return opener.open(QUrl(u"https://example.com/a"_s), r); }, false},
        {"a link of content", [&](Report r) { return opener.open(QUrl(u"file:///etc/passwd"_s), r); }, true},
        {"a mail draft", [&](Report r) { return opener.openMailDraft(u"a@b.example"_s, {}, {}, r); }, false},
        {"a hand-off to Claude Code", [&](Report r) { return opener.openAppLink(QUrl(u"claude-cli://open?q=x"_s), r); }, false},
        {"a chat in Claude",
         [&](Report r) {
             return opener.openClaudeResume(QUrl(u"claude://resume?session=2b5a1c9e-0000-4000-8000-000000000001"_s), r);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // First the desktop turns the address down, then no program is known for its scheme. The
        // file link is refused in both rounds, and still one sentence is expected each time.
        for (const bool noProgram : {false, true}) {
            handled = !noProgram;
            said.clear();
            EXPECT_FALSE(c.hand(Report::said));
            // Stops the test here when the count is wrong, because the next line reads the first
            // entry.
            ASSERT_EQ(said.size(), 1);
            EXPECT_FALSE(said.at(0).at(0).toString().isEmpty());
            // The spy keeps adding to its list, so without this the sentence from the call above
            // would be counted again.
            said.clear();
            EXPECT_FALSE(c.hand(Report::callerSays));
            // Leaving the words to the caller silences the signal and nothing else: the call still
            // returned false.
            EXPECT_EQ(said.size(), 0);
        }
    }
    // The loop ends with no handler known; this puts it back so that the folder fails on the
    // desktop's answer.
    handled = true;
    said.clear();
    EXPECT_FALSE(opener.openFolder(u"/tmp"_s));
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), SafeLinkOpener::folderNotOpenedSentence);

    // Opened: nothing said.
    desktopTakes = true;
    said.clear();
    EXPECT_TRUE(opener.open(QUrl(u"https://example.com/a"_s)));
    EXPECT_TRUE(opener.openMailDraft(u"a@b.example"_s));
    EXPECT_TRUE(opener.openFolder(u"/tmp"_s));
    EXPECT_EQ(said.size(), 0);

    // A mail link the desktop "takes" with no mail program set up opens nothing.
    handled = false;
    // The desktop still takes everything at this point, so the false can come from the handler
    // answer alone.
    EXPECT_FALSE(opener.openMailDraft(u"a@b.example"_s));
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), SafeLinkOpener::mailNotOpenedSentence);
}

// The callable from browserOpener() tells of failure by exception, so a caller that ignores
// results cannot take a link for opened. The kind of the error separates a refused address from
// one the desktop did not take.
TEST(SafeLinkOpenerTest, TheBrowserOpenerThrowsWhenALinkIsNotOpened)
{
    bool desktopAnswers = true;
    QList<QUrl> launched;
    SafeLinkOpener opener([&](const QUrl &url) {
        launched.append(url);
        return desktopAnswers;
    });
    // Made once and used for the three calls below; the launcher's answer is looked up at the time
    // of each call.
    const auto openInBrowser = opener.browserOpener();

    openInBrowser(QUrl(u"https://project.example/auth/v1/authorize?provider=google"_s));
    EXPECT_EQ(launched.size(), 1);

    try {
        openInBrowser(QUrl(u"javascript:alert(1)"_s));
        // Reached when nothing was thrown; the macro records the failure and lets the test go on.
        ADD_FAILURE() << "an unsafe address went through";
    } catch (const LinkRefusedError &error) {
        EXPECT_EQ(error.kind(), LinkRefusal::unsafe);
    }
    desktopAnswers = false;
    try {
        openInBrowser(QUrl(u"https://project.example/auth"_s));
        ADD_FAILURE() << "an address nobody opened counted as opened";
    } catch (const LinkRefusedError &error) {
        EXPECT_EQ(error.kind(), LinkRefusal::noHandler);
        EXPECT_EQ(error.sentence(), u"No browser could open the link."_s);
    }
    // The first address and the one the desktop turned down were launched; the javascript one
    // never got that far, or this would be 3.
    EXPECT_EQ(launched.size(), 2);
}

// A draft is built from separate parts, and text in one part must not turn into another field or
// recipient. The samples hold the characters that would do so if they were joined unencoded.
TEST(SafeLinkOpenerTest, MailDraftsAreBuiltHereAndCannotGainHeadersOrRecipients)
{
    QList<QUrl> launched;
    SafeLinkOpener opener(
        [&](const QUrl &url) {
            launched.append(url);
            return true;
        },
        [](const QString &scheme) { return scheme == u"mailto"; });

    ASSERT_TRUE(opener.openMailDraft(u"support@example.com"_s, u"Hi & bye?"_s, u"Line one\nbcc=x@evil.example"_s));
    ASSERT_EQ(launched.size(), 1);
    const QUrl draft = launched.constFirst();
    EXPECT_EQ(draft.scheme(), u"mailto"_s);
    EXPECT_EQ(draft.path(), u"support@example.com"_s);
    const QUrlQuery query(draft);
    // With the ampersand of "Hi & bye?" left unencoded, the subject would end at "Hi " and " bye?"
    // would count as a third field.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Hi & bye?"_s);
    EXPECT_EQ(query.queryItemValue(u"body"_s, QUrl::FullyDecoded), u"Line one\nbcc=x@evil.example"_s);

    // A query, a second recipient after a comma, a line break with a header, and a text with no @
    // sign: each must be refused before the launcher, so the count below stays at 1.
    for (const QString &address : {u"a@b.example?bcc=c@d.example"_s, u"a@b.example,c@d.example"_s,
                                   u"a@b.example\r\nBcc: c@d.example"_s, u"nobody"_s})
        EXPECT_FALSE(opener.openMailDraft(address)) << address.toStdString();
    EXPECT_EQ(launched.size(), 1);

    // Without an address the user picks the recipient; the body still cannot add one.
    ASSERT_TRUE(opener.openMailDraft(QString(), QString(), u"Notes & more?\nto=x@evil.example #1"_s));
    ASSERT_EQ(launched.size(), 2);
    const QUrl unaddressed = launched.constLast();
    EXPECT_EQ(unaddressed.path(), QString());
    const QUrlQuery fields(unaddressed);
    // The empty subject leaves no field behind, so the body is the one item.
    EXPECT_EQ(fields.queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(fields.queryItemValue(u"body"_s, QUrl::FullyDecoded), u"Notes & more?\nto=x@evil.example #1"_s);
    // Checks the encoded form as the mail program gets it. A space has to be %20, since a plus
    // sign in a mailto address stands for itself.
    EXPECT_TRUE(unaddressed.toString(QUrl::FullyEncoded).startsWith(u"mailto:?body=Notes%20%26%20more%3F%0A"_s))
        << unaddressed.toString(QUrl::FullyEncoded).toStdString();
    launched.removeLast();
    // A mail link from content is never opened.
    EXPECT_FALSE(opener.open(QUrl(u"mailto:a@b.example"_s)));
}

} // namespace
} // namespace quorvel
