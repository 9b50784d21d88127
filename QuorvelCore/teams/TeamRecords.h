/*
 * Defines the values that pass between the team stores, TeamService and its users. Roster rows and
 * invites come in from a store, and TeamService folds them into one TeamState, whose variant says
 * which situation the user is in and holds just the data belonging to it. Sending invites has its
 * own chain: a request body, a reply, and one InviteResult per address. The types are plain values
 * compared field by field, so copies are independent of each other.
 */
#pragma once

#include "people/EntryCollaborator.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <variant>

namespace quorvel {

// A team; JSON form with camelCase keys "id", "ownerId", "name".
struct Team
{
    QUuid id;
    QUuid ownerId;
    QString name;

    static Team fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;
    friend bool operator==(const Team &, const Team &) = default;
};
size_t qHash(const Team &team, size_t seed = 0) noexcept;

enum class TeamRole { owner, member };
// Declared ahead of the specialisation below, which takes both functions as template arguments.
QString toString(TeamRole role);
std::optional<TeamRole> parseTeamRole(QStringView text);
// Lets JsonReader and JsonWriter handle the enum as text, as in required<TeamRole>("role").
template<>
struct JsonValueCoding<TeamRole> : TextEnumJsonCoding<TeamRole, parseTeamRole, toString>
{
};

// One member as the team page lists it; made from a roster row.
struct TeamMember
{
    using Role = TeamRole;

    QUuid userId;
    // Shown as the row reports it. Whether the signed-in user owns the team is decided from the
    // team's owner id instead.
    Role role = Role::member;
    QDateTime joinedAt;
    QString displayName;
    std::optional<QString> email;

    friend bool operator==(const TeamMember &, const TeamMember &) = default;
};
size_t qHash(const TeamMember &member, size_t seed = 0) noexcept;

// One row of the "team_roster" procedure; only "email" may be null or missing.
struct TeamRosterRow
{
    // The team's id, name and owner repeat on each row, so a single row is enough to build the
    // Team; refresh uses the first.
    QUuid teamId;
    QString teamName;
    QUuid ownerId;
    QUuid userId;
    TeamRole role = TeamRole::member;
    QDateTime joinedAt;
    QString displayName;
    std::optional<QString> email;

    static TeamRosterRow fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const TeamRosterRow &, const TeamRosterRow &) = default;
};

// A pending e-mail invitation to the team (an app_invites row).
struct TeamInvite
{
    QUuid id;
    QString email;
    QDateTime createdAt;
    // May already have passed, because listing pending invites does not filter on expiry.
    QDateTime expiresAt;

    static TeamInvite fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const TeamInvite &, const TeamInvite &) = default;
};
size_t qHash(const TeamInvite &invite, size_t seed = 0) noexcept;

// What is known of the signed-in user's team.
struct TeamState
{
    // The one state with invites, as refresh fetches them only when the user's id equals the
    // team's owner id.
    struct Owner
    {
        Team team;
        QList<TeamMember> members;
        QList<TeamInvite> invites;
        friend bool operator==(const Owner &, const Owner &) = default;
    };
    struct Member
    {
        Team team;
        QList<TeamMember> members;
        friend bool operator==(const Member &, const Member &) = default;
    };
    // Nothing has been learned yet or nobody is signed in. It differs from NoTeam, which means
    // that a roster was fetched and came back empty.
    struct Unknown
    {
        friend bool operator==(const Unknown &, const Unknown &) = default;
    };
    struct NoTeam
    {
        friend bool operator==(const NoTeam &, const NoTeam &) = default;
    };

    // A default-constructed variant holds its first alternative, so Unknown must stay first for a
    // fresh TeamState to start as unknown.
    std::variant<Unknown, NoTeam, Member, Owner> value;

    static TeamState owner(Team team, QList<TeamMember> members, QList<TeamInvite> invites)
    {
        return {Owner{std::move(team), std::move(members), std::move(invites)}};
    }
    static TeamState member(Team team, QList<TeamMember> members) { return {Member{std::move(team), std::move(members)}}; }
    static TeamState unknown() { return {Unknown{}}; }
    static TeamState noTeam() { return {NoTeam{}}; }

    // Exactly one of these four tests is true for a given state.
    bool isOwner() const { return std::holds_alternative<Owner>(value); }
    bool isMember() const { return std::holds_alternative<Member>(value); }
    bool isUnknown() const { return std::holds_alternative<Unknown>(value); }
    bool isNoTeam() const { return std::holds_alternative<NoTeam>(value); }
    std::optional<Team> team() const;
    QList<TeamMember> members() const;
    QList<TeamInvite> invites() const;

    friend bool operator==(const TeamState &, const TeamState &) = default;
};

// The outcome of inviting one address.
struct InviteOutcome
{
    // The address checks give invalidEmail and selfInvite without contacting the store. A reply
    // gives sent or alreadyInvited, and an exception gives failed.
    enum class Kind { sent, alreadyInvited, invalidEmail, selfInvite, failed };

    Kind kind = Kind::sent;
    QString failure; // the failure's description, for `failed` only

    // The factories keep kind and failure consistent: the text is filled by failed alone and is
    // empty otherwise.
    static InviteOutcome sent() { return {Kind::sent, {}}; }
    static InviteOutcome alreadyInvited() { return {Kind::alreadyInvited, {}}; }
    static InviteOutcome invalidEmail() { return {Kind::invalidEmail, {}}; }
    static InviteOutcome selfInvite() { return {Kind::selfInvite, {}}; }
    static InviteOutcome failed(QString description) { return {Kind::failed, std::move(description)}; }

    friend bool operator==(const InviteOutcome &, const InviteOutcome &) = default;
};

struct InviteResult
{
    QString email; // trimmed and lower-cased
    InviteOutcome outcome;

    friend bool operator==(const InviteResult &, const InviteResult &) = default;
};

// Travels as text, so the order of the enumerators does not affect the JSON.
enum class InviteContextType { connection, project, entry, team, task };
QString toString(InviteContextType type);
std::optional<InviteContextType> parseInviteContextType(QStringView text);
template<>
struct JsonValueCoding<InviteContextType> : TextEnumJsonCoding<InviteContextType, parseInviteContextType, toString>
{
};

// Body of the "send-app-invite" server function; absent optionals leave their keys out.
struct SendInviteRequest
{
    QString email;
    InviteContextType contextType = InviteContextType::team;
    // Says which item of contextType the invite is for; for a team invite it is the team's id.
    std::optional<QUuid> contextId;
    std::optional<SharePermission> permissions;
    std::optional<QString> inviterName;

    Json toJson(const JsonOptions &options = {}) const;
};

struct SendInviteResponse
{
    QUuid inviteId;
    QString token;
    // True when the address had been invited before; TeamService then reports alreadyInvited
    // instead of sent.
    bool alreadyExisted = false;

    static SendInviteResponse fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const SendInviteResponse &, const SendInviteResponse &) = default;
};

} // namespace quorvel
