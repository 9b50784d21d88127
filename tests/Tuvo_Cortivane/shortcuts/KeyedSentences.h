#pragma once

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QMetaEnum>
#include <QtGui/QKeySequence>

#include <algorithm>

namespace quorvel::test {

// A text of the app's sources that names a key (a modifier, a function key alone, Esc, a key after any verb), a key
// verb (press, hold, tap, type, a shortcut) or typing into other programs: each quoted string literal of the QML and C++ files of the app's modules, cut at its placeholders
// ("%1") into the pieces a screen shows around what it fills in.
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
                       "Shift|Alt|Meta|AltGr|Fn|Esc|Escape|Backspace|Caps Lock|[Pp]aste|[Ll]et go)\\b|\\b(every|any|other) apps?\\b|"
                       "your cursor|the app you're using|(?<![\\w+])F([1-9]|1[0-9]|2[0-4])\\b|(?<=\\w )(Enter|Return|Tab|Space)\\b"));
    // The words in the senses that are no key and no typing: a credential, what matters most, a kind of record.
    static const QRegularExpression otherSense(
        QStringLiteral("\\b(API|OpenAI|public) keys?\\b|\\b[Kk]ey (points|decisions|value|not found)\\b|\\bkeys found\\b|"
                       "\\bby type\\b|\\btypes? (of|mismatch)\\b|\\b(Work|Record|Carryover|the|this) type\\b"));
    return keyed.match(QString(text).remove(otherSense)).hasMatch();
}

// The folders of the modules the app is built from: the source tree's own (not the suite, benchmarks, fuzz
// targets or the build's tools), as its top CMakeLists.txt adds them.
inline QStringList appModuleFolders(const QString &sourceDir)
{
    static const QRegularExpression module(QStringLiteral(R"(^add_subdirectory\((\w+)\)\s*$)"));
    QFile lists(QDir(sourceDir).filePath(QStringLiteral("CMakeLists.txt")));
    QStringList folders;
    if (!lists.open(QIODevice::ReadOnly | QIODevice::Text))
        return folders;
    while (!lists.atEnd()) {
        const QRegularExpressionMatch match = module.match(QString::fromUtf8(lists.readLine()));
        if (match.hasMatch())
            folders << match.captured(1);
    }
    return folders;
}

// `folders` relative to `sourceDir`. Comments, log lines, object names, a Shortcut's sequences, HTTP headers and the
// fields of files the app reads or writes are not shown to the user; nor is anything of the launch probes and
// demonstrations (`demo/`), which print reports for developers.
inline QList<KeyedSentence> keyedSentences(const QString &sourceDir, const QStringList &folders)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression placeholder(QStringLiteral("%\\d|\\\\n"));
    static const QRegularExpression notShown(
        QStringLiteral(R"(^\s*(//|\*|/\*)|Logger|logLine\(|qC?(Debug|Info|Warning|Critical)|\.(info|warning|debug|error)\(|)"
                       R"(Q_PROPERTY|QStringLiteral\("--|import |\bsequences?:|static_assert|Content-Type|setHeader|)"
                       R"(jsonText\(|\bkey == |throw duplicateKey)"));
    static const QRegularExpression objectName(QStringLiteral(R"re(objectName:\s*"[^"]*"|setObjectName\([^)]*\))re"));
    static const QRegularExpression fileField(QStringLiteral(R"(^\w+=)"));
    const QDir root(sourceDir);
    QList<KeyedSentence> found;
    for (const QString &folder : folders) {
        QDirIterator files(root.filePath(folder), {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = root.relativeFilePath(path);
            if (relative.contains(QStringLiteral("/demo/")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            int number = 0;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine()).remove(objectName);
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
                        if (shown.isEmpty() || (!shown.contains(u' ') && !shown.at(0).isUpper()) || fileField.match(shown).hasMatch()
                            || !namesAKeyOrTyping(shown))
                            continue;
                        found.append({relative, number, shown});
                    }
                }
            }
        }
    }
    return found;
}

// Every such text of the whole app.
inline QList<KeyedSentence> appKeyedSentences(const QString &sourceDir)
{
    return keyedSentences(sourceDir, appModuleFolders(sourceDir));
}

// The combinations the app's own windows bind (each QML Shortcut's sequence, a standard key in its portable text):
// pressed while one of its windows has the keyboard, they reach the app on every desktop.
inline QStringList appWindowKeys(const QString &sourceDir)
{
    static const QRegularExpression sequence(QStringLiteral(R"re(\bsequence:\s*(?:"([^"]+)"|StandardKey\.(\w+)))re"));
    const QMetaEnum standardKeys = QMetaEnum::fromType<QKeySequence::StandardKey>();
    const QDir root(sourceDir);
    QStringList keys;
    for (const QString &folder : appModuleFolders(sourceDir)) {
        QDirIterator files(root.filePath(folder), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            for (auto match = sequence.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();) {
                const QRegularExpressionMatch found = match.next();
                if (found.hasCaptured(1)) {
                    keys << found.captured(1);
                    continue;
                }
                bool known = false;
                const int value = standardKeys.keyToValue(found.captured(2).toLatin1().constData(), &known);
                if (known)
                    keys << QKeySequence(QKeySequence::StandardKey(value)).toString(QKeySequence::PortableText);
            }
        }
    }
    keys.removeAll(QString());
    keys.removeDuplicates();
    // The longest first, so that "Ctrl+Shift+N" goes before "Ctrl+N" could cut it.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return keys;
}

// Whether the only keys `text` names are combinations of the app's own windows.
inline bool namesOnlyWindowKeys(const QString &text, const QStringList &windowKeys)
{
    QString rest = text;
    for (const QString &key : windowKeys)
        rest.remove(key);
    return rest != text && !namesAKeyOrTyping(rest);
}

// Whether a screen showing `shown` shows the piece: a piece of one word is a label of its own ("Hold"), a longer
// one is a sentence or a part of one.
inline bool showsPiece(const QString &shown, const QString &piece)
{
    return piece.contains(u' ') ? shown.contains(piece) : shown.trimmed() == piece;
}

} // namespace quorvel::test
