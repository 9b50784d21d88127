#include "people/VocabularyReplacement.h"

#include "support/TextRules.h"

#include <QtCore/QSet>

namespace quorvel {

QList<VocabularyReplacement> VocabularyReplacement::sanitized(const QList<VocabularyReplacement> &replacements)
{
    QList<VocabularyReplacement> kept;
    QSet<QString> seenFrom;
    for (const VocabularyReplacement &pair : replacements) {
        const QString from = trimmedWhitespaceAndNewlines(pair.from);
        const QString to = trimmedWhitespaceAndNewlines(pair.to);
        const qsizetype fromLength = graphemeCount(from);
        const qsizetype toLength = graphemeCount(to);
        if (fromLength < 2 || fromLength > maxSideLength || toLength < 1 || toLength > maxSideLength)
            continue;
        const QString fromKey = lowerCased(from);
        if (fromKey == lowerCased(to) || seenFrom.contains(fromKey))
            continue;
        seenFrom.insert(fromKey);
        kept.append({from, to});
        if (kept.size() == maxPairs)
            break;
    }
    return kept;
}

Json VocabularyReplacement::toJson() const
{
    return JsonWriter().set("from", from).set("to", to).take();
}

VocabularyReplacement VocabularyReplacement::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return {reader.required<QString>("from"), reader.required<QString>("to")};
}

} // namespace quorvel
