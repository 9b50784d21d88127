#pragma once

#include "assistant/TuvoAction.h"
#include "assistant/TuvoActionRequest.h"
#include "assistant/TuvoActionsError.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class NotificationCenter;
class TuvoActionsBackend;

// What the local task-reminder scheduler asks of the assistant's side: complete or snooze a task.
class TaskReminderActing
{
public:
    virtual ~TaskReminderActing() = default;
    virtual QCoro::Task<> markTaskDone(QUuid taskId) = 0;
    virtual QCoro::Task<> snoozeTask(QUuid taskId, qint64 minutes) = 0;
};

// What the hand-off tab needs: a note's actions, and the notice that its brief was reviewed.
class HandoffActionsSource
{
public:
    virtual ~HandoffActionsSource() = default;
    virtual QCoro::Task<QList<TuvoAction>> fetchActions(QUuid entryId) = 0;
    virtual QCoro::Task<> markHandoffReviewed(QUuid entryId) = 0;
};

// Reads the assistant's actions and sends every verb through the tuvo-action function. A refusal is
// one TuvoActionsError; a missing reply is thrown as the client reports it. After a successful verb,
// tuvoActionsChanged is posted once per note whose actions changed (upper-case id text order) on the
// notification centre's thread, before the operation returns. Holds no mutable state.
class TuvoActionsService final : public TaskReminderActing, public HandoffActionsSource
{
public:
    TuvoActionsService(std::shared_ptr<TuvoActionsBackend> backend, NotificationCenter &notificationCenter);

    // Over the gateway's client (which refuses every request in a run without a backend) and the default
    // notification centre; built once, on first use.
    static TuvoActionsService &shared();

    TuvoActionsBackend &backend() const { return *m_backend; }
    NotificationCenter &notificationCenter() const { return m_notificationCenter; }

    // Reads announce nothing.
    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid entryId) override;
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime since);

    QCoro::Task<> approve(QUuid actionId);
    // Announces the note even when the reply lists no action.
    QCoro::Task<> approveAll(QUuid entryId);
    QCoro::Task<> skip(QUuid actionId);
    // A "changed" refusal is the outcome `changed`, not an error.
    QCoro::Task<UndoOutcome> undo(QUuid actionId);
    QCoro::Task<> markTaskDone(QUuid taskId) override;
    QCoro::Task<> snoozeTask(QUuid taskId, qint64 minutes) override;
    // True when the reply carries no setting.
    QCoro::Task<bool> fetchEnabled();
    QCoro::Task<> setEnabled(bool enabled);
    QCoro::Task<> markHandoffReviewed(QUuid entryId) override;

    // The common path of every verb: send, read, announce the changed notes, or throw the refusal.
    QCoro::Task<TuvoActionResponse> perform(TuvoActionRequest request, std::optional<QUuid> alsoAnnounce = {});

    // The notes a successful reply touched, plus `alsoAnnounce`, each once, in upper-case id text order.
    static QList<QUuid> changedEntries(const TuvoActionResponse &response, const std::optional<QUuid> &alsoAnnounce);

private:
    QCoro::Task<> postChanged(QList<QUuid> entryIds);

    std::shared_ptr<TuvoActionsBackend> m_backend;
    NotificationCenter &m_notificationCenter;
};

} // namespace quorvel
