#pragma once

#include "assistant/TuvoAction.h"
#include "assistant/TuvoActionRequest.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

class BackendClient;

// The two channels of the assistant's actions: the tuvo-action function and reads of tuvo_actions.
// Callers pass ids as lower-case text and the time bound already formatted; texts go through unchanged.
class TuvoActionsBackend
{
public:
    virtual ~TuvoActionsBackend() = default;

    // One call of the function; an error status comes back as a value, only a missing reply throws.
    virtual QCoro::Task<TuvoActionHTTPResponse> send(TuvoActionRequest request) = 0;
    // The note's actions, oldest first (created_at ascending, nulls last).
    virtual QCoro::Task<QList<TuvoAction>> fetchActions(QString entryId) = 0;
    // Done "task.complete" actions updated at or after `since` (updated_at ascending, nulls last).
    virtual QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QString since) = 0;
};

// Over the hosted backend's client. A read fails as a whole on any request, status or row failure.
class SupabaseTuvoActionsBackend final : public TuvoActionsBackend
{
public:
    explicit SupabaseTuvoActionsBackend(BackendClient &client);

    BackendClient &client() const { return m_client; }

    QCoro::Task<TuvoActionHTTPResponse> send(TuvoActionRequest request) override;
    QCoro::Task<QList<TuvoAction>> fetchActions(QString entryId) override;
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QString since) override;

private:
    BackendClient &m_client;
};

} // namespace quorvel
