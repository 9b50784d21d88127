#pragma once

#include "people/EntryCollaborator.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A project another user shared with the signed-in user. Name, colour and emoji are required: a row
// with any of them null fails, and with it the whole list.
struct SharedProject
{
    QUuid projectId;
    QString projectName;
    QString projectColor;
    QString projectEmoji;
    QUuid ownerId;
    std::optional<QString> ownerName;
    std::optional<QString> ownerEmail;
    QDateTime sharedAt;
    SharePermission permissions = SharePermission::readOnly;

    QString ownerDisplayName() const;

    Json toJson(const JsonOptions &options = {}) const;
    static SharedProject fromJson(const Json &json, const JsonOptions &options = {});
};

} // namespace quorvel
