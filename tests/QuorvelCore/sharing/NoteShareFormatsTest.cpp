/*
 * Checks three text conversions with tables of cases: web addresses to note ids, shared note text
 * to the user's own words, and markdown to clipboard text and HTML. Each test walks its table and
 * attaches the input to the failure message, so a broken row can be found at once. An absent
 * optional in a row means the conversion must yield nothing, which is kept apart from an empty
 * string.
 */
#include "sharing/NoteClipboardFormat.h"
#include "sharing/NoteLink.h"
#include "sharing/NoteShareText.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

const QString noteIdText = QStringLiteral("6f1c2d3e-0000-4000-8000-0000000000c1");

TEST(NoteLink, readsBothFormsAndRefusesEverythingElse)
{
    // The host is taken from NoteLink itself, so the web cases stay valid if it changes.
    const QString host = NoteLink::webHost();
    const QUuid id = QUuid::fromString(noteIdText);
    // Scheme, host and id ignore case, but the path does not: "/Note/" is refused. In the quorvel
    // form "open" is the host and the path starts at /note/, while the web form carries
    // /open/note/ in its path. One trailing slash, a query and a fragment are tolerated. A port,
    // even 443, user info, plain http, another host or an extra path segment makes the link
    // invalid.
    const struct
    {
        QString url;
        bool accepted;
    } cases[] = {
        {QStringLiteral("quorvel://open/note/") + noteIdText, true},
        {QStringLiteral("QUORVEL://OPEN/note/") + noteIdText, true},
        {QStringLiteral("quorvel://open/note/") + noteIdText.toUpper(), true},
        {QStringLiteral("quorvel://open/Note/") + noteIdText, false},
        {QStringLiteral("quorvel://note/open/") + noteIdText, false},
        {QStringLiteral("quorvel://note/") + noteIdText, false},
        {QStringLiteral("https://%1/open/note/").arg(host) + noteIdText, true},
        {QStringLiteral("https://%1/open/note/%2/").arg(host, noteIdText), true},
        {QStringLiteral("https://%1/open/note/%2?from=mail#top").arg(host, noteIdText), true},
        {QStringLiteral("https://%1:443/open/note/").arg(host) + noteIdText, false},
        {QStringLiteral("https://me@%1/open/note/").arg(host) + noteIdText, false},
        {QStringLiteral("https://me:pw@%1/open/note/").arg(host) + noteIdText, false},
        {QStringLiteral("http://%1/open/note/").arg(host) + noteIdText, false},
        {QStringLiteral("https://example.com/open/note/") + noteIdText, false},
        {QStringLiteral("https://%1/open/note/").arg(host), false},
        {QStringLiteral("https://%1/open/note/%2/more").arg(host, noteIdText), false},
        {QStringLiteral("https://%1/open/note/not-a-uuid").arg(host), false},
        {QStringLiteral("https://%1/note/").arg(host) + noteIdText, false},
    };
    for (const auto &c : cases) {
        const std::optional<QUuid> got = NoteLink::noteId(QUrl(c.url));
        if (c.accepted)
            EXPECT_EQ(got, id) << c.url.toStdString();
        else
            EXPECT_FALSE(got) << c.url.toStdString();
    }
}

TEST(NoteShareText, keepsOnlyTheUsersOwnWords)
{
    const QUrl link(QStringLiteral("https://example.com/post"));
    // A heading is dropped only as the first non-blank line; further down it is the user's text. A
    // line consisting of the address goes only when that same link is passed in, and surrounding
    // blanks and a CRLF ending do not hide it. The footer line needs its closing asterisk to count
    // as one, and a 🔗 inside a sentence is kept.
    const struct
    {
        const char *text;
        std::optional<QUrl> link;
        std::optional<const char *> expected;
    } cases[] = {
        {"# A title\n🔗 **Link:** https://example.com/post\n---\n*Shared from Safari*", link, std::nullopt},
        {"\n  # Title\nMy thoughts\n---\n*Shared from Safari*", link, "My thoughts"},
        {"Intro line\n# A heading further down", std::nullopt, "Intro line\n# A heading further down"},
        {"Look at this 🔗 later", std::nullopt, "Look at this 🔗 later"},
        {"My words\r\n  https://example.com/post  ", link, "My words"},
        {"My words\nhttps://example.com/post", std::nullopt, "My words\nhttps://example.com/post"},
        {"   ", std::nullopt, std::nullopt},
        {"*Shared from nowhere\nkept", std::nullopt, "*Shared from nowhere\nkept"},
    };
    for (const auto &c : cases) {
        const std::optional<QString> got = NoteShareText::userNote(QString::fromUtf8(c.text), c.link);
        // When nothing of the user's own remains, the result must be nullopt, so a caller need not
        // test for an empty string.
        if (c.expected)
            EXPECT_EQ(got, QString::fromUtf8(*c.expected)) << c.text;
        else
            EXPECT_FALSE(got) << c.text;
    }
}

TEST(NoteClipboardFormat, rendersPlainTextAndHtml)
{
    // Non-blank input yields HTML that starts with this charset tag, so it is added once at the
    // comparison and left out of the table.
    const QString meta = QStringLiteral("<meta charset=\"utf-8\">");
    // Headings of one or two marks both become h2. Plain text puts a blank line between a
    // paragraph and a following list, but none after a heading or between two lists. A nested item
    // stays in the same ul with a 20px margin and gets three spaces in plain text. Typed numbers
    // such as "3." survive in plain text but are not written into the ol. Unclosed markers stay as
    // typed.
    const struct
    {
        const char *markdown;
        const char *plain;
        std::optional<const char *> html;
    } cases[] = {
        {"", "", std::nullopt},
        {"  \n ", "", std::nullopt},
        {"# Title\nSome text", "Title\nSome text", "<h2>Title</h2><p>Some text</p>"},
        {"Para\n- item", "Para\n\n• item", "<p>Para</p><ul><li>item</li></ul>"},
        {"- a\n- b\n1. c", "• a\n• b\n1. c", "<ul><li>a</li><li>b</li></ul><ol><li>c</li></ol>"},
        {"- a\n  - b", "• a\n   • b", "<ul><li>a</li><li style=\"margin-left:20px\">b</li></ul>"},
        {"3. third\n4. fourth", "3. third\n4. fourth", "<ol><li>third</li><li>fourth</li></ol>"},
        {"A & <b> \"q\" 'x'", "A & <b> \"q\" 'x'", "<p>A &amp; &lt;b&gt; &quot;q&quot; 'x'</p>"},
        {"**bold** and *it*", "bold and it", "<p><strong>bold</strong> and <em>it</em></p>"},
        {"see [label](https://e.com/?a=1&b=2)", "see label", "<p>see <a href=\"https://e.com/?a=1&amp;b=2\">label</a></p>"},
        {"**unclosed", "**unclosed", "<p>**unclosed</p>"},
        {"## Plan\nFirst\n\nSecond", "Plan\nFirst\n\nSecond", "<h2>Plan</h2><p>First</p><p>Second</p>"},
    };
    for (const auto &c : cases) {
        const NoteClipboardFormat::Items items = NoteClipboardFormat::items(QString::fromUtf8(c.markdown));
        EXPECT_EQ(items.plain, QString::fromUtf8(c.plain)) << c.markdown;
        if (c.html)
            EXPECT_EQ(items.html, meta + QString::fromUtf8(*c.html)) << c.markdown;
        else
            EXPECT_FALSE(items.html) << c.markdown;
    }
}

} // namespace

TEST(NoteClipboardFormat, onlyWebAndMailLinksBecomeAnchors)
{
    // Web and mailto targets become anchors; with another scheme just the label is left. The first
    // row has a parenthesis inside its target, so the link must end at the outer one, or a stray
    // ")" would follow the x. Scheme matching ignores case, and the HTTP row comes out with a
    // lower-case http.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("[x](javascript:alert(1))"), QStringLiteral("x")},
        {QStringLiteral("[x](data:text/html,hi)"), QStringLiteral("x")},
        {QStringLiteral("[x](mailto:a@b.org)"), QStringLiteral("<a href=\"mailto:a@b.org\">x</a>")},
        {QStringLiteral("[x](https://example.org/a)"), QStringLiteral("<a href=\"https://example.org/a\">x</a>")},
        {QStringLiteral("[x](HTTP://example.org)"), QStringLiteral("<a href=\"http://example.org\">x</a>")},
    };
    for (const auto &[markdown, html] : cases)
        EXPECT_EQ(NoteClipboardFormat::inlineHTML(markdown), html) << markdown.toStdString();
}
