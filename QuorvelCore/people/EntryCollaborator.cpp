/*
 * Describes share permissions through one table and converts the people a note is shared with to
 * and from JSON. The table feeds the raw text, the label, the symbol name, the parser and the list
 * of choices, so a permission is described in a single place. A person's JSON uses the raw text,
 * never the label.
 */
#include "people/EntryCollaborator.h"

#include "people/PersonName.h"

#include <QtCore/QHashFunctions>

#include <array>

namespace quorvel {

namespace {

// The strings must be null-terminated, because they are turned into QStrings without a length.
struct PermissionRow
{
    SharePermission permission;
    const char16_t *text;
    const char16_t *name;
    const char16_t *symbol;
};

// Rows must stand in the enum's order, since rowOf() uses the enum value as index: canEdit is 2
// and so picks the third row. Reordering either side alone would swap texts between permissions.
constexpr std::array<PermissionRow, 4> kPermissions{{
    {SharePermission::readOnly, u"read_only", u"View Only", u"eye"},
    {SharePermission::canComment, u"can_comment", u"Can Comment", u"bubble.left"},
    {SharePermission::canEdit, u"can_edit", u"Can Edit", u"pencil"},
    {SharePermission::fullAccess, u"full_access", u"Full Access", u"person.badge.key"},
}};

const PermissionRow &rowOf(SharePermission permission)
{
    // Valid only for the four named values; a new permission needs its row before it can be passed
    // here.
    return kPermissions[static_cast<std::size_t>(permission)];
}

} // namespace

QString toString(SharePermission permission)
{
    return QString::fromUtf16(rowOf(permission).text);
}

// Matches the raw text exactly, so "can_edit" gives canEdit, while "Can Edit" or "CAN_EDIT" gives
// nullopt.
std::optional<SharePermission> parseSharePermission(QStringView text)
{
    for (const auto &row : kPermissions) {
        if (text == QStringView(row.text))
            return row.permission;
    }
    return std::nullopt;
}

// Keeps the table's order, from view only up to full access.
QList<SharePermission> allSharePermissions()
{
    QList<SharePermission> all;
    for (const auto &row : kPermissions)
        all.append(row.permission);
    return all;
}

QString displayName(SharePermission permission)
{
    return QString::fromUtf16(rowOf(permission).name);
}

QString symbolName(SharePermission permission)
{
    return QString::fromUtf16(rowOf(permission).symbol);
}

QString EntryCollaborator::displayName() const
{
    return PersonName::displayName(fullName, username, email, QStringLiteral("Unknown"));
}

QString EntryCollaborator::initials() const
{
    return PersonName::initials(fullName, username, email);
}

Json EntryCollaborator::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("collaborator_id", id);
    writer.setOptional("email", email).setOptional("full_name", fullName).setOptional("username", username);
    writer.setOptional("avatar_url", avatarUrl);
    writer.set("shared_at", sharedAt).set("permissions", permissions);
    return writer.take();
}

EntryCollaborator EntryCollaborator::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    EntryCollaborator collaborator;
    collaborator.id = reader.required<QUuid>("collaborator_id");
    collaborator.email = reader.optional<QString>("email");
    collaborator.fullName = reader.optional<QString>("full_name");
    collaborator.username = reader.optional<QString>("username");
    collaborator.avatarUrl = reader.optional<QString>("avatar_url");
    collaborator.sharedAt = reader.required<QDateTime>("shared_at");
    collaborator.permissions = reader.required<SharePermission>("permissions");
    return collaborator;
}

// Must use the same single field as operator==, so that one user counts as the same person even if
// the permission or profile differs.
size_t qHash(const EntryCollaborator &collaborator, size_t seed) noexcept
{
    return qHash(collaborator.id, seed);
}

} // namespace quorvel
