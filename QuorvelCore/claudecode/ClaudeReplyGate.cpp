/*
 * Decides whether a reply may be run in an existing Claude Code chat, and checks afterwards what
 * happened around it. ClaudeProcessRead::read collects the records of live processes, and
 * ClaudeReplyGate::check takes that list with its unreadable flag and answers free, wait, blocked
 * or stopFirst. The remaining functions compare times and git states from before and after a reply
 * and return a note for the user when something differs. Files, processes and pauses are reached
 * through callbacks, and git state and folder checks come in as arguments.
 */
#include "claudecode/ClaudeReplyGate.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
// The process id a record file is named after, when its name starts with one.
std::optional<qint32> replyGateNameId(const QString &name)
{
    const QString head = name.section(u'.', 0, 0);
    if (head.isEmpty())
        return std::nullopt;
    // "4242.json" gives 4242. The loop is stricter than toInt, which would also accept surrounding
    // whitespace; a sign is allowed when something follows it.
    for (qsizetype i = 0; i < head.size(); ++i)
        if (!head[i].isDigit() && !(i == 0 && head.size() > 1 && (head[i] == u'-' || head[i] == u'+')))
            return std::nullopt;
    bool ok = false;
    // Digits too large for 32 bits, as in "99999999999.json", fail here and the name counts as
    // having no process id.
    const qint32 id = head.toInt(&ok, 10);
    return ok ? std::optional(id) : std::nullopt;
}

bool replyGateBranchEmpty(const std::optional<QString> &branch)
{
    return !branch || branch->isEmpty();
}
} // namespace

// Needs a numeric pid and a non-empty sessionId. A missing status or entrypoint becomes empty
// text, which check treats as an unknown value and answers with blocked.
std::optional<ClaudeChatProcess> ClaudeChatProcess::parse(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue pid = object.value(u"pid"_s);
    if (!pid.isDouble())
        return std::nullopt;
    const double number = pid.toDouble();
    // The range is tested before the cast, because converting an out-of-range double to an integer
    // is undefined.
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    const QString sessionId = object.value(u"sessionId"_s).toString();
    if (sessionId.isEmpty())
        return std::nullopt;
    return ClaudeChatProcess{qint32(number), sessionId, object.value(u"status"_s).toString(),
                             object.value(u"entrypoint"_s).toString()};
}

// The parameters are taken by value because the coroutine suspends at pause, and references to the
// caller's objects might not outlive that.
QCoro::Task<ClaudeProcessRead> ClaudeProcessRead::read(QStringList names, ReadFile readFile, IsGone isGone, Pause pause)
{
    ClaudeProcessRead result;
    QStringList retry;
    // Steps 1 to 3 of both passes; false when the bytes did not parse.
    const auto take = [&](const QString &name) {
        // A process id in the name lets a dead process's file be skipped before it is read or
        // parsed.
        const std::optional<qint32> id = replyGateNameId(name);
        if (id && isGone(*id))
            return true;
        const std::optional<QByteArray> bytes = readFile(name);
        // A file that can't be read counts as handled, not as half-written, so it neither causes a
        // retry nor sets unreadable.
        if (!bytes)
            return true;
        const std::optional<ClaudeChatProcess> process = ClaudeChatProcess::parse(*bytes);
        if (!process)
            return false;
        // The pid inside the record is tested too, since the name may hold a different one or
        // none.
        if (!isGone(process->pid))
            result.processes.append(*process);
        return true;
    };
    for (const QString &name : names)
        if (!take(name) && replyGateNameId(name))
            retry.append(name);
    if (retry.isEmpty())
        co_return result;
    co_await pause();
    // One pause covers the whole retry list. The first record that still won't parse ends the
    // read, with the processes found so far kept and unreadable set.
    for (const QString &name : retry)
        if (!take(name) && replyGateNameId(name)) {
            result.unreadable = true;
            co_return result;
        }
    co_return result;
}

// The tests run from the strongest obstacle to the weakest, and stopFirst is reached last, when
// the holders are idle desktop processes and no turn is open.
ClaudeReplyGate ClaudeReplyGate::check(const QList<ClaudeChatProcess> &processes, const QString &sessionId,
                                       bool turnRecent, bool turnOpen, bool unreadable,
                                       const ExecutablePath &executablePath, const QString &desktopFolder)
{
    QList<ClaudeChatProcess> held;
    QList<ClaudeChatProcess> others;
    for (const ClaudeChatProcess &process : processes)
        if (process.sessionId == sessionId) {
            held.append(process);
            if (process.entrypoint != u"claude-desktop"_s)
                others.append(process);
        }
    // With no process holding the chat, a recent turn or an unreadable record may still mean one
    // is running, so the answer is wait.
    if (held.isEmpty())
        return turnRecent || unreadable ? wait() : free();
    // The whole list is searched for a terminal before the earlier reply is reported, so a
    // terminal wins when both hold the chat.
    for (const ClaudeChatProcess &process : others)
        if (process.entrypoint != u"sdk-cli"_s)
            return blocked(u"That chat is open in a terminal"_s);
    if (!others.isEmpty())
        return blocked(u"An earlier reply is still running in that chat."_s);
    for (const ClaudeChatProcess &process : held)
        if (process.status != u"idle"_s && process.status != u"busy"_s)
            return blocked(u"That chat is waiting on a permission prompt on this computer"_s);
    for (const ClaudeChatProcess &process : held)
        if (process.status == u"busy"_s)
            return wait();
    for (const ClaudeChatProcess &process : held) {
        const std::optional<QString> path = executablePath(process.pid);
        // The empty test is needed because contains is true for an empty string, which would let
        // every path match.
        if (!path || desktopFolder.isEmpty() || !path->contains(desktopFolder))
            return blocked(u"That chat is open in another program"_s);
    }
    if (turnOpen || unreadable)
        return wait();
    return stopFirst(held.first().pid);
}

std::optional<QString> ClaudeReplyGate::folderGoneNote(const std::optional<ClaudeDesktopChat> &chat, bool folderExists)
{
    if (chat && folderExists)
        return std::nullopt;
    return u"That chat's folder is gone, so your message is saved as a task."_s;
}

// Compares with the later of the two known times. Confirmed at 10:00 with a previous reply ending
// at 10:10, activity at 10:05 is not moving on, but 10:12 is. Without a time on either side the
// answer is false.
bool ClaudeReplyGate::movedOn(const std::optional<QDateTime> &latestActivity, const std::optional<QDateTime> &confirmedAt,
                              const std::optional<QDateTime> &previousReplyEnd)
{
    std::optional<QDateTime> since = confirmedAt;
    if (previousReplyEnd && (!since || *previousReplyEnd > *since))
        since = previousReplyEnd;
    if (!since || !latestActivity)
        return false;
    return *latestActivity > *since;
}

std::optional<QString> ClaudeReplyGate::checkAfterReply(const ClaudeGitState &before, const ClaudeGitState &after,
                                                        const QString &defaultBranch)
{
    const bool beforeEmpty = replyGateBranchEmpty(before.branch);
    const bool afterEmpty = replyGateBranchEmpty(after.branch);
    // No branch before or after leaves nothing to compare. Past the next test both names exist and
    // are equal.
    if (beforeEmpty && afterEmpty)
        return std::nullopt;
    if (beforeEmpty != afterEmpty || *before.branch != *after.branch) {
        const QString from = beforeEmpty ? u"no branch"_s : *before.branch;
        const QString to = afterEmpty ? u"no branch"_s : *after.branch;
        return u"This chat's folder switched from "_s + from + u" to "_s + to + u" during the reply."_s;
    }
    // On a branch other than the default, new commits and changed files are the expected outcome
    // of a reply, so they give no note.
    if (*after.branch != defaultBranch)
        return std::nullopt;
    if (before.head.value_or(QString()) != after.head.value_or(QString()))
        return u"The default branch moved during this reply."_s;
    if (before.dirtyCount != after.dirtyCount)
        return u"Uncommitted files in the main checkout changed during this reply."_s;
    return std::nullopt;
}

namespace ClaudeReplyCheck {
bool chatSplit(const std::optional<QDateTime> &lastTypedAt, const QDateTime &replyStart, bool enabled)
{
    return enabled && lastTypedAt && *lastTypedAt > replyStart;
}

std::optional<QDateTime> latestHumanMessageAt(QStringView log, const std::optional<QString> &skipping)
{
    // Both sides are trimmed before comparing, so differences in outer whitespace don't make our
    // own reply look typed.
    const QString skip = skipping ? skipping->trimmed() : QString();
    std::optional<QDateTime> latest;
    for (QStringView line : log.split(u'\n')) {
        // A line that is not valid JSON yields an empty object and fails the type test below, so a
        // half-written last line is skipped.
        const QJsonObject entry = QJsonDocument::fromJson(line.toUtf8()).object();
        if (entry.value(u"type"_s).toString() != u"user"_s || entry.value(u"isMeta"_s).toBool(false))
            continue;
        const QJsonValue content = entry.value(u"message"_s).toObject().value(u"content"_s);
        QString text;
        if (content.isString()) {
            text = content.toString();
        } else {
            // Tool results are logged with type "user" as well. They have no text part at this
            // level, so the text stays empty and the entry is dropped.
            for (const QJsonValue &part : content.toArray())
                if (part.toObject().value(u"type"_s).toString() == u"text"_s)
                    text += part.toObject().value(u"text"_s).toString();
        }
        text = text.trimmed();
        if (text.isEmpty() || (skipping && text == skip))
            continue;
        const std::optional<QDateTime> at = CCDates::parse(entry.value(u"timestamp"_s).toString());
        // The maximum is taken instead of the last entry, so the log need not be in time order.
        if (at && (!latest || *at > *latest))
            latest = at;
    }
    return latest;
}

} // namespace ClaudeReplyCheck

} // namespace quorvel
