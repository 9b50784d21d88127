/*
 * Holds one note's meeting metadata and action-item proposals, and carries out the user's
 * decisions on those proposals. A load fetches both parts at once and publishes them together,
 * provided no newer load has begun. The QML entry points turn text ids into a proposal and start a
 * background review, which writes the decision, refetches the proposals and, where a task was
 * added or removed, reloads the shared tasks. These coroutines share m_entryId, so after each wait
 * they check that the model still exists, and before storing fetched data that the note is still
 * the same.
 */
#include "MacMeetingModel.h"

#include "backend/BackendError.h"
#include "gateway/SupabaseService.h"
#include "notes/NoteRowGateway.h"
#include "gateway/ConditionalWrite.h"
#include "gateway/LoadFailure.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "tasks/ProposalGateway.h"
#include "tasks/TaskReorder.h"
#include "tasks/TaskStore.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace quorvel {

namespace {

// The gateway is a local in this coroutine's frame, so awaiting here keeps it alive until the
// answer arrives. Returning the inner task without awaiting it would destroy the gateway at once.
// The four functions below follow the same pattern.
QCoro::Task<std::optional<MeetingMetadata>> fetchSharedMeetingMetadata(QUuid entryId)
{
    NoteRowGateway gateway(SupabaseService::shared());
    co_return co_await gateway.fetchMeetingMetadata(entryId);
}

QCoro::Task<QList<ActionItemProposal>> fetchSharedMeetingProposals(QUuid entryId)
{
    ProposalGateway gateway(SupabaseService::shared(), NotificationCenter::shared());
    co_return co_await gateway.fetchActionItemProposals(entryId);
}

QCoro::Task<QUuid> approveWithSharedGateway(ActionItemProposal proposal, QString level, QDateTime dueDate)
{
    ProposalGateway gateway(SupabaseService::shared(), NotificationCenter::shared());
    co_return co_await gateway.approveProposal(std::move(proposal), std::move(level), std::move(dueDate), std::nullopt,
                                               std::nullopt);
}

QCoro::Task<> dismissWithSharedGateway(ActionItemProposal proposal)
{
    ProposalGateway gateway(SupabaseService::shared(), NotificationCenter::shared());
    co_await gateway.dismissProposal(std::move(proposal));
}

QCoro::Task<> undoWithSharedGateway(ActionItemProposal proposal)
{
    ProposalGateway gateway(SupabaseService::shared(), NotificationCenter::shared());
    co_await gateway.removeProposalTask(std::move(proposal));
}

const Logger &meetingLog()
{
    static const Logger log(QStringLiteral("MacMeetingModel"));
    return log;
}

QCoro::Task<> reloadSharedTasks()
{
    co_await TaskStore::shared().load(true);
}

} // namespace

// Empty collaborators make every member take its fallback.
MacMeetingModel::MacMeetingModel(QObject *parent)
    : MacMeetingModel(Collaborators{}, parent)
{
}

// Each collaborator falls back on its own, so a caller may replace just one. The clock is kept by
// reference and must outlive the model. A default-built QTimeZone is invalid and therefore selects
// the system zone.
MacMeetingModel::MacMeetingModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_fetchMetadata(collaborators.fetchMetadata ? std::move(collaborators.fetchMetadata) : FetchMetadata(fetchSharedMeetingMetadata))
    , m_fetchProposals(collaborators.fetchProposals ? std::move(collaborators.fetchProposals)
                                                    : FetchProposals(fetchSharedMeetingProposals))
    , m_approve(collaborators.approve ? std::move(collaborators.approve) : ApproveProposal(approveWithSharedGateway))
    , m_dismiss(collaborators.dismiss ? std::move(collaborators.dismiss) : DismissProposal(dismissWithSharedGateway))
    , m_undo(collaborators.undo ? std::move(collaborators.undo) : UndoApproval(undoWithSharedGateway))
    , m_reloadTasks(collaborators.reloadTasks ? std::move(collaborators.reloadTasks) : ReloadTasks(reloadSharedTasks))
    , m_clock(collaborators.clock ? *collaborators.clock : Clock::system())
    , m_zone(collaborators.zone.isValid() ? collaborators.zone : QTimeZone::systemTimeZone())
{
}

MacMeetingModel::~MacMeetingModel() = default;

// Counted anew on each read, so it cannot drift from the list.
int MacMeetingModel::pendingCount() const
{
    return int(std::count_if(m_proposals.cbegin(), m_proposals.cend(), [](const ActionItemProposal &proposal) {
        return proposal.status == ActionItemProposalStatus::pending;
    }));
}

std::optional<MacNotePlayer::Source> MacMeetingModel::recordingSource() const
{
    return recordingSource(m_metadata);
}

std::optional<MacNotePlayer::Source> MacMeetingModel::recordingSource(const std::optional<MeetingMetadata> &metadata)
{
    if (!metadata)
        return std::nullopt;
    // The choice goes by presence and the emptiness test comes after it: an audio address of ""
    // beside a filled recording address still gives no source.
    const std::optional<QString> &chosen = metadata->audioURL ? metadata->audioURL : metadata->recordingURL;
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return MacNotePlayer::Source{*chosen, MacNotePlayer::Source::Kind::recording, metadata->durationSeconds};
}

QCoro::Task<> MacMeetingModel::load(QUuid entryId)
{
    // Taken before the first wait, because the model may be destroyed while the requests run.
    const QPointer<MacMeetingModel> self(this);
    m_entryId = entryId;
    // The ticket is drawn before any request starts, so an older load still waiting is already
    // outdated. Clearing the inflight id below does not end a running review: its id stays in
    // m_reviewing until it finishes.
    const LatestLoad::Ticket ticket = m_loads.begin();
    setIsLoading(true);
    setLoadError(std::nullopt);
    setInflight(std::nullopt);
    setReviewError(std::nullopt);
    // Both requests run at once; the metadata's failure is the one reported when both fail.
    QCoro::Task<std::optional<MeetingMetadata>> metadataCall = m_fetchMetadata(entryId);
    QCoro::Task<QList<ActionItemProposal>> proposalsCall = m_fetchProposals(entryId);
    std::optional<MeetingMetadata> metadata;
    QList<ActionItemProposal> proposals;
    std::exception_ptr failure;
    // Each task is awaited in its own try block, so a metadata failure still lets the proposals
    // request run to its end.
    try {
        metadata = co_await std::move(metadataCall);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        proposals = co_await std::move(proposalsCall);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // The pointer is tested first, since the other two tests read members. With load A followed by
    // load B, A's late answer stops here and leaves isLoading on for B to clear.
    if (!self || m_entryId != entryId || !m_loads.isLatest(ticket))
        co_return; // a newer load owns the model now
    if (failure) {
        setLoadError(QStringLiteral("Couldn't load meeting details: ") + failureDescription(failure));
    } else {
        setMetadata(std::move(metadata));
        setProposals(std::move(proposals));
    }
    // Switched off last, so whoever reacts to the end of loading already finds the results or the
    // error in place.
    setIsLoading(false);
}

void MacMeetingModel::loadEntry(const QString &entryId)
{
    // Text that is not a UUID parses to the null id, and then nothing is loaded and no error is
    // shown.
    const QUuid id = QUuid::fromString(entryId);
    if (!id.isNull())
        fireAndForget(load(id), QStringLiteral("MeetingLoad"));
}

// Empty text means no review is inflight. The form without braces is one that startReview can
// parse back.
QString MacMeetingModel::inflightProposalText() const
{
    return m_inflightProposalID ? m_inflightProposalID->toString(QUuid::WithoutBraces) : QString();
}

// Not a coroutine itself: it hands on the task of review, which has its own copy of the proposal.
QCoro::Task<> MacMeetingModel::approve(ActionItemProposal proposal)
{
    return review(Review::approve, std::move(proposal));
}

QCoro::Task<> MacMeetingModel::dismiss(ActionItemProposal proposal)
{
    return review(Review::dismiss, std::move(proposal));
}

QCoro::Task<> MacMeetingModel::undoApproval(ActionItemProposal proposal)
{
    return review(Review::undo, std::move(proposal));
}

// The path shared by all three decisions: mark the proposal, write the decision, refresh what the
// page shows, then remove the mark. An exception from the write is kept and handled after the
// switch.
QCoro::Task<> MacMeetingModel::review(Review kind, ActionItemProposal proposal)
{
    const QPointer<MacMeetingModel> self(this);
    const QUuid proposalId = proposal.id;
    // A second click on a proposal under review would make a second task.
    if (m_reviewing.contains(proposalId))
        co_return;
    // The page may load another note during the waits, so the note the review began on is kept for
    // comparison.
    const std::optional<QUuid> remembered = m_entryId;
    // No wait lies between the check above and this insert, so a second click on the same thread
    // cannot slip in between. It also precedes setInflight, whose signal announces both changes.
    m_reviewing.insert(proposalId);
    setInflight(proposalId);
    std::exception_ptr failure;
    try {
        switch (kind) {
        case Review::approve: {
            // A proposal with neither suggestion becomes "medium" and due today. For example, at
            // 01:30 on Tuesday in a UTC+3 zone it is still Monday in UTC, and the task is planned
            // for Tuesday.
            const QString level = proposal.suggestedQuadrantRaw.value_or(QStringLiteral("medium"));
            // Without a due date the task is for today as the user's calendar has it, not the UTC day.
            const QDateTime due = proposal.suggestedDueDate ? *proposal.suggestedDueDate
                                                            : TaskReorder::dayKey(m_clock.now(), m_zone);
            QCoro::Task<QUuid> call = m_approve(proposal, level, due);
            co_await std::move(call);
            break;
        }
        case Review::dismiss: {
            QCoro::Task<> call = m_dismiss(proposal);
            co_await std::move(call);
            break;
        }
        case Review::undo: {
            QCoro::Task<> call = m_undo(proposal);
            co_await std::move(call);
            break;
        }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // A failed refetch is swallowed inside, so the task reload below still runs after a
        // successful write.
        co_await refreshProposals(remembered);
        if (!self)
            co_return;
        // Dismissing leaves the tasks untouched, so only approving and undoing reload them. This
        // happens even when the page has moved to another note, as the task store is shared.
        if (kind != Review::dismiss) {
            try {
                QCoro::Task<> reload = m_reloadTasks();
                co_await std::move(reload);
            } catch (...) {
                // The list keeps its tasks; its own reload reports trouble.
            }
            if (!self)
                co_return;
        }
    } else if (m_entryId == remembered) {
        // The gateway refused the decision: the proposal was no longer as the page showed it.
        const bool elsewhere = changedNoRow(failure);
        if (elsewhere) {
            // Shown as it is decided now, so no button offers the decision again.
            co_await refreshProposals(remembered);
            if (!self)
                co_return;
        }
        const QString prefix = kind == Review::approve   ? QStringLiteral("Couldn't approve: ")
                               : kind == Review::dismiss ? QStringLiteral("Couldn't dismiss: ")
                                                         : QStringLiteral("Couldn't remove: ");
        // Said by its cause; the server's own words go to the log.
        if (!elsewhere)
            meetingLog().warning(u"", QStringLiteral("review of ") + proposalId.toString(QUuid::WithoutBraces)
                                          + QStringLiteral(" failed: ") + loadFailureDetail(failure));
        // Must follow the refresh above, because a successful refresh clears the review error and
        // would wipe this message.
        setReviewError(prefix + (elsewhere ? ProposalGateway::decidedElsewhereText() : loadFailureReason(failure)));
    }
    // Every path on which the model survives has to reach this line; a mark left behind would
    // block further reviews of this proposal.
    m_reviewing.remove(proposalId);
    // If A starts and then B, the inflight id is B's. When A ends first it must leave that id
    // alone and only announce that the set of running reviews changed. setInflight emits the same
    // signal, so it goes out once either way.
    if (m_entryId == remembered && m_inflightProposalID == proposalId)
        setInflight(std::nullopt);
    else
        Q_EMIT reviewingChanged();
}

QCoro::Task<> MacMeetingModel::refreshProposals(std::optional<QUuid> entryId)
{
    if (!entryId)
        co_return;
    const QPointer<MacMeetingModel> self(this);
    QList<ActionItemProposal> proposals;
    try {
        QCoro::Task<QList<ActionItemProposal>> call = m_fetchProposals(*entryId);
        proposals = co_await std::move(call);
    } catch (...) {
        co_return; // the list stays as it was, without a message
    }
    // An answer for a note the page has since left is dropped.
    if (!self || m_entryId != entryId)
        co_return;
    setProposals(std::move(proposals));
    setReviewError(std::nullopt);
}

void MacMeetingModel::startReview(Review kind, const QString &proposalId)
{
    // Unparseable text gives the null id, which is refused below even if a listed proposal carried
    // one. An id no longer in the list is ignored as well.
    const QUuid id = QUuid::fromString(proposalId);
    const auto found = std::find_if(m_proposals.cbegin(), m_proposals.cend(),
                                    [&id](const ActionItemProposal &proposal) { return proposal.id == id; });
    if (id.isNull() || found == m_proposals.cend())
        return;
    // The proposal is copied into the coroutine, so replacing the list during the review does not
    // leave it with a dangling reference.
    fireAndForget(review(kind, *found), QStringLiteral("MeetingReview"));
}

void MacMeetingModel::approveProposal(const QString &proposalId)
{
    startReview(Review::approve, proposalId);
}

void MacMeetingModel::dismissProposal(const QString &proposalId)
{
    startReview(Review::dismiss, proposalId);
}

void MacMeetingModel::undoProposal(const QString &proposalId)
{
    startReview(Review::undo, proposalId);
}

// The signal covers both the inflight id and the set of running reviews, and is sent even when the
// id stays the same.
void MacMeetingModel::setInflight(std::optional<QUuid> id)
{
    m_inflightProposalID = id;
    Q_EMIT reviewingChanged();
}

void MacMeetingModel::setReviewError(std::optional<QString> error)
{
    m_reviewError = std::move(error);
    Q_EMIT reviewErrorChanged();
}

void MacMeetingModel::setMetadata(std::optional<MeetingMetadata> metadata)
{
    m_metadata = std::move(metadata);
    Q_EMIT metadataChanged();
}

void MacMeetingModel::setProposals(QList<ActionItemProposal> proposals)
{
    // Stored before the signal, so listeners read the new list; pendingCount is announced by this
    // signal too.
    m_proposals = std::move(proposals);
    Q_EMIT proposalsChanged();
}

void MacMeetingModel::setIsLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

// No error reaches QML as empty text through loadErrorText.
void MacMeetingModel::setLoadError(std::optional<QString> error)
{
    m_loadError = std::move(error);
    Q_EMIT loadErrorChanged();
}

} // namespace quorvel
