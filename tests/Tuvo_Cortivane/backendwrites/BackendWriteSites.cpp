#include "BackendWriteSites.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// A query or bucket held in a name: `PostgrestQuery query = …`, `auto write = client().from(…)`.
const QRegularExpression declared(uR"(\b(?:PostgrestQuery|StorageBucket|auto)\s*&?\s+(\w+)\s*(?:=|\{|\())"_s);
const QRegularExpression namedWrite(uR"(\b(\w+)\s*\.\s*(update|upsert|remove|upload|uploadFile|uploadDevice)\()"_s);
const QRegularExpression chainedWrite(uR"((?:from|bucket)\([^;]*?\)\s*\.\s*(update|upsert|remove|upload|uploadFile|uploadDevice)\()"_s);
// `query` on one line and `.update(…)` on the next.
const QRegularExpression continuedWrite(uR"(^\s*\.\s*(update|upsert|remove)\()"_s);
const QRegularExpression procedureCall(uR"(\brpc\()"_s);
// A server function asked to do its work (its definitions, "X::invokeFunction…(", are not calls).
const QRegularExpression functionCall(uR"((?<!::)\binvokeFunction\w*\()"_s);
// A definition at the start of a line: the name before its first parenthesis.
const QRegularExpression definition(
    uR"(^(?!namespace|using|#|}|//|static_assert|template|class |struct |enum |typedef|extern|Q_)[^(=;]*?([A-Za-z_~][\w:~]*)\s*\()"_s);

bool holdsAQuery(const QString &line)
{
    for (const char16_t *mark : {u"PostgrestQuery", u"StorageBucket", u"from(", u"rpc(", u"bucket("})
        if (line.contains(QStringView(mark)))
            return true;
    return false;
}

QString verbOf(const QString &call)
{
    return call.startsWith(u"upload"_s) ? u"upload"_s : call;
}

} // namespace

QMap<QString, int> backendWriteSites(const QString &sourceRoot)
{
    QMap<QString, int> sites;
    for (const QString &top : {u"QuorvelCore"_s, u"Platform"_s, u"Tuvo_Cortivane"_s}) {
        QDirIterator files(sourceRoot + u'/' + top, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(sourceRoot.size() + 1);
            // The client itself: its builders are what the sites call.
            if (relative.startsWith(u"Platform/backend/"_s))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            QSet<QString> queries;
            for (const QString &line : lines) {
                const QRegularExpressionMatch held = declared.match(line);
                if (held.hasMatch() && holdsAQuery(line))
                    queries.insert(held.captured(1));
            }
            QString function = u"?"_s;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString &line = lines.at(i);
                if (!line.startsWith(u' ')) {
                    const QRegularExpressionMatch defined = definition.match(line);
                    if (defined.hasMatch())
                        function = defined.captured(1);
                }
                QStringList verbs;
                for (auto calls = namedWrite.globalMatch(line); calls.hasNext();) {
                    const QRegularExpressionMatch call = calls.next();
                    if (queries.contains(call.captured(1)))
                        verbs.append(verbOf(call.captured(2)));
                }
                for (auto calls = chainedWrite.globalMatch(line); calls.hasNext();)
                    verbs.append(verbOf(calls.next().captured(1)));
                if (const QRegularExpressionMatch next = continuedWrite.match(line); next.hasMatch()) {
                    const QString before = lines.mid(std::max<qsizetype>(0, i - 3), std::min<qsizetype>(i, 3)).join(u' ');
                    bool onAQuery = before.contains(u"from("_s);
                    for (const QString &name : queries)
                        onAQuery = onAQuery || before.contains(QRegularExpression(u"\\b"_s + name + u"\\b"_s));
                    if (onAQuery)
                        verbs.append(next.captured(1));
                }
                if (procedureCall.match(line).hasMatch())
                    verbs.append(u"rpc"_s);
                if (functionCall.match(line).hasMatch())
                    verbs.append(u"function"_s);
                for (const QString &verb : verbs) {
                    const QString key = relative + u' ' + function + u' ' + verb;
                    if (!sites.contains(key))
                        sites.insert(key, int(i + 1));
                }
            }
        }
    }
    return sites;
}

} // namespace quorvel::test
