#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// Text prepared for speaking: Markdown to plain paragraphs, paragraphs to sentences, sentences to chunks
// for a speech engine, and the word to highlight at a reading position. Pure; lengths count
// user-perceived characters (grapheme clusters).
struct ReadAloudScript
{
    // One cleaned source line: a heading, a list item or a code line is a block line.
    struct Line
    {
        QString text;
        bool isBlock = false;
    };

    // A span of the text in UTF-16 positions (as QString and QML text use them).
    struct Range
    {
        qsizetype start = 0;
        qsizetype length = 0;
        friend bool operator==(const Range &, const Range &) = default;
    };

    QStringList sentences;

    // The sentences of the plain text of `markdown`.
    static ReadAloudScript fromMarkdown(const QString &markdown);

    // One paragraph per line, joined with "\n".
    static QString plainText(const QString &markdown);
    static QStringList splitSentences(const QString &plain);
    // Sentences gathered until a chunk reaches `target` (`firstTarget` for the first chunk); a sentence
    // longer than `maximum` is cut at spaces into pieces of at most `maximum`.
    static QStringList chunks(const QStringList &sentences, qsizetype target, qsizetype maximum,
                              std::optional<qsizetype> firstTarget = std::nullopt);
    // The word at `fraction` (clamped to 0…1) of the text; none for blank text or a fraction that is not a number.
    static std::optional<Range> wordRange(const QString &text, double fraction);
    static QString joinLines(const QStringList &texts);
};

} // namespace quorvel
