/*
 * Holds the JSON conversions, text forms and hashes of the team records, and the accessors of
 * TeamState. Readers demand their required keys and throw when one is missing, so records arrive
 * complete. Enum texts come in pairs, one function writing and one parsing, and the two must stay
 * in step because the JSON coding of the enums is built on them.
 */
#include "teams/TeamRecords.h"

#include "support/BackendDates.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

namespace {

// Team rows carry backend timestamps whatever coder embeds them.
JsonOptions backendDates(const JsonOptions &options)
{
    // Replaces only the date handling; the caller's choice of UUID case is carried over.
    return JsonOptions::withDates(BackendDates::strategy(), options.uuidCase);
}

} // namespace

Team Team::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return Team{reader.required<QUuid>("id"), reader.required<QUuid>("ownerId"), reader.required<QString>("name")};
}

Json Team::toJson(const JsonOptions &options) const
{
    return JsonWriter(options).set("id", id).set("ownerId", ownerId).set("name", name).take();
}

// Covers the same fields as operator==, so equal teams hash equally, as QHash and QSet require.
size_t qHash(const Team &team, size_t seed) noexcept
{
    return qHashMulti(seed, team.id, team.ownerId, team.name);
}

QString toString(TeamRole role)
{
    // Whatever is not owner is written as "member", so a new role needs its own case here as well
    // as in parseTeamRole.
    return role == TeamRole::owner ? QStringLiteral("owner") : QStringLiteral("member");
}

std::optional<TeamRole> parseTeamRole(QStringView text)
{
    // The match is exact and case-sensitive: "owner" is accepted, "Owner" gives nullopt.
    if (text == u"owner")
        return TeamRole::owner;
    if (text == u"member")
        return TeamRole::member;
    return std::nullopt;
}

size_t qHash(const TeamMember &member, size_t seed) noexcept
{
    // A missing email hashes like an empty one, although operator== tells them apart. That costs a
    // collision at most, since equal members still hash equally.
    return qHashMulti(seed, member.userId, int(member.role), member.joinedAt, member.displayName,
                      member.email.value_or(QString()));
}

TeamRosterRow TeamRosterRow::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, backendDates(options));
    // Values are given in the order of the struct's fields. Several neighbours share a type, so
    // swapping two of the ids would still compile and quietly mix them up.
    return TeamRosterRow{reader.required<QUuid>("team_id"),      reader.required<QString>("team_name"),
                         reader.required<QUuid>("owner_id"),     reader.required<QUuid>("user_id"),
                         reader.required<TeamRole>("role"),      reader.required<QDateTime>("joined_at"),
                         reader.required<QString>("display_name"), reader.optional<QString>("email")};
}

TeamInvite TeamInvite::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, backendDates(options));
    return TeamInvite{reader.required<QUuid>("id"), reader.required<QString>("email"),
                      reader.required<QDateTime>("created_at"), reader.required<QDateTime>("expires_at")};
}

size_t qHash(const TeamInvite &invite, size_t seed) noexcept
{
    return qHashMulti(seed, invite.id, invite.email, invite.createdAt, invite.expiresAt);
}

// Returns a copy for an owner or a member. Both Unknown and NoTeam give nullopt, so use isUnknown
// or isNoTeam to tell them apart.
std::optional<Team> TeamState::team() const
{
    if (const auto *owner = std::get_if<Owner>(&value))
        return owner->team;
    if (const auto *member = std::get_if<Member>(&value))
        return member->team;
    return std::nullopt;
}

QList<TeamMember> TeamState::members() const
{
    if (const auto *owner = std::get_if<Owner>(&value))
        return owner->members;
    if (const auto *member = std::get_if<Member>(&value))
        return member->members;
    return {};
}

QList<TeamInvite> TeamState::invites() const
{
    if (const auto *owner = std::get_if<Owner>(&value))
        return owner->invites;
    // An empty list does not mean that there are no pending invites: a plain member gets one too,
    // because that state holds no invites.
    return {};
}

QString toString(InviteContextType type)
{
    switch (type) {
    case InviteContextType::connection:
        return QStringLiteral("connection");
    case InviteContextType::project:
        return QStringLiteral("project");
    case InviteContextType::entry:
        return QStringLiteral("entry");
    case InviteContextType::team:
        return QStringLiteral("team");
    case InviteContextType::task:
        return QStringLiteral("task");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

std::optional<InviteContextType> parseInviteContextType(QStringView text)
{
    // Compares against toString, so the spelling lives in one place. "team" fails against the
    // first three and matches the fourth. A new enumerator must be added to this list too, or its
    // text will not parse.
    for (InviteContextType type : {InviteContextType::connection, InviteContextType::project, InviteContextType::entry,
                                   InviteContextType::team, InviteContextType::task}) {
        if (text == toString(type))
            return type;
    }
    return std::nullopt;
}

Json SendInviteRequest::toJson(const JsonOptions &options) const
{
    return JsonWriter(options)
        .set("email", email)
        .set("context_type", contextType)
        .setOptional("context_id", contextId)
        .setOptional("permissions", permissions)
        .setOptional("inviter_name", inviterName)
        .take();
}

SendInviteResponse SendInviteResponse::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return SendInviteResponse{reader.required<QUuid>("invite_id"), reader.required<QString>("token"),
                              reader.required<bool>("already_existed")};
}

} // namespace quorvel
