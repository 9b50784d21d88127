#include "ClaudeChatLogs.h"

#include "claudecode/ClaudeRunPlan.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

using namespace Qt::StringLiterals;

namespace quorvel::ClaudeChatLogs {

namespace {
constexpr qint64 chatLogBlock = 4 << 20;

// Where readLogTail's text begins: the limit's cut, moved past the first line break when it cut a line.
qint64 chatLogTextStart(QFile &file, qint64 size, qint64 limit)
{
    if (size <= limit)
        return 0;
    const qint64 cut = size - limit;
    for (qint64 at = cut; at < size; at += chatLogBlock) {
        if (!file.seek(at))
            return cut;
        const QByteArray block = file.read(std::min(chatLogBlock, size - at));
        if (block.isEmpty())
            return cut;
        if (const qsizetype newline = block.indexOf('\n'); newline >= 0)
            return at + newline + 1;
    }
    return cut; // no line break: the text is kept as read
}
} // namespace

QString logPath(const QString &home, const QString &chatId)
{
    if (!ClaudeRunPolicy::chatIdAllowed(chatId))
        return {};
    const QDir projects(home + u"/.claude/projects"_s);
    for (const QString &entry : projects.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort)) {
        const QString path = projects.filePath(entry) + u'/' + chatId + u".jsonl"_s;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool findSessionLog(const QString &home, const QString &chatId)
{
    return !logPath(home, chatId).isEmpty();
}

QString readLogTail(const QString &home, const QString &chatId, qint64 limit)
{
    const QString path = logPath(home, chatId);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = std::max<qint64>(file.size(), 0);
    const qint64 start = size > limit ? size - limit : 0;
    file.seek(start);
    QByteArray bytes = file.readAll();
    QString text = QStringDecoder(QStringDecoder::Utf8)(bytes);
    if (start != 0) {
        if (const qsizetype newline = text.indexOf(u'\n'); newline >= 0)
            text.remove(0, newline + 1);
    }
    return text;
}

bool tailContains(const QString &home, const QString &chatId, qint64 limit, QByteArrayView marker)
{
    const QString path = logPath(home, chatId);
    QFile file(path);
    if (path.isEmpty() || marker.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = std::max<qint64>(file.size(), 0);
    const qint64 begin = chatLogTextStart(file, size, limit);
    // Blocks overlap by the marker's length less one, so a marker across a block edge is still seen.
    const qint64 overlap = marker.size() - 1;
    for (qint64 end = size; end > begin;) {
        const qint64 from = std::max(begin, end - chatLogBlock);
        if (!file.seek(from))
            return false;
        const QByteArray block = file.read(end - from);
        if (block.contains(marker))
            return true;
        if (from == begin)
            break;
        end = from + overlap;
    }
    return false;
}

bool usedMail(const QString &home, const QString &chatId)
{
    static const QByteArray marker = QString::fromUtf16(ClaudeRunPolicy::mailToolMarker).toUtf8();
    return tailContains(home, chatId, mailCheckLimit, marker);
}

} // namespace quorvel::ClaudeChatLogs
