#pragma once

#include "planning/FocusBrief.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// The daily focus brief (focus_briefs, written by a server function) and the user's ventures and
// goals (user_focus, one row per user). User ids travel lower-case.
class FocusBriefGateway
{
public:
    explicit FocusBriefGateway(SupabaseService &service);

    // Asks the backend to compose a brief; returns quietly without a request when signed out.
    QCoro::Task<> generateFocusBrief(QString kind);
    // The newest brief of that kind, or none (also when signed out).
    QCoro::Task<std::optional<FocusBrief>> fetchFocusBrief(QString kind);
    // Adds the priority to the brief's dismissed ones as the row holds them now (another device's dismissals
    // stay) and writes the state only while it is still the one read (the row has no version column: the
    // state itself is the version); a refusal reads again, a few times at most. Answers the state written.
    QCoro::Task<FocusBriefState> dismissFocusPriority(QUuid briefId, QString priorityId);
    QCoro::Task<std::optional<UserFocus>> fetchUserFocus();
    // Confirms the ventures and goals with the confirmation time over the row as `read` (the row has no
    // version column: its confirmation is the version), so a focus confirmed on another device meanwhile is
    // not written over and the call fails with BackendErrorKind::noRowChanged; with no row read, the row is
    // made, and one made elsewhere meanwhile refuses it. Returns quietly without a request when signed out.
    QCoro::Task<> saveUserFocus(QList<Venture> ventures, QList<Goal> goals, std::optional<UserFocus> read);

private:
    SupabaseService &m_service;
};

} // namespace quorvel
