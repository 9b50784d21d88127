#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace quorvel {

// How long a hand-off brief may be, counted in Unicode scalars (an emoji of several scalars counts
// each of them).
namespace HandoffBriefLimit {

inline constexpr qsizetype maxCharacters = 20'000;
inline const QString message = QStringLiteral("A brief can be up to 20,000 characters.");

qsizetype scalarCount(QStringView text);
bool isOverLimit(QStringView text);
// Throws EntryActionError invalidInput(message) when over the limit.
void validate(QStringView text);

} // namespace HandoffBriefLimit

} // namespace quorvel
