/*
 * Presents the team service's state to the Team page and passes the user's actions back to it. The
 * team itself stays in the service; this object keeps the unsaved drafts, the latest invite
 * results and the open confirmations. Actions are started without waiting, and their effects come
 * back through the service's signals or, for invites, through the coroutine that sent them. Member
 * and invite rows are addressed by index, so they must keep the order of the service's lists.
 */
#include "TeamSettingsPageState.h"

#include "gateway/SupabaseService.h"
#include "people/SharedUserInfo.h"
#include "support/DateCoding.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"
#include "teams/TeamService.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

TeamSettingsPageState::TeamSettingsPageState(QObject *parent)
    : TeamSettingsPageState(TeamService::shared(), &SupabaseService::shared(), parent)
{
}

TeamSettingsPageState::TeamSettingsPageState(TeamService &team, SupabaseService *account, QObject *parent)
    : QObject(parent)
    , m_team(&team)
{
    // The account is optional; without one, only `appear()` makes this object refresh the team.
    if (account)
        connect(account, &SupabaseService::currentUserChanged, this, [this] {
            if (m_team)
                fireAndForget(m_team->refresh(), u"TeamSettings.accountChanged"_s);
        });
    connect(&team, &TeamService::stateChanged, this, &TeamSettingsPageState::serviceStateChanged);
    // Busy counts for both groups of properties: `canContinue` and `canSend` depend on it as well
    // as `isBusy`, so both signals are needed.
    connect(&team, &TeamService::isBusyChanged, this, [this] {
        Q_EMIT teamChanged();
        Q_EMIT draftsChanged();
    });
    connect(&team, &TeamService::errorTextChanged, this, &TeamSettingsPageState::teamChanged);
    // Takes over the state the service already has, since no signal will report it.
    serviceStateChanged();
}

void TeamSettingsPageState::serviceStateChanged()
{
    // The name field follows the team's name whenever that changes.
    const std::optional<Team> team = m_team ? m_team->state().team() : std::nullopt;
    const std::optional<QString> name = team ? std::optional<QString>(team->name) : std::nullopt;
    // Compared with the last name received and not with the draft, so unsaved typing survives
    // unrelated updates. With "Red" shown and "Red Two" typed, a refresh that still says "Red"
    // keeps the draft, while a rename to "Blue" replaces it.
    if (name != m_shownTeamName) {
        m_shownTeamName = name;
        m_nameDraft = name.value_or(QString());
        Q_EMIT draftsChanged();
    }
    Q_EMIT teamChanged();
}

QString TeamSettingsPageState::stateKind() const
{
    if (!m_team)
        return u"unknown"_s;
    const TeamState &state = m_team->state();
    // Ownership is asked first, so an owner is reported as "owner" even if `isMember()` holds too.
    if (state.isOwner())
        return u"owner"_s;
    if (state.isMember())
        return u"member"_s;
    return state.isNoTeam() ? u"noTeam"_s : u"unknown"_s;
}

QString TeamSettingsPageState::teamName() const
{
    const std::optional<Team> team = m_team ? m_team->state().team() : std::nullopt;
    return team ? team->name : QString();
}

QVariantList TeamSettingsPageState::members() const
{
    QVariantList rows;
    if (!m_team)
        return rows;
    // No sorting or filtering here: `removeMember(index)` looks the row up by its position in the
    // same service list.
    for (const TeamMember &member : m_team->state().members())
        rows.append(QVariantMap{{u"id"_s, member.userId.toString(QUuid::WithoutBraces)},
                                {u"name"_s, member.displayName},
                                {u"email"_s, member.email.value_or(QString())},
                                {u"initials"_s, SharedUserInfo::initialsFrom(member.displayName)},
                                {u"isOwner"_s, member.role == TeamRole::owner}});
    return rows;
}

QVariantList TeamSettingsPageState::invites() const
{
    QVariantList rows;
    if (!m_team)
        return rows;
    // The locale's abbreviated date without a time, in this computer's zone.
    const DateCoding::CldrDateFormat day = DateCoding::CldrDateFormat::mediumDate(DateCoding::CldrDateFormat::currentLocaleId());
    // Kept in the service's order, which `resendInvite` and `revokeInvite` count on.
    for (const TeamInvite &invite : m_team->state().invites())
        rows.append(QVariantMap{{u"id"_s, invite.id.toString(QUuid::WithoutBraces)},
                                {u"email"_s, invite.email},
                                {u"invited"_s, u"Invited "_s + day.format(invite.createdAt)}});
    return rows;
}

QString TeamSettingsPageState::errorText() const
{
    return m_team ? m_team->errorTextOrEmpty() : QString();
}

bool TeamSettingsPageState::isBusy() const
{
    return m_team && m_team->isBusy();
}

bool TeamSettingsPageState::canContinue() const
{
    if (isBusy())
        return false;
    // One address that is not blank is enough; empty fields beside it do not block the form.
    for (const QString &draft : m_drafts)
        if (!trimmedWhitespaceAndNewlines(draft).isEmpty())
            return true;
    return false;
}

bool TeamSettingsPageState::isSuccess(const InviteOutcome &outcome)
{
    // An address already invited counts as success because the invite was sent again, so it is not
    // put back for correction.
    return outcome.kind == InviteOutcome::Kind::sent || outcome.kind == InviteOutcome::Kind::alreadyInvited;
}

QString TeamSettingsPageState::reasonText(const InviteOutcome &outcome)
{
    switch (outcome.kind) {
    case InviteOutcome::Kind::sent: return u"invite sent"_s;
    case InviteOutcome::Kind::alreadyInvited: return u"already invited (re-sent)"_s;
    case InviteOutcome::Kind::invalidEmail: return u"not a valid email"_s;
    case InviteOutcome::Kind::selfInvite: return u"that's you"_s;
    case InviteOutcome::Kind::failed: return outcome.failure;
    }
    // Only for a value outside the enum; the cases above return for each known kind.
    return outcome.failure;
}

QVariantList TeamSettingsPageState::results() const
{
    QVariantList rows;
    for (const InviteResult &result : m_results) {
        const bool success = isSuccess(result.outcome);
        rows.append(QVariantMap{{u"email"_s, result.email},
                                {u"success"_s, success},
                                {u"symbol"_s, success ? u"checkmark.circle.fill"_s : u"exclamationmark.circle.fill"_s},
                                {u"reason"_s, reasonText(result.outcome)}});
    }
    return rows;
}

void TeamSettingsPageState::setMoreEmail(const QString &text)
{
    if (text == m_moreEmail)
        return;
    m_moreEmail = text;
    Q_EMIT draftsChanged();
}

bool TeamSettingsPageState::canSend() const
{
    return !isBusy() && !trimmedWhitespaceAndNewlines(m_moreEmail).isEmpty();
}

void TeamSettingsPageState::setNameDraft(const QString &text)
{
    if (text == m_nameDraft)
        return;
    m_nameDraft = text;
    Q_EMIT draftsChanged();
}

bool TeamSettingsPageState::showSave() const
{
    // The comparison is exact, so a change of case or an added space also offers Save. Members who
    // do not own the team never see it.
    return stateKind() == u"owner" && m_nameDraft != teamName();
}

QString TeamSettingsPageState::leaveTitle() const
{
    return u"Leave "_s + teamName() + u'?';
}

void TeamSettingsPageState::appear()
{
    if (!m_team)
        return;
    fireAndForget(m_team->refresh(), u"TeamSettings.refresh"_s);
}

void TeamSettingsPageState::setDraft(int index, const QString &text)
{
    // Indexes outside the list are ignored, and unchanged text emits nothing, so a field that
    // writes back what it was given causes no further update.
    if (index < 0 || index >= m_drafts.size() || m_drafts.at(index) == text)
        return;
    m_drafts[index] = text;
    Q_EMIT draftsChanged();
}

void TeamSettingsPageState::addDraft()
{
    if (!canAddMore())
        return;
    m_drafts.append(QString());
    Q_EMIT draftsChanged();
}

void TeamSettingsPageState::submitDrafts()
{
    if (!canContinue())
        return;
    // The coroutine gets its own copy of the drafts, so typing during the send does not alter what
    // is sent.
    fireAndForget(runSubmit(m_drafts), u"TeamSettings.invite"_s);
}

QCoro::Task<> TeamSettingsPageState::runSubmit(QStringList addresses)
{
    // Watches for the page being destroyed during the send; members may be touched after the
    // `co_await` only once this pointer has been checked.
    QPointer<TeamSettingsPageState> self(this);
    QPointer<TeamService> team = m_team;
    const QList<InviteResult> results = co_await team->sendInvite(std::move(addresses));
    if (!self)
        co_return;
    m_results = results;
    Q_EMIT resultsChanged();
    // The drafts are reset only while there is still no team. Once a team exists, or the service
    // is gone, they stay as they are.
    if (!m_team || !m_team->state().isNoTeam())
        co_return;
    // Only the failed addresses stay for correction, as the results carry them.
    QStringList failed;
    for (const InviteResult &result : results)
        if (!isSuccess(result.outcome))
            failed.append(result.email);
    // With nothing failed the form returns to three empty fields. Otherwise it has one field for
    // each failed address, so a single failure among three leaves one field.
    m_drafts = failed.isEmpty() ? QStringList{QString(), QString(), QString()} : failed;
    Q_EMIT draftsChanged();
}

void TeamSettingsPageState::sendMore()
{
    // The busy flag guards Return as it guards the button: a second Return during a send sends nothing.
    if (!canSend())
        return;
    fireAndForget(runSendMore(m_moreEmail), u"TeamSettings.inviteMore"_s);
}

QCoro::Task<> TeamSettingsPageState::runSendMore(QString address)
{
    QPointer<TeamSettingsPageState> self(this);
    QPointer<TeamService> team = m_team;
    // Named before the co_await: GCC 12 cannot braced-initialise a list inside it.
    QStringList addresses{std::move(address)};
    const QList<InviteResult> results = co_await team->sendInvite(std::move(addresses));
    if (!self)
        co_return;
    m_results = results;
    Q_EMIT resultsChanged();
    // One address was sent, so the first result decides. After a failure, or with no result at
    // all, the text stays in the field to be corrected or sent again.
    if (!results.isEmpty() && isSuccess(results.first().outcome))
        setMoreEmail(QString());
}

void TeamSettingsPageState::saveName()
{
    // As with the invites: Return while a change runs renames nothing.
    if (m_team && !isBusy())
        fireAndForget(m_team->renameTeam(m_nameDraft), u"TeamSettings.rename"_s);
}

void TeamSettingsPageState::removeMember(int index)
{
    // Without a service the list is empty, so the range check below also keeps `m_team` from being
    // used when null.
    const QList<TeamMember> members = m_team ? m_team->state().members() : QList<TeamMember>();
    if (index >= 0 && index < members.size())
        fireAndForget(m_team->removeMember(members.at(index)), u"TeamSettings.remove"_s);
}

void TeamSettingsPageState::resendInvite(int index)
{
    const QList<TeamInvite> invites = m_team ? m_team->state().invites() : QList<TeamInvite>();
    if (index >= 0 && index < invites.size())
        fireAndForget(m_team->resendInvite(invites.at(index)), u"TeamSettings.resend"_s);
}

void TeamSettingsPageState::revokeInvite(int index)
{
    // Same lookup as in `resendInvite`: the index counts in the service's present list, and one
    // outside it does nothing.
    const QList<TeamInvite> invites = m_team ? m_team->state().invites() : QList<TeamInvite>();
    if (index >= 0 && index < invites.size())
        fireAndForget(m_team->revokeInvite(invites.at(index)), u"TeamSettings.revoke"_s);
}

void TeamSettingsPageState::askToDelete()
{
    m_confirmDelete = true;
    Q_EMIT confirmationsChanged();
}

void TeamSettingsPageState::askToLeave()
{
    m_confirmLeave = true;
    Q_EMIT confirmationsChanged();
}

void TeamSettingsPageState::dismissConfirmations()
{
    // Nothing open means nothing to announce, so calling this twice emits one signal at most.
    if (!m_confirmDelete && !m_confirmLeave)
        return;
    m_confirmDelete = false;
    m_confirmLeave = false;
    Q_EMIT confirmationsChanged();
}

void TeamSettingsPageState::deleteTeam()
{
    // Both questions are closed before the request starts, so the dialog does not wait for the
    // server; a failure shows through the service's error text.
    dismissConfirmations();
    if (m_team)
        fireAndForget(m_team->deleteTeam(), u"TeamSettings.delete"_s);
}

void TeamSettingsPageState::leaveTeam()
{
    dismissConfirmations();
    if (m_team)
        fireAndForget(m_team->leaveTeam(), u"TeamSettings.leave"_s);
}

} // namespace quorvel
