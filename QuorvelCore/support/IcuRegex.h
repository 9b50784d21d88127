#pragma once

#include <QtCore/QFlags>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace quorvel {

enum class RegexOption {
    caseInsensitive = 0x1,
    allowCommentsAndWhitespace = 0x2,
    ignoreMetacharacters = 0x4, // the pattern is a literal text
    dotMatchesLineSeparators = 0x8,
    anchorsMatchLines = 0x10, // "^" and "$" at every line
    useUnixLineSeparators = 0x20,
    useUnicodeWordBoundaries = 0x40,
};
Q_DECLARE_FLAGS(RegexOptions, RegexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(RegexOptions)

// One match; positions and lengths count UTF-16 code units of the searched text.
struct RegexMatch
{
    qsizetype start = 0;
    qsizetype length = 0;
    // captures[0] is the whole match; a group that took no part is a null QString.
    QStringList captures;

    QString captured(qsizetype group = 0) const { return group < captures.size() ? captures.at(group) : QString(); }
    bool tookPart(qsizetype group) const { return group < captures.size() && !captures.at(group).isNull(); }
};

// A regular expression in ICU syntax with ICU's matching rules ("\s", "\b", "\d", "$" at the very end
// or before a final line break unless anchorsMatchLines, …). The compiled pattern is shared and
// immutable, so one IcuRegex may be used from several threads.
class IcuRegex
{
public:
    explicit IcuRegex(const QString &pattern, RegexOptions options = {});

    bool isValid() const;
    QString errorText() const;
    const QString &pattern() const { return m_pattern; }

    // The whole text matches.
    bool matches(QStringView text) const;
    // A match anywhere.
    bool contains(QStringView text) const;
    std::optional<RegexMatch> firstMatch(QStringView text, qsizetype from = 0) const;
    QList<RegexMatch> allMatches(QStringView text) const;
    qsizetype countMatches(QStringView text) const;

    // Replacement templates: "$1" (group), "${name}", "\$" and "\\" escapes, everything else literal.
    QString replaceAll(QStringView text, QStringView replacementTemplate) const;
    QString replaceFirst(QStringView text, QStringView replacementTemplate) const;

    // Escapes a text so it matches literally inside a pattern.
    static QString escapedPattern(QStringView literal);
    // Escapes a text so it is inserted literally by a replacement template.
    static QString escapedTemplate(QStringView literal);

private:
    struct Compiled;
    QString m_pattern;
    std::shared_ptr<const Compiled> m_compiled;
};

// One-off helpers that compile the pattern for a single use (an invalid pattern matches nothing
// and replaces nothing).
bool regexContains(QStringView text, const QString &pattern, RegexOptions options = {});
std::optional<RegexMatch> regexFirstMatch(QStringView text, const QString &pattern, RegexOptions options = {});
QString regexReplaceAll(QStringView text, const QString &pattern, QStringView replacementTemplate,
                        RegexOptions options = {});

} // namespace quorvel
