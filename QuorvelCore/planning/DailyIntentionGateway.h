#pragma once

#include "planning/DailyIntention.h"
#include "support/AsyncSettle.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class SupabaseService;
class UuidSource;

// The day's intention (daily_intentions), one row per user and day. "Today" is the local midnight
// at the moment of the call, sent as whole-second UTC text. Every call throws
// SupabaseError(notAuthenticated) before any request when nobody is signed in.
class DailyIntentionGateway
{
public:
    explicit DailyIntentionGateway(SupabaseService &service, UuidSource *uuids = nullptr);

    QCoro::Task<std::optional<DailyIntention>> fetchTodayIntention();
    // Inserts when today has no row, otherwise updates the row of the intention's own date (all eight keys).
    QCoro::Task<> saveDailyIntention(DailyIntention intention);
    QCoro::Task<> updateTodayIntentionSteps(QList<IntentionStep> steps);
    // Throws SupabaseError(notFound) when today has no row; nothing is written then. Appends through one
    // gateway run one after another, so two quick messages both land (each reads what the last wrote).
    QCoro::Task<> appendTodayIntentionChatMessage(ChatMessage message);

    // The local midnight of the clock's current day.
    QDateTime today() const;

private:
    QCoro::Task<QList<DailyIntentionDB>> todayRows(QUuid userId);
    QCoro::Task<> appendChatMessage(ChatMessage message);

    SupabaseService &m_service;
    UuidSource &m_uuids;
    // The append that ran last; the next one waits for it to settle.
    std::shared_ptr<Settlement<bool>> m_lastAppend;
};

} // namespace quorvel
