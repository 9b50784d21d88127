#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

enum class TuvoActionsErrorKind { server, notFound, conflict, changed, badRequest, unauthorized, disabled };

// A refused assistant-actions verb; what() is the sentence views show unchanged.
class TuvoActionsError : public KindedError<TuvoActionsErrorKind>
{
public:
    static TuvoActionsError server(int status) { return TuvoActionsError(TuvoActionsErrorKind::server, status); }
    static TuvoActionsError notFound() { return TuvoActionsError(TuvoActionsErrorKind::notFound); }
    static TuvoActionsError conflict() { return TuvoActionsError(TuvoActionsErrorKind::conflict); }
    static TuvoActionsError changed() { return TuvoActionsError(TuvoActionsErrorKind::changed); }
    static TuvoActionsError badRequest() { return TuvoActionsError(TuvoActionsErrorKind::badRequest); }
    static TuvoActionsError unauthorized() { return TuvoActionsError(TuvoActionsErrorKind::unauthorized); }
    static TuvoActionsError disabled() { return TuvoActionsError(TuvoActionsErrorKind::disabled); }

    // The refusal of a reply: a known code decides first, then the status (503 means the actions are
    // paused; any status without a meaning of its own, 2xx included, is a server failure).
    static TuvoActionsError fromReply(int status, const std::optional<QString> &code);

    // The status of a server failure (0 for the other kinds).
    int status() const noexcept { return m_status; }
    const QString &errorDescription() const noexcept { return sentence(); }

    friend bool operator==(const TuvoActionsError &a, const TuvoActionsError &b)
    {
        return a.kind() == b.kind() && a.m_status == b.m_status;
    }

private:
    explicit TuvoActionsError(TuvoActionsErrorKind kind, int status = 0);

    int m_status = 0;
};

// What an undo answered: reverted, or refused because the task changed since the assistant's action.
enum class UndoOutcome { undone, changed };

} // namespace quorvel
