/*
 * Builds the project's insert row, keyed by database column names; it differs from the entry row
 * only in using project_id.
 */
#include "sharing/CreateSharedProject.h"

#include "support/UuidText.h"

namespace quorvel {

Json CreateSharedProject::toJson() const
{
    Json row = Json::object();
    row["project_id"] = upperText(projectId).toStdString();
    row["owner_id"] = upperText(ownerId).toStdString();
    row["collaborator_id"] = upperText(collaboratorId).toStdString();
    row["permissions"] = toString(permissions).toStdString();
    return row;
}

} // namespace quorvel
