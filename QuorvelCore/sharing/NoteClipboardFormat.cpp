/*
 * Renders Markdown into a plain and an HTML clipboard text. items() parses the blocks once and
 * gives the same list to plainText and htmlText. Both walk it in order and depend on what came
 * before: plainText to place blank lines, htmlText to open and close lists. Both take the text
 * inside a block from MarkdownInline, so they agree on what counts as inline markup.
 */
#include "sharing/NoteClipboardFormat.h"

#include "notes/MarkdownInline.h"
#include "support/TextRules.h"

#include <QtCore/QUrl>

namespace quorvel {

namespace NoteClipboardFormat {

namespace {

QString escapedForClipboardHtml(QString text)
{
    // The ampersand has to go first. If "<" were replaced earlier, its "&lt;" would be turned into
    // "&amp;lt;" and paste as visible code.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

QString clipboardListIndent(int depth)
{
    // Three spaces a level, so depth 2 indents by six; a negative depth counts as 0.
    return QStringLiteral("   ").repeated(std::max(depth, 0));
}

bool isClipboardListBlock(MarkdownBlock::Kind kind)
{
    return kind == MarkdownBlock::Kind::bullet || kind == MarkdownBlock::Kind::numbered;
}

} // namespace

Items items(const QString &markdown)
{
    const QList<MarkdownBlock> blocks = MarkdownBlockParser::parse(markdown);
    if (!blocks.isEmpty())
        return {plainText(blocks), htmlText(blocks)};
    return {trimmedWhitespaceAndNewlines(inlinePlainText(markdown)), std::nullopt};
}

QString inlinePlainText(const QString &text)
{
    return MarkdownInline::attributedInlineMarkdown(text).plainText();
}

QString plainText(const QList<MarkdownBlock> &blocks)
{
    QStringList lines;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const MarkdownBlock &block = blocks[i];
        // Kind of the preceding block, empty for the first one. An empty optional equals no kind,
        // so the first line never gets a gap.
        const std::optional<MarkdownBlock::Kind> before = i > 0 ? std::optional(blocks[i - 1].kind) : std::nullopt;
        // A heading gets a blank line before it unless it comes first, a list item only after a
        // paragraph, and a paragraph after a list item or another paragraph but not after a
        // heading. So paragraph A, bullets x and y and paragraph B give the lines "A", "", "• x",
        // "• y", "", "B".
        bool gap = false;
        QString line;
        switch (block.kind) {
        case MarkdownBlock::Kind::h2:
        case MarkdownBlock::Kind::h3:
            gap = before.has_value();
            line = inlinePlainText(block.text);
            break;
        case MarkdownBlock::Kind::bullet:
            gap = before == MarkdownBlock::Kind::paragraph;
            line = clipboardListIndent(block.depth) + QStringLiteral("• ") + inlinePlainText(block.text);
            break;
        case MarkdownBlock::Kind::numbered:
            gap = before == MarkdownBlock::Kind::paragraph;
            line = clipboardListIndent(block.depth) + QString::number(block.index) + QStringLiteral(". ")
                + inlinePlainText(block.text);
            break;
        case MarkdownBlock::Kind::paragraph:
            gap = before && (isClipboardListBlock(*before) || *before == MarkdownBlock::Kind::paragraph);
            line = inlinePlainText(block.text);
            break;
        }
        if (gap)
            lines.append(QString());
        lines.append(line);
    }
    return trimmedWhitespaceAndNewlines(lines.join(QLatin1Char('\n')));
}

QString htmlText(const QList<MarkdownBlock> &blocks)
{
    QString body;
    QString openList; // "ul", "ol" or empty
    // Does nothing when no list is open, so the heading and paragraph branches can call it
    // unconditionally.
    const auto closeList = [&] {
        if (!openList.isEmpty())
            body += QStringLiteral("</") + openList + QLatin1Char('>');
        openList.clear();
    };
    for (const MarkdownBlock &block : blocks) {
        switch (block.kind) {
        case MarkdownBlock::Kind::h2:
            closeList();
            body += QStringLiteral("<h2>") + inlineHTML(block.text) + QStringLiteral("</h2>");
            break;
        case MarkdownBlock::Kind::h3:
            closeList();
            body += QStringLiteral("<h3>") + inlineHTML(block.text) + QStringLiteral("</h3>");
            break;
        case MarkdownBlock::Kind::paragraph:
            closeList();
            body += QStringLiteral("<p>") + inlineHTML(block.text) + QStringLiteral("</p>");
            break;
        case MarkdownBlock::Kind::bullet:
        case MarkdownBlock::Kind::numbered: {
            const QString list = block.kind == MarkdownBlock::Kind::bullet ? QStringLiteral("ul") : QStringLiteral("ol");
            // Neighbouring items of one kind share a list; a change from bullet to numbered closes
            // the ul before the ol opens. Deeper items do not open inner lists: depth shows as a
            // left margin, 40px at depth 2.
            if (openList != list) {
                closeList();
                body += QLatin1Char('<') + list + QLatin1Char('>');
                openList = list;
            }
            body += block.depth < 1 ? QStringLiteral("<li>")
                                    : QStringLiteral("<li style=\"margin-left:%1px\">").arg(block.depth * 20);
            body += inlineHTML(block.text) + QStringLiteral("</li>");
            break;
        }
        }
    }
    // A list that ends the note has no following block to close it.
    closeList();
    return QStringLiteral("<meta charset=\"utf-8\">") + body;
}

QString inlineHTML(const QString &text)
{
    QString html;
    for (const InlineRun &run : MarkdownInline::attributedInlineMarkdown(text).runs) {
        // Escaping comes before wrapping, or the tags added below would be escaped as well. Each
        // wrapper encloses the previous ones, so a run that is both code and strong gets code
        // inside strong.
        QString piece = escapedForClipboardHtml(run.text);
        if (run.code)
            piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
        if (run.emphasis)
            piece = QStringLiteral("<em>") + piece + QStringLiteral("</em>");
        if (run.strong)
            piece = QStringLiteral("<strong>") + piece + QStringLiteral("</strong>");
        if (run.strikethrough)
            piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
        // Only web and mail addresses become live anchors: a pasted javascript: or data: link would run.
        const QUrl link(run.link);
        const QString scheme = link.scheme().toLower();
        if (!run.link.isEmpty() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto")) {
            // Encoding the URL does not remove what is special in HTML: the "&" between query
            // parameters stays and needs escaping inside the attribute.
            const QString address = link.toString(QUrl::FullyEncoded);
            piece = QStringLiteral("<a href=\"") + escapedForClipboardHtml(address) + QStringLiteral("\">") + piece
                + QStringLiteral("</a>");
        }
        html += piece;
    }
    return html;
}

} // namespace NoteClipboardFormat

} // namespace quorvel
