#include "SafeLinkOpener.h"
#include "LogCapture.h"

#include <QtCore/QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

struct LinkCase
{
    const char *name;
    const char16_t *address;
    SafeLinkOpener::Verdict verdict;
};

class SafeLinkOpenerTable : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(SafeLinkOpenerTable, OpensOnlyWebLinksWithAHostAndTheAppsNoteLinks)
{
    QList<QUrl> launched;
    SafeLinkOpener opener([&](const QUrl &url) {
        launched.append(url);
        return true;
    });
    test::LogCapture log;
    const QUrl url(QString::fromUtf16(GetParam().address));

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
        LinkCase{"https", u"https://example.com/page?q=secret", Verdict::allowed},
        LinkCase{"httpUpperCaseScheme", u"HTTP://example.com/a", Verdict::allowed},
        LinkCase{"httpsWithPort", u"https://example.com:8443/x", Verdict::allowed},
        LinkCase{"userInfo", u"https://secret:pw@evil.example/", Verdict::userInfo},
        LinkCase{"userNameOnly", u"https://secret@evil.example/", Verdict::userInfo},
        LinkCase{"noHost", u"https:///secret/path", Verdict::noHost},
        LinkCase{"hostless", u"https:secret", Verdict::noHost},
        LinkCase{"file", u"file:///etc/secret", Verdict::badScheme},
        LinkCase{"javascript", u"javascript:alert('secret')", Verdict::badScheme},
        LinkCase{"data", u"data:text/html,<b>secret</b>", Verdict::badScheme},
        LinkCase{"ftp", u"ftp://evil.example/secret", Verdict::badScheme},
        LinkCase{"relative", u"/secret/path", Verdict::badScheme},
        LinkCase{"empty", u"", Verdict::badScheme},
        LinkCase{"appNoteLink", u"quorvel://open/note/8E1D7A0B-5C3E-4F7A-9B1D-2E6F8A9C0D1E", Verdict::allowed},
        LinkCase{"appCallback", u"quorvel://auth/callback?code=secret", Verdict::unknownAppHost},
        LinkCase{"appCalendarCallback", u"quorvel://calendar?connected=true&error=secret", Verdict::unknownAppHost},
        LinkCase{"appUnknownHost", u"quorvel://settings/secret", Verdict::unknownAppHost},
        LinkCase{"appNoHost", u"quorvel:secret", Verdict::noHost}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SafeLinkOpenerTest, ADesktopThatOpensNothingIsReported)
{
    SafeLinkOpener opener([](const QUrl &) { return false; });
    EXPECT_FALSE(opener.open(QUrl(u"https://example.com"_s)));
}

TEST(SafeLinkOpenerTest, TheBrowserOpenerThrowsWhenALinkIsNotOpened)
{
    bool desktopAnswers = true;
    QList<QUrl> launched;
    SafeLinkOpener opener([&](const QUrl &url) {
        launched.append(url);
        return desktopAnswers;
    });
    const auto openInBrowser = opener.browserOpener();

    openInBrowser(QUrl(u"https://project.example/auth/v1/authorize?provider=google"_s));
    EXPECT_EQ(launched.size(), 1);

    try {
        openInBrowser(QUrl(u"javascript:alert(1)"_s));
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
    EXPECT_EQ(launched.size(), 2);
}

TEST(SafeLinkOpenerTest, MailDraftsAreBuiltHereAndCannotGainHeadersOrRecipients)
{
    QList<QUrl> launched;
    SafeLinkOpener opener([&](const QUrl &url) {
        launched.append(url);
        return true;
    });

    ASSERT_TRUE(opener.openMailDraft(u"support@example.com"_s, u"Hi & bye?"_s, u"Line one\nbcc=x@evil.example"_s));
    ASSERT_EQ(launched.size(), 1);
    const QUrl draft = launched.constFirst();
    EXPECT_EQ(draft.scheme(), u"mailto"_s);
    EXPECT_EQ(draft.path(), u"support@example.com"_s);
    const QUrlQuery query(draft);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Hi & bye?"_s);
    EXPECT_EQ(query.queryItemValue(u"body"_s, QUrl::FullyDecoded), u"Line one\nbcc=x@evil.example"_s);

    for (const QString &address : {u"a@b.example?bcc=c@d.example"_s, u"a@b.example,c@d.example"_s,
                                   u"a@b.example\r\nBcc: c@d.example"_s, u"nobody"_s, u""_s})
        EXPECT_FALSE(opener.openMailDraft(address)) << address.toStdString();
    EXPECT_EQ(launched.size(), 1);
    // A mail link from content is never opened.
    EXPECT_FALSE(opener.open(QUrl(u"mailto:a@b.example"_s)));
}

} // namespace
} // namespace quorvel
