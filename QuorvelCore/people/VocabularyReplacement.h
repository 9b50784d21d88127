#pragma once

#include "support/Json.h"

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

    Json toJson() const;
    static VocabularyReplacement fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const VocabularyReplacement &, const VocabularyReplacement &) = default;
};

} // namespace quorvel
