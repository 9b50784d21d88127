/*
 * Scans the app's .cpp files line by line with regular expressions to find where lists are read,
 * and cuts out the text of the function around a given line. Both functions rely on the sources'
 * layout: a definition starts in the first column, its body is indented by spaces and its closing
 * brace stands at the start of a line. The definition pattern is shared, so a change to it alters
 * both the names in the keys and the extent of the text cut out.
 */
#include "PagedReadSites.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The leading dot restricts this to calls on an object. The captured name decides later between
// "pages" and "range".
const QRegularExpression pagedRead(uR"(\.\s*(executeAllPages|executeRange)\()"_s);
// The word boundary keeps out longer names that merely end in rpc.
const QRegularExpression procedureCall(uR"(\brpc\()"_s);
// The other entry points that bound an answer: a raw range, a limit of more than one row (a limit of one is a
// read of one row), a Range header, and a storage listing.
const QRegularExpression windowRead(uR"(\.\s*range\(|\.\s*limit\((?!\s*1\s*\))|setHeader\(\s*"Range")"_s);
const QRegularExpression storageListing(uR"(\.\s*list\()"_s);
// A definition at the start of a line: the name before its first parenthesis.
const QRegularExpression definition(
    uR"(^(?!namespace|using|#|}|//|static_assert|template|class |struct |enum |typedef|extern|Q_)[^(=;]*?([A-Za-z_~][\w:~]*)\s*\()"_s);

} // namespace

QMap<QString, int> pagedReadSites(const QString &sourceRoot)
{
    QMap<QString, int> sites;
    for (const QString &top : {u"QuorvelCore"_s, u"Tuvo_Cortivane"_s}) {
        QDirIterator files(sourceRoot + u'/' + top, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The extra one drops the slash after the root, so the root must be passed without a
            // trailing slash for the keys to come out relative.
            const QString relative = path.mid(sourceRoot.size() + 1);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            // Stands in as the name for a read found before the file's first definition.
            QString function = u"?"_s;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString &line = lines.at(i);
                // Only an unindented line can change the current function. A line such as "{" does
                // not match and leaves the name as it was; "QCoro::Task<> TaskGateway::readRows("
                // sets it to "TaskGateway::readRows".
                if (!line.startsWith(u' ')) {
                    const QRegularExpressionMatch defined = definition.match(line);
                    if (defined.hasMatch())
                        function = defined.captured(1);
                }
                // One line can count as several kinds of read, and each kind gets its own key.
                QStringList reads;
                if (const QRegularExpressionMatch read = pagedRead.match(line); read.hasMatch())
                    reads.append(read.captured(1) == u"executeRange"_s ? u"range"_s : u"pages"_s);
                if (procedureCall.match(line).hasMatch())
                    reads.append(u"rpc"_s);
                if (windowRead.match(line).hasMatch())
                    reads.append(u"window"_s);
                if (storageListing.match(line).hasMatch())
                    reads.append(u"listing"_s);
                for (const QString &read : reads) {
                    const QString key = relative + u' ' + function + u' ' + read;
                    // Later reads of the same kind in the same function are dropped, so the value
                    // stays the line of the first, counted from 1.
                    if (!sites.contains(key))
                        sites.insert(key, int(i + 1));
                }
            }
        }
    }
    return sites;
}

QString enclosingFunctionText(const QString &sourceRoot, const QString &file, int line)
{
    QFile source(sourceRoot + u'/' + file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
    // Turns the 1-based line into an index and clamps it, so a number past the end starts from the
    // last line.
    qsizetype first = std::min<qsizetype>(line - 1, lines.size() - 1);
    // Climbs past indented lines and past unindented ones that define nothing, such as a lone
    // brace. With no definition above, it stops at the top of the file.
    while (first > 0 && (lines.at(first).startsWith(u' ') || !definition.match(lines.at(first)).hasMatch()))
        --first;
    // The search for the closing brace starts at the requested line. Braces of inner blocks are
    // indented, so they do not end it.
    qsizetype last = std::max<qsizetype>(first, line - 1);
    while (last < lines.size() - 1 && !lines.at(last).startsWith(u'}'))
        ++last;
    return lines.mid(first, last - first + 1).join(u'\n');
}

} // namespace quorvel::test
