/*
 * Cleans and edits the user's list of dictation replacements. Both entry points end in sanitized,
 * so an edited list obeys the same length, uniqueness and size limits as any other.
 */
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
        // Lengths are measured after trimming and in user-perceived characters, so " a " counts as
        // 1 and is too short for the from side.
        if (fromLength < 2 || fromLength > maxSideLength || toLength < 1 || toLength > maxSideLength)
            continue;
        const QString fromKey = lowerCased(from);
        if (fromKey == lowerCased(to) || seenFrom.contains(fromKey))
            continue;
        // Recorded only once a pair is accepted, so a rejected pair does not block a later valid
        // one for the same term.
        seenFrom.insert(fromKey);
        kept.append({from, to});
        if (kept.size() == maxPairs)
            break;
    }
    return kept;
}

QList<VocabularyReplacement> VocabularyReplacement::edited(QList<VocabularyReplacement> current,
                                                          const ListEdit<VocabularyReplacement> &edit)
{
    // Removal needs both sides to match exactly, including case and spaces.
    for (const VocabularyReplacement &removed : edit.removed)
        current.removeAll(removed);
    for (const VocabularyReplacement &added : edit.added) {
        const QString term = trimmedWhitespaceAndNewlines(added.from);
        // Stored pairs for the term must go first: sanitized keeps the earliest pair, and the
        // added ones are appended at the end.
        current.removeIf([&term](const VocabularyReplacement &pair) {
            return trimmedWhitespaceAndNewlines(pair.from).compare(term, Qt::CaseInsensitive) == 0;
        });
    }
    // Among the added pairs themselves the first for a term wins, as sanitizing decides.
    return sanitized(current + edit.added);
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
