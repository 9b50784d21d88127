#pragma once

#include "notes/MarkdownBlockParser.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// A note's Markdown (a summary, a translation, an answer) as the two pasteboard flavours. Pure.
namespace NoteClipboardFormat {

struct Items
{
    QString plain;
    // Absent only when the Markdown holds no block at all.
    std::optional<QString> html;

    friend bool operator==(const Items &, const Items &) = default;
};

Items items(const QString &markdown);
QString plainText(const QList<MarkdownBlock> &blocks);
// "<meta charset="utf-8">" and the blocks as h2, h3, p, ul and ol elements, nothing between them.
QString htmlText(const QList<MarkdownBlock> &blocks);
// One block's inline Markdown as escaped HTML (code, em, strong, s, then the link outermost); only http, https
// and mailto links become anchors, any other link stays plain text.
QString inlineHTML(const QString &text);
// One block's inline Markdown without its markers; a link keeps only its label.
QString inlinePlainText(const QString &text);

} // namespace NoteClipboardFormat

} // namespace quorvel
