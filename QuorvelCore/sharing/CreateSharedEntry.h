#pragma once

#include "people/EntryCollaborator.h"
#include "support/Json.h"

#include <QtCore/QUuid>

namespace quorvel {

// The row that shares one note with one other user (table shared_entries); ids as upper-case UUID text.
struct CreateSharedEntry
{
    QUuid entryId;
    QUuid ownerId;
    QUuid collaboratorId;
    SharePermission permissions = SharePermission::readOnly;

    Json toJson() const;
};

} // namespace quorvel
