#pragma once

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel::test {

// A text of the app's sources that names a key, a key verb (press, hold, tap, type, a shortcut) or typing into
// other programs: each quoted string literal of the QML and C++ files under the folders given, cut at its
// placeholders ("%1") into the pieces a screen shows around what it fills in.
struct KeyedSentence
{
    QString file; // relative to the source tree
    int line = 0;
    QString text; // the piece, trimmed of the spaces and commas that join it to what is filled in
    bool operator==(const KeyedSentence &) const = default;
};

inline bool namesAKeyOrTyping(const QString &text)
{
    static const QRegularExpression keyed(
        QStringLiteral("\\b([Pp]ress(es|ed)?|[Hh]old(?! on\\b)|[Kk]eep holding|[Tt]ap|[Tt]yp(e|ed|es|ing)|[Ss]hortcuts?|[Kk]eys?|Ctrl|Super|"
                       "Shift|Alt|[Pp]aste|[Ll]et go)\\b|\\b(every|any|other) apps?\\b|your cursor"));
    return keyed.match(text).hasMatch();
}

// `folders` relative to `sourceDir`. Comments, log lines, object names and a Shortcut's sequences are not shown
// to the user.
inline QList<KeyedSentence> keyedSentences(const QString &sourceDir, const QStringList &folders)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression placeholder(QStringLiteral("%\\d|\\\\n"));
    static const QRegularExpression notShown(
        QStringLiteral(R"(^\s*(//|\*|/\*)|Logger|qC?(Debug|Info|Warning|Critical)|\.(info|warning|debug|error)\(|objectName|)"
                       R"(Q_PROPERTY|QStringLiteral\("--|import |\bsequences?:)"));
    const QDir root(sourceDir);
    QList<KeyedSentence> found;
    for (const QString &folder : folders) {
        QDirIterator files(root.filePath(folder), {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            int number = 0;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                ++number;
                if (notShown.match(line).hasMatch())
                    continue;
                for (auto match = literal.globalMatch(line); match.hasNext();) {
                    const QString text = match.next().captured(1);
                    for (const QString &piece : text.split(placeholder, Qt::SkipEmptyParts)) {
                        QString shown = piece.trimmed();
                        while (shown.startsWith(u',') || shown.startsWith(u'\u2014'))
                            shown = shown.mid(1).trimmed();
                        // A lone lower-case word is a name in the code ("key", "pressed"), not a text.
                        if (shown.isEmpty() || (!shown.contains(u' ') && !shown.at(0).isUpper()) || !namesAKeyOrTyping(shown))
                            continue;
                        found.append({root.relativeFilePath(path), number, shown});
                    }
                }
            }
        }
    }
    return found;
}

// Whether a screen showing `shown` shows the piece: a piece of one word is a label of its own ("Hold"), a longer
// one is a sentence or a part of one.
inline bool showsPiece(const QString &shown, const QString &piece)
{
    return piece.contains(u' ') ? shown.contains(piece) : shown.trimmed() == piece;
}

} // namespace quorvel::test
