/*
 * Loads bold Markdown into a QTextDocument and reads it back, with a list of TextRun as the step
 * between in both directions. Loading gives each run an explicit weight; reading walks blocks and
 * fragments, joins neighbours of the same style and passes the result to markdownFromRuns.
 */
#include "BoldTextDocument.h"

#include <QtGui/QFont>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

namespace quorvel {

bool isBoldFormat(const QTextCharFormat &format)
{
    // A format that sets no weight counts as plain, and so does any weight below Bold, such as
    // DemiBold.
    return format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::Bold;
}

QTextCharFormat withBold(QTextCharFormat format, bool bold)
{
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

void loadBoldMarkdown(QTextDocument *document, const QString &markdown)
{
    if (!document)
        return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Removing the text leaves one empty block, which could keep the old style; blockStartsBold
    // reads this format when a block has no text.
    cursor.setBlockCharFormat(withBold({}, false));
    for (const TextRun &run : runsFromMarkdown(markdown))
        cursor.insertText(run.text, withBold({}, run.bold));
    cursor.endEditBlock();
}

namespace {

struct DocumentRun
{
    QString text;
    QTextCharFormat format;
    bool bold = false;
};

bool blockStartsBold(const QTextBlock &block)
{
    const QTextBlock::iterator first = block.begin();
    if (first.atEnd())
        return isBoldFormat(block.charFormat());
    return isBoldFormat(first.fragment().charFormat());
}

} // namespace

QList<TextRun> runsOf(const QTextDocument *document)
{
    QList<DocumentRun> runs;
    if (!document)
        return {};
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin()) {
            // The break between paragraphs: inside the marks only when bold text goes on across it.
            const bool bold = !runs.isEmpty() && runs.last().bold && blockStartsBold(block);
            // Bold "a" above bold "b" becomes "**a\nb**", while bold "a" above plain "b" becomes
            // "**a**\nb".
            if (!runs.isEmpty() && runs.last().bold == bold)
                runs.last().text += QLatin1Char('\n');
            else
                runs.append({QStringLiteral("\n"), withBold({}, false), false});
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.length() == 0)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const bool bold = isBoldFormat(format);
            // Plain neighbours join even when their other attributes differ, since only the weight
            // is stored. Bold ones must have equal formats, so bold "a" and "b" in two colours
            // stay two runs and give "**a****b**".
            const bool sameRun = !runs.isEmpty() && runs.last().bold == bold
                                 && (!bold || runs.last().format == format);
            if (sameRun)
                runs.last().text += fragment.text();
            else
                runs.append({fragment.text(), format, bold});
        }
    }
    QList<TextRun> result;
    result.reserve(runs.size());
    for (const DocumentRun &run : runs)
        result.append({run.text, run.bold});
    return result;
}

QString boldMarkdownOf(const QTextDocument *document)
{
    return markdownFromRuns(runsOf(document));
}

} // namespace quorvel
