#pragma once

#include "claudecode/ClaudeDesktopChat.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

// One running Claude Code process, from its record under ~/.claude/sessions.
struct ClaudeChatProcess
{
    qint32 pid = 0;
    QString sessionId;
    QString status;
    QString entrypoint;

    static std::optional<ClaudeChatProcess> parse(const QByteArray &bytes);
    friend bool operator==(const ClaudeChatProcess &, const ClaudeChatProcess &) = default;
};

// The records read at one moment; `unreadable` when a live process's record could not be read twice.
struct ClaudeProcessRead
{
    QList<ClaudeChatProcess> processes;
    bool unreadable = false;

    using ReadFile = std::function<std::optional<QByteArray>(const QString &name)>;
    using IsGone = std::function<bool(qint32 pid)>;
    using Pause = std::function<QCoro::Task<>()>;
    // Half-written records of live processes get one more try after `pause`.
    static QCoro::Task<ClaudeProcessRead> read(QStringList names, ReadFile readFile, IsGone isGone, Pause pause);
    friend bool operator==(const ClaudeProcessRead &, const ClaudeProcessRead &) = default;
};

// The git state of a chat's folder at one moment.
struct ClaudeGitState
{
    std::optional<QString> branch;
    std::optional<QString> head;
    qint64 dirtyCount = 0;
    friend bool operator==(const ClaudeGitState &, const ClaudeGitState &) = default;
};

// Whether a reply may run in a chat now.
struct ClaudeReplyGate
{
    enum class Kind { stopFirst, blocked, free, wait };
    Kind kind = Kind::free;
    qint32 pid = 0;
    QString reason;

    static ClaudeReplyGate stopFirst(qint32 pid) { return {Kind::stopFirst, pid, {}}; }
    static ClaudeReplyGate blocked(QString reason) { return {Kind::blocked, 0, std::move(reason)}; }
    static ClaudeReplyGate free() { return {}; }
    static ClaudeReplyGate wait() { return {Kind::wait, 0, {}}; }

    static inline const QString waitingText = QStringLiteral("Waiting for the chat to finish");

    using ExecutablePath = std::function<std::optional<QString>(qint32 pid)>;
    // `desktopFolder`: the folder the desktop app keeps its own Claude Code in; only idle processes run from
    // there may be stopped to take the chat over.
    static ClaudeReplyGate check(const QList<ClaudeChatProcess> &processes, const QString &sessionId, bool turnRecent,
                                 bool turnOpen, bool unreadable, const ExecutablePath &executablePath,
                                 const QString &desktopFolder);
    static std::optional<QString> folderGoneNote(const std::optional<ClaudeDesktopChat> &chat, bool folderExists);
    static bool movedOn(const std::optional<QDateTime> &latestActivity, const std::optional<QDateTime> &confirmedAt,
                        const std::optional<QDateTime> &previousReplyEnd);
    static std::optional<QString> checkAfterReply(const ClaudeGitState &before, const ClaudeGitState &after,
                                                  const QString &defaultBranch);
    friend bool operator==(const ClaudeReplyGate &, const ClaudeReplyGate &) = default;
};

namespace ClaudeReplyCheck {
inline const QString splitNote = QStringLiteral(
    "You also typed in this chat on this computer while the reply ran, so the chat split in two. Nothing was lost.");
// The user typed in the chat after the reply started.
bool chatSplit(const std::optional<QDateTime> &lastTypedAt, const QDateTime &replyStart, bool enabled);
// The newest time the user typed a message in a chat log (JSON lines), leaving out messages equal to
// `skipping` (the reply we sent ourselves); tool results are not typed messages.
std::optional<QDateTime> latestHumanMessageAt(QStringView log, const std::optional<QString> &skipping);
} // namespace ClaudeReplyCheck

} // namespace quorvel
