#pragma once

#include "tasks/ActionItemProposal.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class NotificationCenter;
class SupabaseService;
class UuidSource;

// Reviews of the action items the backend proposed from a meeting note. The two-step operations are
// not atomic: a failing second step leaves the first step's write in place. Each decision is written
// only while the proposal is as the caller showed it (its status, and for an undo its task); one decided
// elsewhere meanwhile fails with BackendErrorKind::noRowChanged and decidedElsewhereText().
class ProposalGateway
{
public:
    ProposalGateway(SupabaseService &service, NotificationCenter &notifications, UuidSource *uuids = nullptr);

    // The note's proposals in review order.
    QCoro::Task<QList<ActionItemProposal>> fetchActionItemProposals(QUuid entryId);
    QCoro::Task<> dismissProposal(ActionItemProposal shown);
    // Marks the proposal dismissed over the status and task shown, then deletes that task (when there is
    // one). A refusal of the first step deletes nothing; a failed delete puts the proposal back with its task.
    QCoro::Task<> removeProposalTask(ActionItemProposal proposal);
    // Inserts the task, then marks the proposal approved; returns the new task's id. Refused because it was
    // decided elsewhere, the task it inserted is deleted again before the refusal is thrown.
    // Throws SupabaseError(notAuthenticated) before any write when nobody is signed in.
    QCoro::Task<QUuid> approveProposal(ActionItemProposal proposal, QString priorityWord, QDateTime dueDate,
                                       std::optional<QString> title, std::optional<QString> description);

    // The refusal's sentence: the proposal was decided on another device.
    static QString decidedElsewhereText();

    // Pending first, then the user's own, then higher confidence (none = 0), then older; stable.
    static void sortForReview(QList<ActionItemProposal> &proposals);

private:
    SupabaseService &m_service;
    NotificationCenter &m_notifications;
    UuidSource &m_uuids;
};

} // namespace quorvel
