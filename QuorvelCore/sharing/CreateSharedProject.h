#pragma once

#include "people/EntryCollaborator.h"
#include "support/Json.h"

#include <QtCore/QUuid>

namespace quorvel {

// The row that shares one project with one other user (table shared_projects); ids as upper-case UUID text.
struct CreateSharedProject
{
    QUuid projectId;
    QUuid ownerId;
    QUuid collaboratorId;
    SharePermission permissions = SharePermission::readOnly;

    Json toJson() const;
};

} // namespace quorvel
