#pragma once

#include "people/EntryCollaborator.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A note another user shared with the signed-in user (a row of get_shared_entries_for_user).
// No equality: two reads of one share are compared field by field where needed.
struct SharedEntry
{
    QUuid id;
    QUuid entryId;
    QUuid ownerId;
    std::optional<QString> ownerName;
    std::optional<QString> ownerEmail;
    QDateTime sharedAt;
    SharePermission permissions = SharePermission::readOnly;

    // The owner's name when not empty, else the e-mail (even an empty one), else "Unknown".
    QString ownerDisplayName() const;

    // The backend's snake_case form; dates in the caller's date form.
    Json toJson(const JsonOptions &options = {}) const;
    static SharedEntry fromJson(const Json &json, const JsonOptions &options = {});
};

} // namespace quorvel
