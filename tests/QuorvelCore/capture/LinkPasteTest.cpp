/*
 * Checks how a web link is recognised in text, found again after a paste, and shortened for
 * display. A paste is worked out by comparing the field's text before and after the change; what
 * was inserted must be a link on its own, and the result pairs it with the text that remains. Each
 * test walks a table of cases and names the failing case in its message.
 */
#include "capture/LinkPaste.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// An empty link means the text must be refused; otherwise it holds the address as QUrl writes it
// back.
struct LinkCase
{
    const char *name;
    QString text;
    std::optional<QString> link;
};

TEST(LinkPaste, AcceptsOnlyWrittenOutWebLinksWithAHost)
{
    const QList<LinkCase> cases = {
        {"surrounded by blanks and a line break", u"  https://example.com/a?b=1 \n"_s, u"https://example.com/a?b=1"_s},
        {"upper-case scheme", u"HTTPS://example.com/x"_s, u"https://example.com/x"_s},
        {"plain http", u"http://example.com"_s, u"http://example.com"_s},
        {"bare host", u"example.com"_s, std::nullopt},
        {"www without scheme", u"www.example.com/page"_s, std::nullopt},
        {"ftp", u"ftp://example.com/file"_s, std::nullopt},
        {"https without host", u"https:///path"_s, std::nullopt},
        {"space inside", u"https://example.com/a b"_s, std::nullopt},
        {"no-break space inside", u"https://example.com/a\u00A0b"_s, std::nullopt},
        {"empty", u""_s, std::nullopt},
        {"blanks only", u" \n\t"_s, std::nullopt},
    };
    for (const LinkCase &c : cases) {
        const std::optional<QUrl> url = LinkPaste::link(c.text);
        // Has to come first: once both sides agree on having a value, c.link can be dereferenced
        // below.
        ASSERT_EQ(url.has_value(), c.link.has_value()) << c.name;
        if (url)
            EXPECT_EQ(url->toString(), *c.link) << c.name;
    }
}

// The two texts are the whole field before and after the change; an empty paste means the change
// was not a lone link.
struct PasteCase
{
    const char *name;
    QString before;
    QString after;
    std::optional<LinkPaste::Paste> paste;
};

TEST(LinkPaste, FindsTheLinkAPasteInserted)
{
    const QUrl link(u"https://example.com/read"_s);
    const QList<PasteCase> cases = {
        {"into an empty field", u""_s, u"https://example.com/read"_s, LinkPaste::Paste{link, u""_s}},
        {"between two words", u"read  later"_s, u"read https://example.com/read later"_s,
         LinkPaste::Paste{link, u"read later"_s}},
        {"with a trailing line break", u"note: "_s, u"note: https://example.com/read\n"_s,
         LinkPaste::Paste{link, u"note:"_s}},
        {"link and a word", u""_s, u"see https://example.com/read"_s, std::nullopt},
        {"plain text typed", u"hello"_s, u"hello world"_s, std::nullopt},
        {"nothing inserted", u"same"_s, u"same"_s, std::nullopt},
        {"repeated letters stay apart", u"aa"_s, u"ahttps://example.com/reada"_s, LinkPaste::Paste{link, u"a a"_s}},
    };
    for (const PasteCase &c : cases)
        EXPECT_EQ(LinkPaste::pastedLink(c.before, c.after), c.paste) << c.name;
}

TEST(LinkPaste, ShortFormsDropWwwAndABarePath)
{
    const QList<std::tuple<QString, QString, QString>> cases = {
        {u"https://www.example.com/"_s, u"example.com"_s, u"example.com"_s},
        {u"https://WWW.Example.com/a/b"_s, u"example.com"_s, u"example.com/a/b"_s},
        {u"https://news.example.com"_s, u"news.example.com"_s, u"news.example.com"_s},
        {u"https://wwwx.example.com/p"_s, u"wwwx.example.com"_s, u"wwwx.example.com/p"_s},
    };
    for (const auto &[address, host, shortLink] : cases) {
        const QUrl url(address);
        EXPECT_EQ(LinkPaste::displayHost(url), host) << address.toStdString();
        EXPECT_EQ(LinkPaste::displayLink(url), shortLink) << address.toStdString();
    }
    // Without a host the whole address stands in.
    EXPECT_EQ(LinkPaste::displayHost(QUrl(u"mailto:ada@example.com"_s)), u"mailto:ada@example.com"_s);
}

} // namespace
} // namespace quorvel
