#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// One display block of light Markdown. Texts keep their inline formatting (bold, italics, links).
// `depth` is set for bullets and numbered items (0 to 2), `index` for numbered items (the number
// written in the source). There is no level-1 heading: "# " lines are h2.
struct MarkdownBlock
{
    enum class Kind { h2, h3, bullet, numbered, paragraph };

    Kind kind = Kind::paragraph;
    QString text;
    int depth = 0;
    qint64 index = 0;

    static MarkdownBlock h2(QString text) { return {Kind::h2, std::move(text), 0, 0}; }
    static MarkdownBlock h3(QString text) { return {Kind::h3, std::move(text), 0, 0}; }
    static MarkdownBlock bullet(QString text, int depth) { return {Kind::bullet, std::move(text), depth, 0}; }
    static MarkdownBlock numbered(QString text, int depth, qint64 index)
    {
        return {Kind::numbered, std::move(text), depth, index};
    }
    static MarkdownBlock paragraph(QString text) { return {Kind::paragraph, std::move(text), 0, 0}; }

    friend bool operator==(const MarkdownBlock &, const MarkdownBlock &) = default;
};

// Line-oriented Markdown without a Markdown library: summaries and answers are drawn block by block,
// and spoken or prompted as plain text. Pure functions; no failure.
namespace MarkdownBlockParser {

QList<MarkdownBlock> parse(QStringView text);
QString plainText(QStringView text);

// The rules of one trimmed line, in the order `parse` tries them after the heading prefixes.
std::optional<QString> bulletText(QStringView line);
struct NumberedItem
{
    qint64 number = 0;
    QString text;
    friend bool operator==(const NumberedItem &, const NumberedItem &) = default;
};
std::optional<NumberedItem> numberedItem(QStringView line);
std::optional<QString> boldLineText(QStringView line);
// Joins the pending lines into at most one paragraph and empties them.
void flushParagraph(QStringList &pendingLines, QList<MarkdownBlock> &blocks);

} // namespace MarkdownBlockParser

} // namespace quorvel
