#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

namespace quorvel {

// The claude tool's chat logs below <home>/.claude/projects/<project folder>/<chat id>.jsonl; read only.
// A chat id that is not a UUID never reaches a path. Synchronous file work: callers run it off the UI thread.
namespace ClaudeChatLogs {
inline constexpr qint64 digestLimit = 2'000'000;
inline constexpr qint64 mailCheckLimit = 200'000'000;

// The chat's log in the first project folder (in listing order) that holds one; empty when none does.
QString logPath(const QString &home, const QString &chatId);
bool findSessionLog(const QString &home, const QString &chatId);
// The log's last `limit` bytes as text (invalid UTF-8 replaced); a cut start loses its partial first line.
QString readLogTail(const QString &home, const QString &chatId, qint64 limit);
// Whether readLogTail would contain `marker`, reading the tail backwards in blocks and stopping at the first hit.
bool tailContains(const QString &home, const QString &chatId, qint64 limit, QByteArrayView marker);
// Whether the chat has called the mail tools, within the last mailCheckLimit bytes.
bool usedMail(const QString &home, const QString &chatId);
} // namespace ClaudeChatLogs

} // namespace quorvel
