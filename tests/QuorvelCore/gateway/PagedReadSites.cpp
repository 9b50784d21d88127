#include "PagedReadSites.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QRegularExpression pagedRead(uR"(\.\s*(executeAllPages|executeRange)\()"_s);
const QRegularExpression procedureCall(uR"(\brpc\()"_s);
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
            const QString relative = path.mid(sourceRoot.size() + 1);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            QString function = u"?"_s;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString &line = lines.at(i);
                if (!line.startsWith(u' ')) {
                    const QRegularExpressionMatch defined = definition.match(line);
                    if (defined.hasMatch())
                        function = defined.captured(1);
                }
                QStringList reads;
                if (const QRegularExpressionMatch read = pagedRead.match(line); read.hasMatch())
                    reads.append(read.captured(1) == u"executeRange"_s ? u"range"_s : u"pages"_s);
                if (procedureCall.match(line).hasMatch())
                    reads.append(u"rpc"_s);
                for (const QString &read : reads) {
                    const QString key = relative + u' ' + function + u' ' + read;
                    if (!sites.contains(key))
                        sites.insert(key, int(i + 1));
                }
            }
        }
    }
    return sites;
}

} // namespace quorvel::test
