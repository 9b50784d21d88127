// Replies into a local chat and questions about one: clearing the chat first, warnings after.
#include "ClaudeCLI.h"
#include "ClaudeChatLogs.h"
#include "ClaudeJobRunner.h"

#include "support/Clock.h"
#include "support/TextRules.h"
#include "support/OffThread.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {
const QString chatReplyFolderGone = u"That chat's folder is gone, so your message is saved as a task."_s;
const QString chatReplyDidntStop = u"That chat didn't stop, so your message is saved as a task."_s;
const QString chatAskFolderGone = u"That chat's folder is gone, so it can't be asked."_s;
constexpr qint64 chatReplyTypedTail = 2'000'000;

// Settings values the tool would read as options are dropped like empty ones.
std::optional<QString> chatReplySetting(const std::optional<QString> &value)
{
    if (!value || value->isEmpty() || value->startsWith(u'-'))
        return std::nullopt;
    return value;
}
} // namespace

ClaudeJobRunner::Finish ClaudeJobRunner::savedAsTask(const QString &message) const
{
    Finish finish = failed(message);
    finish.spoken = graphemePrefix(message, 800);
    finish.sessionId = m_fields.job.sessionId;
    finish.saveAsTask = true;
    return finish;
}

ClaudeJobRunner::Finish ClaudeJobRunner::stopped() const
{
    Finish finish = Finish::init(m_fields.job.id, u"cancelled"_s);
    finish.summary = u"Stopped on request."_s;
    finish.sessionId = m_fields.job.sessionId;
    return finish;
}

QString ClaudeJobRunner::appendWarnings(const QStringList &warnings, const std::optional<QString> &text, qsizetype limit)
{
    QStringList parts;
    if (text)
        parts.append(*text);
    parts.append(warnings);
    return graphemePrefix(parts.join(u' '), limit);
}

bool ClaudeJobRunner::chatFolderUsable(const ClaudeDesktopChat &chat) const
{
    const QString folder = QFileInfo(chat.cwd).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    CCProject resolved = m_fields.project;
    resolved.repoPath = QFileInfo(m_fields.project.repoPath).canonicalFilePath();
    return !resolved.repoPath.isEmpty() && resolved.containsPath(folder);
}

QCoro::Task<bool> ClaudeJobRunner::stopRequested(std::optional<QString> progress)
{
    try {
        const std::optional<bool> stop =
            co_await m_fields.service->progress(m_fields.job.id, progress, std::nullopt, std::nullopt, std::nullopt);
        co_return stop.value_or(false);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<ClaudeJobRunner::ChatClearing> ClaudeJobRunner::clearChat()
{
    Clock &clock = cli().clock();
    const QDateTime deadline = clock.now().addSecs(600);
    std::optional<ClaudeDesktopChat> chat;
    int attempts = 0;
    const std::optional<QString> jobSession = m_fields.job.sessionId;
    const auto lookUp = [this, jobSession]() -> QCoro::Task<std::optional<ClaudeDesktopChat>> {
        if (!jobSession)
            co_return std::nullopt;
        const QString id = *jobSession;
        co_return co_await resultInALaterTurn(QtConcurrent::run([this, id] { return findDesktopChat(id); }));
    };
    for (;;) {
        if (std::optional<ClaudeDesktopChat> found = co_await lookUp())
            chat = std::move(found);
        if (!chat || !chatFolderUsable(*chat))
            co_return ChatClearing{ChatClearing::Kind::refused, std::nullopt, chatReplyFolderGone};
        const QString home = m_places.home;
        const QString chatId = chat->cliSessionId;
        const std::optional<QDateTime> typedAt = co_await resultInALaterTurn(QtConcurrent::run([home, chatId] {
            return ClaudeReplyCheck::latestHumanMessageAt(ClaudeChatLogs::readLogTail(home, chatId, chatReplyTypedTail),
                                                          std::nullopt);
        }));
        if (ClaudeReplyGate::movedOn(typedAt, CCDates::parse(m_fields.job.confirmedAt), m_fields.lastReplyFinishedAt))
            co_return ChatClearing{ChatClearing::Kind::refused, std::nullopt,
                                   u"That chat moved on after your yes, so your message is saved as a task."_s};
        const ClaudeReplyGate gate = co_await replyGate(chatId, *chat);
        switch (gate.kind) {
        case ClaudeReplyGate::Kind::blocked:
            co_return ChatClearing{ChatClearing::Kind::refused, std::nullopt, gate.reason};
        case ClaudeReplyGate::Kind::free:
            co_return ChatClearing{ChatClearing::Kind::ready, chat, {}};
        case ClaudeReplyGate::Kind::wait:
            // The app is ending: the message never reached the chat, so it is kept as a task.
            if (m_exiting)
                co_return ChatClearing{ChatClearing::Kind::refused, std::nullopt, quitBeforeChat};
            if (clock.now() >= deadline)
                co_return ChatClearing{ChatClearing::Kind::refused, std::nullopt, u"That chat is busy."_s};
            if (m_fields.onProgress)
                m_fields.onProgress(ClaudeReplyGate::waitingText);
            if (co_await stopRequested(ClaudeReplyGate::waitingText))
                co_return ChatClearing{ChatClearing::Kind::cancelled, std::nullopt, {}};
            co_await clock.sleep(5s);
            break;
        case ClaudeReplyGate::Kind::stopFirst: {
            if (++attempts > 5)
                co_return ChatClearing{ChatClearing::Kind::refused, std::nullopt, chatReplyDidntStop};
            if (co_await stopRequested(std::nullopt))
                co_return ChatClearing{ChatClearing::Kind::cancelled, std::nullopt, {}};
            const std::optional<ClaudeDesktopChat> fresh = co_await lookUp();
            if (!fresh)
                break;
            const ClaudeReplyGate again = co_await replyGate(fresh->cliSessionId, *fresh);
            if (again.kind != ClaudeReplyGate::Kind::stopFirst)
                break;
            // Only a pid a live record names for this chat, and only ever SIGTERM.
            if (!co_await stopProcess(again.pid))
                co_return ChatClearing{ChatClearing::Kind::refused, std::nullopt, chatReplyDidntStop};
            break;
        }
        }
    }
}

QCoro::Task<ClaudeJobRunner::Finish> ClaudeJobRunner::runChat(QString tool)
{
    const CCJob &job = m_fields.job;
    if (m_fields.onProgress)
        m_fields.onProgress(u"Reading the chat"_s);
    if (job.sessionId) {
        const bool readMail = co_await resultInALaterTurn(
            QtConcurrent::run(&ClaudeChatLogs::usedMail, m_places.home, *job.sessionId));
        if (readMail)
            co_return savedAsTask(
                u"That chat read your email, so Tuvo won't reply to it from a call. Your message is saved as a task."_s);
    }
    const ChatClearing clearing = co_await clearChat();
    if (clearing.kind == ChatClearing::Kind::refused)
        co_return savedAsTask(clearing.message);
    if (clearing.kind == ChatClearing::Kind::cancelled)
        co_return stopped();
    const ClaudeDesktopChat chat = *clearing.chat;

    const QString sending = u"Sending your reply"_s;
    if (m_fields.onProgress)
        m_fields.onProgress(sending);
    if (co_await stopRequested(sending))
        co_return stopped();
    const ClaudeGitState before = co_await gitState(chat.cwd);
    const QDateTime startedAt = cli().clock().now();
    auto openInApp = std::make_shared<bool>(false);
    ClaudeChatWhere where;
    where.currentBranch = before.branch;
    where.defaultBranch = m_fields.project.defaultBranch;
    where.workBranch = job.branch;
    where.workFolder = job.worktreePath;
    where.newBranch = ClaudeRunPlan::branchSlug(job.task, job.id);
    where.newWorktree = m_fields.project.repoPath + u"/.claude/worktrees/"_s + QString(where.newBranch).replace(u'/', u'-');
    const ClaudeChatSettings settings{chatReplySetting(chat.model), chatReplySetting(chat.effort),
                                      chatReplySetting(chat.permissionMode)};
    const ClaudeRunPlan plan =
        ClaudeRunPlan::makeChat(job.task, m_fields.owner, m_fields.project.name, chat.cliSessionId, settings, where, true);
    const QString chatId = chat.cliSessionId;
    Finish record = co_await execute(tool, plan, chat.cwd, job.branch, job.worktreePath, chatId, false, nullptr,
                                     [this, chatId, openInApp]() -> QCoro::Task<> { co_await noteOpenInApp(chatId, openInApp); });
    record.sessionId = chatId;
    co_await noteOpenInApp(chatId, openInApp);
    if (*openInApp)
        co_await releaseDesktopChat(chatId);
    const ClaudeGitState after = co_await gitState(chat.cwd);
    QStringList warnings;
    if (const std::optional<QString> warning = ClaudeReplyGate::checkAfterReply(before, after, m_fields.project.defaultBranch))
        warnings.append(*warning);
    const QString home = m_places.home;
    const QString message = job.task;
    const std::optional<QDateTime> typedAt = co_await resultInALaterTurn(QtConcurrent::run([home, chatId, message] {
        return ClaudeReplyCheck::latestHumanMessageAt(ClaudeChatLogs::readLogTail(home, chatId, chatReplyTypedTail), message);
    }));
    if (ClaudeReplyCheck::chatSplit(typedAt, startedAt, *openInApp))
        warnings.append(ClaudeReplyCheck::splitNote);
    if (!warnings.isEmpty()) {
        record.summary = appendWarnings(warnings, record.summary, 4000);
        if (record.spoken)
            record.spoken = appendWarnings(warnings, record.spoken, 800);
    }
    co_return record;
}

QCoro::Task<ClaudeJobRunner::Finish> ClaudeJobRunner::runDeep(QString tool)
{
    const CCJob &job = m_fields.job;
    const auto cannotAsk = [this] {
        Finish finish = failed(chatAskFolderGone);
        finish.spoken = finish.error;
        return finish;
    };
    if (!job.sessionId)
        co_return cannotAsk();
    if (m_fields.onProgress)
        m_fields.onProgress(u"Reading the chat"_s);
    const QString id = *job.sessionId;
    const std::optional<ClaudeDesktopChat> chat = co_await resultInALaterTurn(
        QtConcurrent::run([this, id] { return findDesktopChat(id); }));
    const std::optional<QString> folder = chat ? std::optional(chat->cwd) : (m_fields.session ? m_fields.session->worktreePath : std::nullopt);
    if (!folder || folder->isEmpty() || !QFileInfo::exists(*folder))
        co_return cannotAsk();
    const bool readMail = co_await resultInALaterTurn(QtConcurrent::run(&ClaudeChatLogs::usedMail, m_places.home, id));
    const ClaudeRunPlan plan = ClaudeRunPlan::makeDeep(job.task, m_fields.owner, m_fields.project.name, id, readMail);
    Finish record = co_await execute(tool, plan, *folder, std::nullopt, std::nullopt, std::nullopt, true, nullptr, {});
    record.sessionId.reset();
    co_return record;
}

} // namespace quorvel
