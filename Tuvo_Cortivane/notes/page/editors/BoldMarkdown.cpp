/*
 * Converts between text marked with "**" and a list of bold and plain runs. Reading walks
 * user-perceived characters and closes the current run at each pair of stars; writing puts a full
 * pair around each bold run, so a pair left open on reading comes back closed.
 */
#include "BoldMarkdown.h"

#include "support/TextRules.h"

namespace quorvel {

QList<TextRun> runsFromMarkdown(QStringView markdown)
{
    QList<TextRun> runs;
    QString pending;
    bool bold = false;
    const auto flush = [&] {
        if (!pending.isEmpty())
            runs.append({pending, bold});
        pending.clear();
    };
    const QStringList characters = graphemeClusters(markdown);
    const QString star = QStringLiteral("*");
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const bool last = i + 1 == characters.size();
        // Pairs are taken from the left: "a***b" gives plain "a", then bold "*b".
        if (!last && characters.at(i) == star && characters.at(i + 1) == star) {
            flush();
            bold = !bold;
            ++i;
            continue;
        }
        pending.append(characters.at(i));
    }
    flush();
    return runs;
}

QString markdownFromRuns(const QList<TextRun> &runs)
{
    QString markdown;
    for (const TextRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        if (run.bold)
            markdown += QStringLiteral("**") + run.text + QStringLiteral("**");
        else
            markdown += run.text;
    }
    return markdown;
}

} // namespace quorvel
