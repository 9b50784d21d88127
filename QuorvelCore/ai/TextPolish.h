#pragma once

#include <QtCore/QString>

namespace quorvel {

// Pure text rules around polishing a selection: whether it can be polished, the white space around it,
// and the dashes the copy edit forbids. Lengths count user-perceived characters (grapheme clusters).
namespace TextPolish {

inline constexpr qsizetype maxCharacters = 12000;

struct Check
{
    enum class Kind { ok, tooLong, empty };
    Kind kind = Kind::empty;
    QString text;             // ok: the trimmed text
    qsizetype characters = 0; // tooLong: the trimmed text's length

    friend bool operator==(const Check &, const Check &) = default;
};

struct WhitespaceEdges
{
    QString leading;
    QString trailing;

    friend bool operator==(const WhitespaceEdges &, const WhitespaceEdges &) = default;
};

Check check(const QString &text);
WhitespaceEdges whitespaceEdges(const QString &text);
// En dashes, em dashes and horizontal bars become punctuation that reads the same: a list bullet at the
// start of a line, a hyphen in a number range, otherwise a comma, a space or nothing.
QString replaceDashes(const QString &text);

} // namespace TextPolish

} // namespace quorvel
