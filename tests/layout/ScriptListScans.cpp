/*
 * Scans QML for script that walks a list property declared in a C++ header. The property names are
 * collected first, each is turned into a set of patterns, and the QML lines, cut of comments, are
 * tested against them. A hit is either covered by the allow-list, read at the start, or becomes a
 * problem; entries left unused are reported at the end. Names are matched as text, whatever class
 * declares them.
 */
#include "ScriptListScans.h"

#include "CallScan.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::layout {

namespace {

QStringList filesUnder(const QString &root, const QString &pattern)
{
    QStringList paths;
    QDirIterator files(root, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(QDir(root).relativeFilePath(files.next()));
    std::sort(paths.begin(), paths.end());
    return paths;
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Text mode turns CRLF into a plain newline, so no line keeps a carriage return.
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

QSet<QString> listPropertyNames(const QString &root)
{
    // Type and name must stand on one line: Q_PROPERTY(QStringList rows READ rows) gives rows.
    static const QRegularExpression declared(
        uR"(Q_PROPERTY\(\s*(?:const\s+)?(?:QStringList|QVariantList|QVariantMap|QJsonArray|QList<[^>]+>)\s*&?\s*(\w+)\s)"_s);
    QSet<QString> names;
    for (const QString &path : filesUnder(root, u"*.h"_s)) {
        for (const QString &line : linesOf(root + u'/' + path)) {
            const QRegularExpressionMatch match = declared.match(codeOf(line));
            if (match.hasMatch())
                names.insert(match.captured(1));
        }
    }
    return names;
}

struct Walk
{
    QRegularExpression pattern;
    QString what;
};

QList<Walk> walksOf(const QString &name)
{
    // The dot and the word boundary make .rows match in model.rows but not in model.rowsTotal or a
    // plain rows.
    const QString list = u"\\.%1\\b"_s.arg(QRegularExpression::escape(name));
    return {
        {QRegularExpression(list + uR"(\s*\.\s*(?:indexOf|lastIndexOf|find|findIndex|filter|map|some|every|includes|reduce|forEach)\s*\()"_s),
         u"searches or walks"_s},
        {QRegularExpression(uR"(\bfor\s*\([^)]*)"_s + list), u"loops over"_s},
        {QRegularExpression(list + uR"(\s*\[\s*(?:\w+\.)?index\s*\])"_s), u"reads a delegate's item from"_s},
    };
}

} // namespace

QList<Problem> scriptListScans(const QString &appTree, const QString &allowedFile)
{
    QList<Problem> problems;
    QList<AllowedCall> allowed = readAllowedCalls(allowedFile, u"why it is cheap there"_s, problems);
    const QString absolute = QFileInfo(appTree).absoluteFilePath();
    const QString label = QFileInfo(absolute).fileName();
    QStringList names = listPropertyNames(absolute).values();
    std::sort(names.begin(), names.end());
    QList<std::pair<QString, QList<Walk>>> walks;
    for (const QString &name : std::as_const(names))
        walks.append({name, walksOf(name)});
    // Without names no line could match, and a wrong path would look like success.
    if (names.isEmpty())
        problems.append({label, 0, u"declares no list property: the check reads nothing"_s});

    for (const QString &path : filesUnder(absolute, u"*.qml"_s)) {
        const QString shown = label + u'/' + path;
        const QStringList lines = linesOf(absolute + u'/' + path);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString code = codeOf(lines.at(i));
            if (code.isEmpty())
                continue;
            for (const auto &[name, kinds] : std::as_const(walks)) {
                // A cheap test first: each pattern contains the name, so nothing is lost.
                if (!code.contains(name))
                    continue;
                for (const Walk &walk : kinds) {
                    if (!walk.pattern.match(code).hasMatch())
                        continue;
                    if (!useAllowance(allowed, shown, name))
                        problems.append({shown, int(i + 1),
                                         u"%1 the C++ list %2 in script, converting it at each evaluation: read a value "
                                         "C++ computes once per change (a row, a count, an item) or a model"_s
                                             .arg(walk.what, name)});
                    // Stops at the first kind that matches, so a line gives at most one problem
                    // for each list.
                    break;
                }
            }
        }
    }
    reportUnusedAllowances(allowed, allowedFile, problems);
    return problems;
}

} // namespace quorvel::layout
