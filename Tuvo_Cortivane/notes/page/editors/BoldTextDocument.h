#pragma once

#include "BoldMarkdown.h"

class QTextCharFormat;
class QTextDocument;

namespace quorvel {

// Bold Markdown in and out of a QTextDocument: runs become character formats whose weight is bold or
// normal; other attributes (colour, family) are left to the editor showing the document.
bool isBoldFormat(const QTextCharFormat &format);
QTextCharFormat withBold(QTextCharFormat format, bool bold);

// Replaces the whole content; line feeds become paragraph breaks.
void loadBoldMarkdown(QTextDocument *document, const QString &markdown);
// Adjacent characters with one format form one run; a paragraph break between two bold stretches stays
// inside their marks.
QList<TextRun> runsOf(const QTextDocument *document);
QString boldMarkdownOf(const QTextDocument *document);

} // namespace quorvel
