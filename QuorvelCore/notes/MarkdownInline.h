#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel {

// One stretch of text with the same inline styling. A link keeps its target as data: views open it
// only through the safe-link helper.
struct InlineRun
{
    QString text;
    bool emphasis = false;
    bool strong = false;
    bool code = false;
    QString link;
    bool strikethrough = false;

    friend bool operator==(const InlineRun &, const InlineRun &) = default;
};

struct StyledText
{
    QList<InlineRun> runs;

    QString plainText() const;
    friend bool operator==(const StyledText &, const StyledText &) = default;
};

namespace MarkdownInline {

// Reads inline-only Markdown (emphasis, strong emphasis, strikethrough, inline code, links, entity
// references; images give their alt text; no block syntax), keeping whitespace and line breaks as they
// are. Emphasis and strong emphasis pair by CommonMark's delimiter rules; strikethrough is `~~…~~`; the
// entities &amp; &lt; &gt; &quot; and numeric ones are decoded; images are never loaded. Links nested in
// link labels are read 32 deep, deeper brackets stay text. Never fails: text it cannot read comes back
// unstyled.
StyledText attributedInlineMarkdown(const QString &text);

} // namespace MarkdownInline

} // namespace quorvel
