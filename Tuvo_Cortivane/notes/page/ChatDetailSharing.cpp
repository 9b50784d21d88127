#include "ChatDetailSharing.h"

#include "ChatDetailViewModel.h"

namespace quorvel {

ChatDetailSharing::ChatDetailSharing(ChatDetailViewModel &page)
    : m_page(page)
{
}

void ChatDetailSharing::setPublicShareLink(std::optional<PublicShareService::ShareLinkInfo> link)
{
    m_publicShareLink = std::move(link);
    Q_EMIT m_page.publicShareLinkChanged();
}

void ChatDetailSharing::setEntryCollaborators(QList<EntryCollaborator> collaborators)
{
    m_entryCollaborators = std::move(collaborators);
    Q_EMIT m_page.entryCollaboratorsChanged();
}

QCoro::Task<> ChatDetailSharing::loadSharingState()
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    const LatestLoad::Ticket ticket = m_sharingLoads.begin();
    if (!m_page.isOwner()) {
        // Only the owner sees or manages the note's sharing.
        setPublicShareLink(std::nullopt);
        setEntryCollaborators({});
        co_return;
    }
    // Both reads start before either is awaited; the link is applied first.
    const QUuid entryId = m_page.entry().id;
    QCoro::Task<std::optional<PublicShareService::ShareLinkInfo>> linkRead = m_page.m_backend.currentShare(entryId);
    QCoro::Task<QList<EntryCollaborator>> collaboratorsRead = m_page.m_backend.entryCollaborators(entryId);
    try {
        std::optional<PublicShareService::ShareLinkInfo> link = co_await std::move(linkRead);
        if (m_sharingLoads.isLatest(ticket))
            setPublicShareLink(std::move(link));
    } catch (...) {
        // A passing network error does not hide a link the page already shows.
    }
    QList<EntryCollaborator> collaborators = co_await std::move(collaboratorsRead);
    if (m_sharingLoads.isLatest(ticket))
        setEntryCollaborators(std::move(collaborators));
}

} // namespace quorvel
