/*
 * Keeps the team page's state, busy flag and error text, and runs the user's actions against a
 * team store. Most actions go through perform, which runs one store operation and then reloads
 * with refresh; sendInvite has its own loop because each address needs its own outcome. Once a
 * demonstration is installed, actions go to its in-memory store and refresh does nothing. The
 * service may be destroyed while a coroutine is suspended, so the coroutines hold a QPointer to it
 * and test that before using members again.
 */
#include "teams/TeamService.h"

#include "support/ErrorDescription.h"
#include "support/IcuRegex.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"
#include "teams/InMemoryTeamDataStore.h"
#include "teams/TeamDataStore.h"

#include <QtCore/QSet>

namespace quorvel {

namespace {

QString normalisedAddress(const QString &address)
{
    return lowerCased(trimmedWhitespaceAndNewlines(address));
}

} // namespace

TeamService::TeamService(TeamDataStore &store, UuidSource &uuids, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_uuids(uuids)
{
}

// Defined here, where InMemoryTeamDataStore is a complete type, as a std::unique_ptr needs when it
// deletes its object.
TeamService::~TeamService() = default;

bool TeamService::isValidEmail(const QString &text)
{
    static const IcuRegex pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    return pattern.contains(text);
}

TeamDataStore &TeamService::activeStore()
{
    return m_demoStore ? *m_demoStore : m_store;
}

// Stores the value before emitting, so a connected slot already reads the new state. The signal is
// sent even when nothing changed.
void TeamService::setState(TeamState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void TeamService::setBusy(bool busy)
{
    m_isBusy = busy;
    Q_EMIT isBusyChanged();
}

void TeamService::setErrorText(std::optional<QString> text)
{
    m_errorText = std::move(text);
    Q_EMIT errorTextChanged();
}

void TeamService::installDemonstration(TeamState state)
{
    // The page's buttons act on this store from now on, never on the signed-in account's team.
    m_demoStore = std::make_unique<InMemoryTeamDataStore>(m_uuids);
    setState(std::move(state));
}

QCoro::Task<> TeamService::refresh()
{
    // The demonstration's state was handed in ready-made; loading from m_store would overwrite it
    // with the real account's team.
    if (m_demoStore)
        co_return;
    // Becomes null when the service is destroyed during an await, whereas the captured this
    // pointer would dangle.
    QPointer<TeamService> self(this);
    const std::optional<QUuid> userId = m_store.currentUserId();
    if (!userId) {
        setState(TeamState::unknown());
        co_return;
    }
    setErrorText(std::nullopt);
    QList<TeamRosterRow> roster;
    try {
        roster = co_await m_store.fetchRoster();
    } catch (...) {
        if (self)
            setErrorText(failureDescription(std::current_exception()));
        // The previous state stays in place, so a failed reload shows an error without emptying
        // the page.
        co_return;
    }
    if (!self)
        co_return;
    if (roster.isEmpty()) {
        setState(TeamState::noTeam());
        co_return;
    }
    const TeamRosterRow &first = roster.first();
    const Team team{first.teamId, first.ownerId, first.teamName};
    QList<TeamMember> members;
    for (const TeamRosterRow &row : roster)
        members.append(TeamMember{row.userId, row.role, row.joinedAt, row.displayName, row.email});
    // Owner or member is decided by the team's owner id alone, never by the row's role.
    if (team.ownerId != *userId) {
        setState(TeamState::member(team, members));
        co_return;
    }
    QList<TeamInvite> invites;
    try {
        invites = co_await m_store.fetchPendingInvites(team.id);
    } catch (...) {
        if (self)
            setErrorText(failureDescription(std::current_exception()));
        // The new state is not published without its invites, even though the roster did arrive.
        co_return;
    }
    if (self)
        setState(TeamState::owner(team, members, invites));
}

QCoro::Task<QList<InviteResult>> TeamService::sendInvite(QStringList addresses)
{
    QPointer<TeamService> self(this);
    QStringList normalised;
    QSet<QString> seen;
    for (const QString &address : addresses) {
        const QString candidate = normalisedAddress(address);
        if (candidate.isEmpty() || seen.contains(candidate))
            continue;
        seen.insert(candidate);
        normalised.append(candidate);
    }
    // Chosen once, so the whole batch goes to the same store even if a demonstration is installed
    // meanwhile.
    TeamDataStore &store = activeStore();
    const std::optional<QString> ownEmail = store.currentUserEmail();
    const std::optional<QString> ownAddress = ownEmail ? std::optional<QString>(lowerCased(*ownEmail)) : std::nullopt;

    setBusy(true);
    std::optional<Team> team;
    bool obtainedTeam = false;
    QList<InviteResult> results;
    for (const QString &address : normalised) {
        if (!isValidEmail(address)) {
            results.append({address, InviteOutcome::invalidEmail()});
            continue;
        }
        if (ownAddress && *ownAddress == address) {
            results.append({address, InviteOutcome::selfInvite()});
            continue;
        }
        // The team is requested only when an address has passed both checks, so a batch of bad
        // addresses creates no team. If the request fails, that address is marked failed and the
        // next one tries again.
        if (!team) {
            try {
                team = co_await store.ensureTeam();
                obtainedTeam = true;
            } catch (...) {
                results.append({address, InviteOutcome::failed(failureDescription(std::current_exception()))});
                continue;
            }
            if (!self)
                co_return results;
        }
        const std::optional<QString> inviterName = store.currentUserName();
        const QUuid teamId = team->id;
        try {
            const SendInviteResponse reply = co_await store.sendInvite(address, teamId, inviterName);
            results.append({address, reply.alreadyExisted ? InviteOutcome::alreadyInvited() : InviteOutcome::sent()});
        } catch (...) {
            results.append({address, InviteOutcome::failed(failureDescription(std::current_exception()))});
        }
        // The results are local to the coroutine and can still be returned, but the remaining
        // addresses are not sent.
        if (!self)
            co_return results;
    }
    // ensureTeam may have created a team and new invites may be pending, so the page reloads.
    // Without a team nothing was sent.
    if (obtainedTeam) {
        co_await refresh();
        if (!self)
            co_return results;
    }
    setBusy(false);
    co_return results;
}

QCoro::Task<InviteResult> TeamService::resendInvite(TeamInvite invite)
{
    const QStringList addresses{invite.email};
    const QList<InviteResult> results = co_await sendInvite(addresses);
    // Happens when the stored address is blank after trimming; first() on an empty list would be
    // invalid.
    if (results.isEmpty())
        co_return InviteResult{invite.email, InviteOutcome::failed(QStringLiteral("nothing to send"))};
    co_return results.first();
}

QCoro::Task<> TeamService::perform(Operation operation)
{
    QPointer<TeamService> self(this);
    setBusy(true);
    setErrorText(std::nullopt);
    try {
        co_await operation(activeStore());
    } catch (...) {
        // No reload on this path, because refresh starts by clearing the error text and would wipe
        // the message just set.
        if (self) {
            setErrorText(failureDescription(std::current_exception()));
            setBusy(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // Busy stays on until the reload is done, so the page does not look idle while it still shows
    // the old state.
    co_await refresh();
    if (self)
        setBusy(false);
}

QCoro::Task<> TeamService::revokeInvite(TeamInvite invite)
{
    const QUuid id = invite.id;
    Operation operation = [id](TeamDataStore &store) { return store.revokeInvite(id); };
    co_await perform(std::move(operation));
}

QCoro::Task<> TeamService::renameTeam(QString name)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(name);
    // A blank name is ignored before perform runs, leaving the busy flag and the error text alone.
    if (trimmed.isEmpty())
        co_return;
    Operation operation = [trimmed](TeamDataStore &store) { return store.renameTeam(trimmed); };
    co_await perform(std::move(operation));
}

QCoro::Task<> TeamService::removeMember(TeamMember member)
{
    // Only the id is captured, by value, so the operation does not depend on the member record.
    const QUuid userId = member.userId;
    Operation operation = [userId](TeamDataStore &store) { return store.removeMember(userId); };
    co_await perform(std::move(operation));
}

QCoro::Task<> TeamService::leaveTeam()
{
    Operation operation = [](TeamDataStore &store) { return store.leaveTeam(); };
    co_await perform(std::move(operation));
}

QCoro::Task<> TeamService::deleteTeam()
{
    Operation operation = [](TeamDataStore &store) { return store.deleteTeam(); };
    co_await perform(std::move(operation));
}

} // namespace quorvel
