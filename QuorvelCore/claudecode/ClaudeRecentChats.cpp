/*
 * Picks the finished or idle chats worth listing as recent: it filters by state and age, sorts by
 * activity and cuts the list.
 */
#include "claudecode/ClaudeRecentChats.h"

#include <algorithm>
#include <utility>

namespace quorvel {

QList<CCSession> ClaudeRecentChats::select(const QList<CCSession> &sessions, const QDateTime &now)
{
    constexpr qint64 week = 604800;
    constexpr qint64 day = 86400;
    QList<std::pair<CCSession, QDateTime>> kept;
    for (const CCSession &session : sessions) {
        // The parsed time is kept beside the session for sorting; a session whose time can't be
        // parsed is dropped.
        const std::optional<QDateTime> activity = CCDates::parse(session.lastActivityAt);
        if (!activity || session.state == CCSessionState::working || session.state == CCSessionState::needsYou)
            continue;
        // Milliseconds so that a second short of the bound is still inside it.
        const qint64 ageMs = activity->msecsTo(now);
        if (ageMs >= week * 1000)
            continue;
        // The bounds differ at the edge: exactly seven days is out, exactly one day is still in.
        if (session.state == CCSessionState::failed && session.isFromTuvo() && ageMs > day * 1000)
            continue;
        kept.append({session, *activity});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<CCSession> result;
    for (qsizetype i = 0; i < kept.size() && i < 10; ++i)
        result.append(kept[i].first);
    return result;
}

} // namespace quorvel
