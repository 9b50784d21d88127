// The probe's "import" mode: one local chat followed through the bridge's waiting imports until the Claude
// desktop app lists it, every 5 s for up to 180 s, with the bridge's loop left stopped.
#include "ClaudeCodeProbe.h"

#include "claudecode/ClaudeChatImport.h"
#include "claudecode/ClaudeDesktopChat.h"
#include "ProbeFrame.h"
#include "ClaudeChatLogs.h"
#include "ClaudeCodeBridge.h"
#include "support/Clock.h"
#include "support/OffThread.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {
QString importFlag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}
} // namespace

// Reads the list anew on each call. The reader is copied before the thread hop, so the worker does
// not touch the probe's context; with no reader the answer is false.
QCoro::Task<bool> ClaudeCodeProbe::desktopChatListed(QString sessionId)
{
    const std::function<QList<ClaudeDesktopChat>()> read = m_context.readDesktopChats;
    if (!read)
        co_return false;
    const QList<ClaudeDesktopChat> chats = co_await runOffThread([read] { return read(); });
    co_return std::any_of(chats.cbegin(), chats.cend(),
                          [&sessionId](const ClaudeDesktopChat &chat) { return chat.cliSessionId == sessionId; });
}

QCoro::Task<> ClaudeCodeProbe::runChatImportProbe()
{
    const std::optional<QString> given = launchValue(m_context.arguments, u"--cc-import-session"_s);
    if (!given) {
        log(u"FAIL needs --cc-import-session <id>"_s);
        co_return;
    }
    // The id names the chat's log file: anything that could lead out of its folder is refused.
    if (!plainFileName(*given)) {
        log(failedLine(u"the session id isn't a plain file name"_s));
        co_return;
    }
    const QString sessionId = *given;
    const QString home = m_context.home;
    // Both answers are only logged: a missing transcript or a chat that is already listed does not
    // stop the run.
    const bool transcript = co_await runOffThread([home, sessionId] { return ClaudeChatLogs::findSessionLog(home, sessionId); });
    const bool listedBefore = co_await desktopChatListed(sessionId);
    log(u"transcript="_s + importFlag(transcript) + u" listed before="_s + importFlag(listedBefore));

    ClaudeCodeBridge &bridge = *m_context.bridge;
    Clock &clock = *m_context.clock;
    bridge.setPendingImports(ClaudeChatImport::addPending(sessionId, bridge.pendingImports(), clock.now()));
    // Taken from the monotonic clock, so a change of the wall clock can't stretch or cut the
    // limit.
    const Clock::Duration startedAt = clock.monotonic();
    for (;;) {
        // Tested only at the top of a turn, so one that starts at 179 s still finishes and can
        // pass.
        if (clock.monotonic() - startedAt >= 180s) {
            log(u"FAIL not listed after 180 s"_s);
            co_return;
        }
        const std::function<QList<ClaudeDesktopChat>()> read = m_context.readDesktopChats;
        QList<ClaudeDesktopChat> chats;
        if (read)
            chats = co_await runOffThread([read] { return read(); });
        QSet<QString> listedIds;
        for (const ClaudeDesktopChat &chat : chats)
            listedIds.insert(chat.cliSessionId);
        // Hands over the ids listed at this moment, one import pass per turn.
        co_await bridge.importPendingChats(listedIds);
        // Idle time and the app's state are there to explain the log line; neither decides the
        // outcome.
        std::chrono::milliseconds idle{0};
        if (m_context.idleTime)
            idle = co_await m_context.idleTime();
        const bool app = m_context.desktopAppRunning && m_context.desktopAppRunning();
        // Read after the import pass, and the listing is fetched again below, because that pass
        // may have changed both.
        const bool pending = bridge.pendingImportIds().contains(sessionId);
        const bool listed = co_await desktopChatListed(sessionId);
        log(u"idle="_s + QString::number(idle.count() / 1000) + u"s app="_s + importFlag(app) + u" pending="_s + importFlag(pending)
            + u" listed="_s + importFlag(listed));
        // Only the end of the wait decides: a chat that is listed but still pending gets another
        // turn, while one that left the queue unlisted fails.
        if (!pending) {
            log(listed ? u"PASS import"_s : u"FAIL dropped without a record"_s);
            co_return;
        }
        co_await clock.sleep(5s);
    }
}

} // namespace quorvel
