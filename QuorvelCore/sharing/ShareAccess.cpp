#include "sharing/ShareAccess.h"

#include "support/TextRules.h"
#include "support/UuidText.h"

namespace quorvel {

std::optional<SharedEntry> ShareAccess::share(const QUuid &entryId) const
{
    for (const SharedEntry &entry : shares) {
        if (entry.entryId == entryId)
            return entry;
    }
    return std::nullopt;
}

std::optional<SharePermission> ShareAccess::permission(const QUuid &entryId) const
{
    if (const std::optional<SharedEntry> found = share(entryId))
        return found->permissions;
    return std::nullopt;
}

bool ShareAccess::isOwner(const std::optional<QString> &ownerId, const std::optional<QUuid> &currentUserId)
{
    return ownerId && currentUserId && lowerCased(*ownerId) == lowerText(*currentUserId);
}

bool ShareAccess::canEdit(const QUuid &entryId, const std::optional<QString> &ownerId,
                          const std::optional<QUuid> &currentUserId) const
{
    // With nobody signed in there is no one to save as.
    if (!currentUserId)
        return false;
    if (isOwner(ownerId, currentUserId))
        return true;
    if (const std::optional<SharePermission> granted = permission(entryId))
        return *granted == SharePermission::canEdit || *granted == SharePermission::fullAccess;
    // A note without an owner id is the signed-in user's local draft.
    return !ownerId;
}

} // namespace quorvel
