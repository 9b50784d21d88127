#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace quorvel {

// A stretch of note body text that is either bold or plain. The body is stored as Markdown whose only
// mark is "**"; everything else (headings, lists, single asterisks) stays literal text.
struct TextRun
{
    QString text;
    bool bold = false;

    friend bool operator==(const TextRun &, const TextRun &) = default;
};

// Each non-overlapping "**" (two user-perceived characters that are each exactly "*") switches bold and
// is dropped; an unclosed pair keeps bold to the end. Empty runs are left out.
QList<TextRun> runsFromMarkdown(QStringView markdown);
// Every bold run is wrapped in its own pair of marks; nothing is escaped, trimmed or merged.
QString markdownFromRuns(const QList<TextRun> &runs);

} // namespace quorvel
