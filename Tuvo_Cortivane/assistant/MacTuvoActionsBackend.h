#pragma once

#include "assistant/TuvoAction.h"
#include "assistant/TuvoActionsError.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace quorvel {

class TuvoActionsService;

// What the app's screens and schedulers ask of the assistant's actions: the Actions list and a note's
// strip, the local task-reminder scheduler and the assistant-actions settings. Demonstrations replace it.
// Eleven requirements; `TuvoActionsServiceBackend` hands each to the service.
class MacTuvoActionsBackend
{
public:
    virtual ~MacTuvoActionsBackend() = default;

    virtual QCoro::Task<QList<TuvoAction>> fetchActions(QUuid entryId) = 0;
    virtual QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime since) = 0;
    virtual QCoro::Task<> approve(QUuid actionId) = 0;
    virtual QCoro::Task<> approveAll(QUuid entryId) = 0;
    virtual QCoro::Task<> skip(QUuid actionId) = 0;
    virtual QCoro::Task<UndoOutcome> undo(QUuid actionId) = 0;
    virtual QCoro::Task<> markTaskDone(QUuid taskId) = 0;
    virtual QCoro::Task<> snoozeTask(QUuid taskId, qint64 minutes) = 0;
    virtual QCoro::Task<bool> fetchEnabled() = 0;
    virtual QCoro::Task<> setEnabled(bool enabled) = 0;
    virtual QCoro::Task<> markHandoffReviewed(QUuid entryId) = 0;
};

// The production backend: every requirement answered by the same operation of the actions service.
class TuvoActionsServiceBackend final : public MacTuvoActionsBackend
{
public:
    explicit TuvoActionsServiceBackend(TuvoActionsService &service);

    // Over TuvoActionsService::shared(); built once, on first use.
    static TuvoActionsServiceBackend &shared();

    TuvoActionsService &service() const { return m_service; }

    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid entryId) override;
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime since) override;
    QCoro::Task<> approve(QUuid actionId) override;
    QCoro::Task<> approveAll(QUuid entryId) override;
    QCoro::Task<> skip(QUuid actionId) override;
    QCoro::Task<UndoOutcome> undo(QUuid actionId) override;
    QCoro::Task<> markTaskDone(QUuid taskId) override;
    QCoro::Task<> snoozeTask(QUuid taskId, qint64 minutes) override;
    QCoro::Task<bool> fetchEnabled() override;
    QCoro::Task<> setEnabled(bool enabled) override;
    QCoro::Task<> markHandoffReviewed(QUuid entryId) override;

private:
    TuvoActionsService &m_service;
};

} // namespace quorvel
