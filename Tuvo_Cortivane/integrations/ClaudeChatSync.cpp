// The bridge's chat work: mirroring desktop chats into the backend and handing finished jobs' chats to
// the desktop app.
#include "ClaudeCodeBridge.h"

#include "claudecode/ClaudeDesktopChat.h"
#include "ClaudeChatLogs.h"
#include "ClaudeDesktopApp.h"
#include "preferences/Preferences.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/OffThread.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace quorvel {

QCoro::Task<> ClaudeCodeBridge::pushChatStatus()
{
    // A pass asked for while one runs is folded into one more pass after it, so an older pass never
    // finishes last and overwrites a newer one's rows and counts.
    if (m_pushing) {
        m_pushAgain = true;
        co_return;
    }
    const QPointer<ClaudeCodeBridge> self(this);
    m_pushing = true;
    do {
        m_pushAgain = false;
        co_await pushChatStatusOnce();
        if (!self)
            co_return;
    } while (m_pushAgain);
    m_pushing = false;
}

QCoro::Task<> ClaudeCodeBridge::pushChatStatusOnce()
{
    if (!m_userId || m_projects.isEmpty())
        co_return;
    const QPointer<ClaudeCodeBridge> self(this);
    const QUuid user = *m_userId;
    const QList<CCProject> projects = m_projects;
    const QDateTime now = m_collaborators.clock->now();
    const QSet<QString> forced = m_forcePush;
    const QString configFolder = m_collaborators.configFolder;
    const QList<ClaudeDesktopChat> chats =
        co_await resultInALaterTurn(
            QtConcurrent::run([configFolder] { return ClaudeDesktopApp(configFolder).readChats(); }));
    if (!self)
        co_return;
    m_desktopChatIds.clear();
    for (const ClaudeDesktopChat &chat : chats)
        m_desktopChatIds.insert(chat.cliSessionId);
    const QDateTime cutoff = now.addSecs(-1'209'600);

    QHash<QString, QString> knownTitles;
    const bool anyUntitled = std::any_of(chats.cbegin(), chats.cend(), [](const ClaudeDesktopChat &chat) { return !chat.hasTitle(); });
    if (anyUntitled) {
        try {
            const QList<CCSession> fetched = co_await m_collaborators.service->fetchSessions(std::nullopt, 300);
            for (const CCSession &row : fetched)
                if (row.title != ClaudeDesktopChat::untitledTitle)
                    knownTitles.insert(row.sessionId, row.title);
        } catch (...) {
        }
        if (!self)
            co_return;
    }

    QMap<QString, CCSession> rows;
    QHash<QUuid, int> counts;
    for (const ClaudeDesktopChat &chat : chats) {
        if (chat.isArchived || !chat.lastActivityAt || *chat.lastActivityAt <= cutoff)
            continue;
        const std::optional<CCProject> project = CCProject::bestMatch(chat, projects);
        if (!project)
            continue;
        const auto known = knownTitles.constFind(chat.cliSessionId);
        rows.insert(chat.cliSessionId, chat.sessionRow(project->id, now,
                                                       known == knownTitles.cend() ? std::nullopt : std::optional(*known)));
        counts[project->id] += 1;
    }
    QList<CCSession> changedRows;
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        const auto pushed = m_lastPushed.constFind(row.key());
        if (pushed == m_lastPushed.cend() || *pushed != row.value() || forced.contains(row.key()))
            changedRows.append(row.value());
    }
    QStringList gone;
    for (auto pushed = m_lastPushed.cbegin(); pushed != m_lastPushed.cend(); ++pushed)
        if (!rows.contains(pushed.key()))
            gone.append(pushed.key());

    try {
        co_await m_collaborators.service->upsertSessions(changedRows, user);
        if (!self)
            co_return;
        co_await m_collaborators.service->deleteDesktopSessions(gone);
    } catch (...) {
        const QString reason = failureDescription(std::current_exception());
        if (!self)
            co_return;
        m_lastError = u"Couldn't send chat status: "_s + reason;
        Q_EMIT changed();
        co_return;
    }
    if (!self)
        co_return;
    m_lastPushed = std::move(rows);
    for (const QString &id : forced)
        m_forcePush.remove(id);
    m_chatCounts = std::move(counts);
    m_lastSync = now;
    Q_EMIT changed();
}

QStringList ClaudeCodeBridge::pendingImportIds() const
{
    QStringList ids;
    for (const ClaudeChatImport::Pending &entry : m_pendingImports)
        ids.append(entry.sessionId);
    return ids;
}

void ClaudeCodeBridge::queueChatImport(const QString &kind, const QString &mode, const std::optional<QString> &sessionId)
{
    if (!ccJobImportsChat(kind, mode, sessionId))
        return;
    m_pendingImports = ClaudeChatImport::addPending(*sessionId, m_pendingImports, m_collaborators.clock->now());
    savePendingImports();
}

void ClaudeCodeBridge::setPendingImports(QList<ClaudeChatImport::Pending> pending)
{
    m_pendingImports = std::move(pending);
    savePendingImports();
    Q_EMIT changed();
}

void ClaudeCodeBridge::savePendingImports()
{
    m_preferences.setBytes(ClaudeChatImport::preferenceKey, ClaudeChatImport::encode(m_pendingImports));
}

QCoro::Task<> ClaudeCodeBridge::importPendingChats(std::optional<QSet<QString>> listed)
{
    if (m_pendingImports.isEmpty())
        co_return;
    const QPointer<ClaudeCodeBridge> self(this);
    QSet<QString> pending;
    for (const ClaudeChatImport::Pending &entry : m_pendingImports)
        pending.insert(entry.sessionId);
    const QSet<QString> known = (listed ? *listed : m_desktopChatIds) & pending;
    const QString home = m_collaborators.home;
    // A chat whose log is gone can't be imported any more.
    const QSet<QString> imported = co_await resultInALaterTurn(QtConcurrent::run([home, known, pending] {
        QSet<QString> done = known;
        for (const QString &id : pending)
            if (!known.contains(id) && !ClaudeChatLogs::findSessionLog(home, id))
                done.insert(id);
        return done;
    }));
    if (!self)
        co_return;
    ClaudeChatImport::Scene scene;
    scene.imported = imported;
    for (const CCJob &job : m_runningJobs)
        if (job.sessionId)
            scene.running.insert(*job.sessionId);
    if (m_collaborators.idleTime) {
        const std::chrono::milliseconds idle = co_await m_collaborators.idleTime();
        if (!self)
            co_return;
        scene.idle = double(idle.count()) / 1000.0;
    }
    scene.appRunning = m_collaborators.desktopAppRunning ? m_collaborators.desktopAppRunning() : false;
    scene.now = m_collaborators.clock->now();
    const ClaudeChatImport::Step step = ClaudeChatImport::step(m_pendingImports, scene);
    for (const QString &id : step.open) {
        const std::optional<QUrl> link = ClaudeDesktopChat::resumeURL(id);
        if (!link)
            continue;
        if (!m_collaborators.openChatLink || !m_collaborators.openChatLink(*link)) {
            m_lastError = u"Couldn't show a chat in Claude: no program on this computer opens Claude's links."_s;
            Q_EMIT changed();
        }
    }
    if (step.keep != m_pendingImports) {
        m_pendingImports = step.keep;
        savePendingImports();
        Q_EMIT changed();
    }
}

} // namespace quorvel
