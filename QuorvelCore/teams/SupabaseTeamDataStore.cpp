/*
 * Turns team operations into requests through the Supabase client. Team-wide actions run as
 * database procedures through callProcedure, invites are listed and revoked directly on their
 * table, and sending an invite invokes a server function. Operations move to the service's thread
 * before they touch the client, then await the reply and decode it where a result is expected.
 * Failures pass through as exceptions, except that an HTTP error reply from the invite function
 * becomes a TeamError.
 */
#include "teams/SupabaseTeamDataStore.h"

#include "backend/BackendError.h"
#include "gateway/ServiceThread.h"
#include "gateway/SupabaseService.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

// Shared by the listing and the revocation, so both work on the same table.
const QString invitesTable = QStringLiteral("app_invites");


} // namespace

// Runs while the TeamError base is being constructed, before m_code is set, which is why it is
// static and is given the code. Codes without their own sentence are shown with spaces for
// underscores: "invite_failed" reads "invite failed".
QString TeamError::describe(TeamErrorKind kind, const QString &code)
{
    if (kind == TeamErrorKind::notAuthenticated)
        return QStringLiteral("Sign in to manage a team.");
    if (code == u"self_invite")
        return QStringLiteral("That's your own address.");
    if (code == u"not_team_owner")
        return QStringLiteral("Only the team owner can invite people.");
    if (code == u"already_on_team")
        return QStringLiteral("You're already on a team.");
    if (code == u"bad_email")
        return QStringLiteral("That doesn't look like an email address.");
    QString words = code;
    return words.replace(QLatin1Char('_'), QLatin1Char(' '));
}

SupabaseTeamDataStore::SupabaseTeamDataStore(SupabaseService &supabase)
    : m_supabase(supabase)
{
}

std::optional<QUuid> SupabaseTeamDataStore::currentUserId() const
{
    return m_supabase.currentUserId();
}

std::optional<QString> SupabaseTeamDataStore::currentUserEmail() const
{
    const std::optional<BackendUser> &user = m_supabase.currentUser();
    // Two separate cases give nullopt here: nobody is signed in, or the user has no email.
    return user ? user->email : std::nullopt;
}

std::optional<QString> SupabaseTeamDataStore::currentUserName() const
{
    const std::optional<UserProfile> &profile = m_supabase.userProfile();
    return profile ? profile->fullName : std::nullopt;
}

// Takes its arguments by value because a coroutine may suspend before using them; references to a
// caller's temporaries could dangle by then.
QCoro::Task<BackendResponse> SupabaseTeamDataStore::callProcedure(QString name, Json params)
{
    // Has to come before m_supabase.client() is used, so that the request is built on the
    // service's thread.
    co_await onServiceThread(m_supabase);
    const PostgrestQuery query = m_supabase.client().rpc(name, std::move(params));
    // The query is a local of this coroutine and so stays alive until the reply has arrived.
    co_return co_await query.execute();
}

QCoro::Task<Team> SupabaseTeamDataStore::ensureTeam()
{
    const Json none = Json::object();
    const QString procedure = QStringLiteral("create_team_if_needed");
    const BackendResponse response = co_await callProcedure(procedure, none);
    const Json row = response.json();
    const JsonReader reader(row);
    // Read key by key because the procedure replies with "owner_id", whereas Team::fromJson
    // expects "ownerId".
    co_return Team{reader.required<QUuid>("id"), reader.required<QUuid>("owner_id"), reader.required<QString>("name")};
}

QCoro::Task<QList<TeamRosterRow>> SupabaseTeamDataStore::fetchRoster()
{
    const Json none = Json::object();
    const QString procedure = QStringLiteral("team_roster");
    const BackendResponse response = co_await callProcedure(procedure, none);
    co_return decodeJsonValue<QList<TeamRosterRow>>(response.json());
}

QCoro::Task<QList<TeamInvite>> SupabaseTeamDataStore::fetchPendingInvites(QUuid teamId)
{
    co_await onServiceThread(m_supabase);
    PostgrestQuery query = m_supabase.client().from(invitesTable);
    // context_id is matched together with context_type, since the table also serves invites to
    // other kinds of things. The selected columns are exactly those TeamInvite::fromJson requires;
    // dropping one would make decoding throw.
    query.select(QStringLiteral("id,email,created_at,expires_at"))
        .eq(QStringLiteral("context_type"), QStringLiteral("team"))
        .eq(QStringLiteral("context_id"), upperText(teamId))
        .eq(QStringLiteral("status"), QStringLiteral("pending"))
        .order(QStringLiteral("created_at"), OrderOptions{.ascending = true, .nullsFirst = false});
    const BackendResponse response = co_await query.execute();
    co_return decodeJsonValue<QList<TeamInvite>>(response.json());
}

// A body of {"error":"self_invite"} gives the code "self_invite", which describe turns into its
// own sentence. Text that is not JSON, a JSON array, or an "error" that is not a string all end in
// "invite_failed".
TeamError SupabaseTeamDataStore::inviteErrorFromBody(const QByteArray &body)
{
    const std::optional<Json> json = tryParseJson(body);
    if (json && json->is_object()) {
        const auto error = json->find("error");
        if (error != json->end() && error->is_string())
            return TeamError::server(QString::fromStdString(error->get<std::string>()));
    }
    return TeamError::server(QStringLiteral("invite_failed"));
}

QCoro::Task<SendInviteResponse> SupabaseTeamDataStore::sendInvite(QString email, QUuid teamId,
                                                                  std::optional<QString> inviterName)
{
    co_await onServiceThread(m_supabase);
    // The invite never carries a permission.
    const SendInviteRequest request{email, InviteContextType::team, teamId, std::nullopt, inviterName};
    FunctionInvocation invocation;
    invocation.body = request.toJson();
    const FunctionsClient functions = m_supabase.client().functions();
    // Declared outside the try block because it is decoded after it; a malformed success reply is
    // thus reported as a decoding error, not as a TeamError.
    BackendResponse response;
    try {
        const QString function = QStringLiteral("send-app-invite");
        response = co_await functions.invoke(function, std::move(invocation));
    } catch (const BackendError &error) {
        // Only an HTTP error from the function has a reply body worth reading for a code. Other
        // kinds are rethrown unchanged, so callers can still recognise them.
        if (error.kind() != BackendErrorKind::functionsHttp)
            throw;
        throw inviteErrorFromBody(error.body());
    }
    co_return SendInviteResponse::fromJson(response.json());
}

QCoro::Task<> SupabaseTeamDataStore::revokeInvite(QUuid inviteId)
{
    co_await onServiceThread(m_supabase);
    PostgrestQuery query = m_supabase.client().from(invitesTable);
    Json values{{"status", "revoked"}};
    // The row is kept and only its status changes, which takes it out of fetchPendingInvites. The
    // id filter is essential: without it the update would apply to every row the caller may
    // change.
    query.update(std::move(values)).eq(QStringLiteral("id"), upperText(inviteId));
    co_await query.execute();
}

QCoro::Task<> SupabaseTeamDataStore::renameTeam(QString name)
{
    const QString procedure = QStringLiteral("rename_team");
    // The key must equal the procedure's parameter name, as PostgREST matches arguments by name;
    // the same holds for "p_user_id" in removeMember.
    Json params{{"p_name", name.toStdString()}};
    co_await callProcedure(procedure, std::move(params));
}

QCoro::Task<> SupabaseTeamDataStore::removeMember(QUuid userId)
{
    const QString procedure = QStringLiteral("remove_team_member");
    Json params{{"p_user_id", upperText(userId).toStdString()}};
    co_await callProcedure(procedure, std::move(params));
}

QCoro::Task<> SupabaseTeamDataStore::leaveTeam()
{
    const Json none = Json::object();
    const QString procedure = QStringLiteral("leave_team");
    // The reply is dropped, but awaiting it still matters: a failure is thrown here and reaches
    // the caller.
    co_await callProcedure(procedure, none);
}

QCoro::Task<> SupabaseTeamDataStore::deleteTeam()
{
    const Json none = Json::object();
    const QString procedure = QStringLiteral("delete_team");
    co_await callProcedure(procedure, none);
}

} // namespace quorvel
