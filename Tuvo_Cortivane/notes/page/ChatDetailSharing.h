#pragma once

#include "people/EntryCollaborator.h"
#include "sharing/PublicShareService.h"
#include "support/LatestLoad.h"

#include <QtCore/QList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// How one note page's note is shared, as its owner sees it: the public link and the collaborators.
// Called by the page's state when it opens and when a sharing sheet closes, and by the header's context
// line; every change is the page's `publicShareLinkChanged` or `entryCollaboratorsChanged`. Reads overlap
// and the latest one is shown; a passing network error keeps a link already shown; for anyone but the
// owner both are cleared unread.
class ChatDetailSharing
{
public:
    explicit ChatDetailSharing(ChatDetailViewModel &page);

    const std::optional<PublicShareService::ShareLinkInfo> &publicShareLink() const { return m_publicShareLink; }
    void setPublicShareLink(std::optional<PublicShareService::ShareLinkInfo> link);
    const QList<EntryCollaborator> &entryCollaborators() const { return m_entryCollaborators; }
    void setEntryCollaborators(QList<EntryCollaborator> collaborators);
    // The owner's public link and collaborators, read side by side.
    QCoro::Task<> loadSharingState();

private:
    ChatDetailViewModel &m_page;
    std::optional<PublicShareService::ShareLinkInfo> m_publicShareLink;
    QList<EntryCollaborator> m_entryCollaborators;
    LatestLoad m_sharingLoads;
};

} // namespace quorvel
