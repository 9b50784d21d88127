#pragma once

#include <QtCore/QString>

namespace quorvel {

// The general clipboard as the note page's copy commands use it.
namespace NotePasteboard {

// The text trimmed of white space and line breaks at both ends, as plain text only.
void copyPlainText(const QString &text);
// Markdown as HTML (when it has any block) and plain text, both on the clipboard at once.
void copyMarkdownToPasteboard(const QString &markdown);

} // namespace NotePasteboard

} // namespace quorvel
