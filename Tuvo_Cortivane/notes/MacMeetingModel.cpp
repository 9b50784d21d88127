/*
 * Loads the metadata and the action-item proposals of one note and publishes them to its page. A
 * load records the note's id, starts both requests, waits for both and stores the results through
 * setters that each emit their change signal. The id in m_entryId also serves as the mark that
 * tells the current load from an outdated one. The two fetchers are plain functions handed in at
 * construction, with the shared gateways as the default.
 */
#include "MacMeetingModel.h"

#include "gateway/SupabaseService.h"
#include "notes/NoteRowGateway.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "tasks/ProposalGateway.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace quorvel {

namespace {

QCoro::Task<std::optional<MeetingMetadata>> fetchSharedMeetingMetadata(QUuid entryId)
{
    // The gateway lives in the coroutine's frame, so it lasts until the awaited request has ended.
    NoteRowGateway gateway(SupabaseService::shared());
    co_return co_await gateway.fetchMeetingMetadata(entryId);
}

QCoro::Task<QList<ActionItemProposal>> fetchSharedMeetingProposals(QUuid entryId)
{
    ProposalGateway gateway(SupabaseService::shared(), NotificationCenter::shared());
    co_return co_await gateway.fetchActionItemProposals(entryId);
}

} // namespace

MacMeetingModel::MacMeetingModel(QObject *parent)
    : MacMeetingModel(Collaborators{}, parent)
{
}

// Each fetcher falls back to the shared one on its own, so a caller may hand in just one of them.
MacMeetingModel::MacMeetingModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_fetchMetadata(collaborators.fetchMetadata ? std::move(collaborators.fetchMetadata) : FetchMetadata(fetchSharedMeetingMetadata))
    , m_fetchProposals(collaborators.fetchProposals ? std::move(collaborators.fetchProposals)
                                                    : FetchProposals(fetchSharedMeetingProposals))
{
}

MacMeetingModel::~MacMeetingModel() = default;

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
    const std::optional<QString> &chosen = metadata->audioURL ? metadata->audioURL : metadata->recordingURL;
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return MacNotePlayer::Source{*chosen, MacNotePlayer::Source::Kind::recording, metadata->durationSeconds};
}

QCoro::Task<> MacMeetingModel::load(QUuid entryId)
{
    // The page may go while the requests run, so this pointer is checked before any member is
    // touched again.
    const QPointer<MacMeetingModel> self(this);
    m_entryId = entryId;
    setIsLoading(true);
    setLoadError(std::nullopt);
    // Both requests run at once; the metadata's failure is the one reported when both fail.
    QCoro::Task<std::optional<MeetingMetadata>> metadataCall = m_fetchMetadata(entryId);
    QCoro::Task<QList<ActionItemProposal>> proposalsCall = m_fetchProposals(entryId);
    std::optional<MeetingMetadata> metadata;
    QList<ActionItemProposal> proposals;
    std::exception_ptr failure;
    try {
        metadata = co_await std::move(metadataCall);
    } catch (...) {
        failure = std::current_exception();
    }
    // The second call is awaited even when the first has failed, so both have ended before the
    // model's state changes.
    try {
        proposals = co_await std::move(proposalsCall);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // If note A is loading and B is asked for, A's answer finds B in m_entryId and leaves;
    // isLoading stays true for B's load to clear.
    if (!self || m_entryId != entryId)
        co_return; // a newer load owns the model now
    if (failure) {
        setLoadError(QStringLiteral("Couldn't load meeting details: ") + failureDescription(failure));
    } else {
        setMetadata(std::move(metadata));
        setProposals(std::move(proposals));
    }
    // Cleared last, so a view that reacts to the end of loading finds the result or the error in
    // place.
    setIsLoading(false);
}

void MacMeetingModel::loadEntry(const QString &entryId)
{
    // Text that is no valid UUID gives a null id, and no load starts for it.
    const QUuid id = QUuid::fromString(entryId);
    if (!id.isNull())
        fireAndForget(load(id), QStringLiteral("MeetingLoad"));
}

void MacMeetingModel::setMetadata(std::optional<MeetingMetadata> metadata)
{
    m_metadata = std::move(metadata);
    Q_EMIT metadataChanged();
}

void MacMeetingModel::setProposals(QList<ActionItemProposal> proposals)
{
    m_proposals = std::move(proposals);
    Q_EMIT proposalsChanged();
}

void MacMeetingModel::setIsLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void MacMeetingModel::setLoadError(std::optional<QString> error)
{
    m_loadError = std::move(error);
    Q_EMIT loadErrorChanged();
}

} // namespace quorvel
