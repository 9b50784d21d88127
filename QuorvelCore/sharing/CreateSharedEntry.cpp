/*
 * Builds the insert row with the database column names as keys; permissions is sent as the text
 * that toString gives.
 */
#include "sharing/CreateSharedEntry.h"

#include "support/UuidText.h"

namespace quorvel {

Json CreateSharedEntry::toJson() const
{
    Json row = Json::object();
    row["entry_id"] = upperText(entryId).toStdString();
    row["owner_id"] = upperText(ownerId).toStdString();
    row["collaborator_id"] = upperText(collaboratorId).toStdString();
    row["permissions"] = toString(permissions).toStdString();
    return row;
}

} // namespace quorvel
