#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// What a share grants; the JSON form is the raw text.
enum class SharePermission { readOnly, canComment, canEdit, fullAccess };

QString toString(SharePermission permission);
std::optional<SharePermission> parseSharePermission(QStringView text);
QList<SharePermission> allSharePermissions();
QString displayName(SharePermission permission);
QString symbolName(SharePermission permission);

// A person one note is shared with. Identity and equality are the user id alone.
struct EntryCollaborator
{
    QUuid id;
    std::optional<QString> email;
    std::optional<QString> fullName;
    std::optional<QString> username;
    std::optional<QString> avatarUrl;
    QDateTime sharedAt;
    SharePermission permissions = SharePermission::readOnly;

    QString displayName() const;
    QString initials() const;

    // The backend's snake_case form; dates in the caller's date form.
    Json toJson(const JsonOptions &options = {}) const;
    static EntryCollaborator fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const EntryCollaborator &a, const EntryCollaborator &b) { return a.id == b.id; }
};

template<>
struct JsonValueCoding<SharePermission>
    : TextEnumJsonCoding<SharePermission, parseSharePermission, toString>
{
};

size_t qHash(const EntryCollaborator &collaborator, size_t seed = 0) noexcept;

} // namespace quorvel
