/*
 * Gives a scan its files in a fixed order, cuts comments from a line, and keeps a list of allowed
 * calls. The caller owns that list: readAllowedCalls fills it, useAllowance marks entries during
 * the scan, and reportUnusedAllowances must run after the last file, or entries still to be
 * matched would be reported as stale.
 */
#include "CallScan.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::layout {

QStringList sourceFiles(const QString &root)
{
    QStringList paths;
    QDirIterator files(root, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.append(QDir(root).relativeFilePath(files.next()));
    // The directory iterator promises no order, so sorting keeps the problems in the same order
    // from run to run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

QList<AllowedCall> readAllowedCalls(const QString &path, const QString &why, QList<Problem> &problems, const QString &where)
{
    QList<AllowedCall> allowed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problems.append({path, 0, u"cannot be read"_s});
        return allowed;
    }
    QTextStream text(&file);
    int lineNumber = 0;
    while (!text.atEnd()) {
        const QString line = text.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'|');
        // The reason must be there but is not stored; a further | inside it makes four parts and
        // the line is refused.
        if (parts.size() != 3 || parts.at(2).trimmed().isEmpty()) {
            problems.append({path, lineNumber, u"is not \"%1 | <what is called> | <%2>\""_s.arg(where, why)});
            continue;
        }
        allowed.append({parts.at(0).trimmed(), parts.at(1).trimmed(), lineNumber});
    }
    return allowed;
}

bool useAllowance(QList<AllowedCall> &allowed, const QString &file, const QString &what)
{
    // The first match is taken, so a duplicate line stays unused and is reported later.
    const auto allowance = std::find_if(allowed.begin(), allowed.end(),
                                        [&](const AllowedCall &a) { return a.file == file && a.what == what; });
    if (allowance == allowed.end())
        return false;
    allowance->used = true;
    return true;
}

void reportUnusedAllowances(const QList<AllowedCall> &allowed, const QString &path, QList<Problem> &problems)
{
    for (const AllowedCall &allowance : allowed) {
        if (!allowance.used)
            problems.append({path, allowance.line,
                             u"allows %1 to call %2, which it no longer does: take the line out"_s.arg(allowance.file, allowance.what)});
    }
}

QString codeOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u"//"_s) || trimmed.startsWith(u'*') || trimmed.startsWith(u"/*"_s))
        return {};
    // The space before the slashes keeps a :// inside a string from ending the line there.
    const qsizetype comment = line.indexOf(u" //"_s);
    return comment < 0 ? line : line.left(comment);
}

} // namespace quorvel::layout
