#pragma once

#include "sharing/SharedEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// Which notes shared with the signed-in user can be edited. Owner ids arrive as text (a note's user id)
// and match the user's UUID ignoring letter case.
struct ShareAccess
{
    QList<SharedEntry> shares;

    // The first share of the note in list order.
    std::optional<SharedEntry> share(const QUuid &entryId) const;
    std::optional<SharePermission> permission(const QUuid &entryId) const;

    static bool isOwner(const std::optional<QString> &ownerId, const std::optional<QUuid> &currentUserId);
    // Never while nobody is signed in. Otherwise the owner; a shared note with can-edit or full access; a
    // note without an owner id (a local draft) that is not shared.
    bool canEdit(const QUuid &entryId, const std::optional<QString> &ownerId,
                 const std::optional<QUuid> &currentUserId) const;
};

} // namespace quorvel
