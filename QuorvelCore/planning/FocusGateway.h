#pragma once

#include "planning/FocusRecords.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// The focus timer's sessions (focus_sessions).
class FocusGateway
{
public:
    explicit FocusGateway(SupabaseService &service);

    // Throws GatewayCodeError(401) without a signed-in user, before any request. `startedAt`: when the session
    // began; without it, the moment of the insert.
    QCoro::Task<FocusSession> createFocusSession(FocusSessionType sessionType, int durationMinutes, int plannedDuration,
                                                 bool completed, std::optional<QString> notes,
                                                 std::optional<QDateTime> startedAt = std::nullopt);
    // Sessions started in [from, to], newest first; empty without a request when signed out.
    QCoro::Task<QList<FocusSession>> fetchFocusSessions(QDateTime from, QDateTime to);
    // Completed focus sessions of a local calendar year; empty without a request when signed out.
    QCoro::Task<QList<FocusSession>> fetchCompletedFocusSessions(int year);
    QCoro::Task<> completeFocusSession(QUuid sessionId, int durationMinutes);

private:
    SupabaseService &m_service;
};

} // namespace quorvel
