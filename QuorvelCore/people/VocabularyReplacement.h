#pragma once

#include "support/Json.h"
#include "support/ListEdit.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel {

// One personal-dictionary replacement: dictation writes `to` where it heard `from`.
struct VocabularyReplacement
{
    QString from;
    QString to;

    static constexpr int maxPairs = 50;
    static constexpr int maxSideLength = 60;

    // Both sides trimmed; `from` 2–60 and `to` 1–60 characters; pairs equal ignoring case and repeated
    // `from`s (ignoring case) dropped; at most 50 pairs, input order kept.
    static QList<VocabularyReplacement> sanitized(const QList<VocabularyReplacement> &replacements);
    // The list `current` after the user's edit, sanitized: the removed pairs go, and an added pair takes
    // its term's place (the user's new text for a term wins over a stored one); pairs of other terms,
    // however they came, stay.
    static QList<VocabularyReplacement> edited(QList<VocabularyReplacement> current,
                                               const ListEdit<VocabularyReplacement> &edit);

    Json toJson() const;
    static VocabularyReplacement fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const VocabularyReplacement &, const VocabularyReplacement &) = default;
};

} // namespace quorvel
