#pragma once

#include "teams/TeamRecords.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class InMemoryTeamDataStore;
class TeamDataStore;
class UuidSource;

// State and actions of the team settings page. Every action goes through a TeamDataStore and is
// followed by a reload of the whole team state; failures end up in errorText or in invite results.
// A demonstration team, once installed, is shown over an in-memory store of its own: its actions never
// reach the signed-in account.
class TeamService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString errorText READ errorTextOrEmpty NOTIFY errorTextChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY stateChanged)

public:
    TeamService(TeamDataStore &store, UuidSource &uuids, QObject *parent = nullptr);
    ~TeamService() override;

    // The store the service was built over (the demonstration's store aside).
    TeamDataStore &store() const { return m_store; }

    // The process-wide service over the shared gateway's team store, built once on first use.
    static TeamService &shared();

    const TeamState &state() const { return m_state; }
    bool isBusy() const { return m_isBusy; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    QString errorTextOrEmpty() const { return m_errorText.value_or(QString()); }
    bool isOwner() const { return m_state.isOwner(); }
    bool demoActive() const { return m_demoStore != nullptr; }

    static bool isValidEmail(const QString &text);

    // Shows `state` from now on over an in-memory store of its own; a refresh keeps what is shown.
    void installDemonstration(TeamState state);

    QCoro::Task<> refresh();
    QCoro::Task<QList<InviteResult>> sendInvite(QStringList addresses);
    QCoro::Task<InviteResult> resendInvite(TeamInvite invite);
    QCoro::Task<> revokeInvite(TeamInvite invite);
    QCoro::Task<> renameTeam(QString name);
    QCoro::Task<> removeMember(TeamMember member);
    QCoro::Task<> leaveTeam();
    QCoro::Task<> deleteTeam();

Q_SIGNALS:
    void stateChanged();
    void isBusyChanged();
    void errorTextChanged();

private:
    // The store the actions use: the demonstration's own in-memory store while it is shown.
    TeamDataStore &activeStore();
    using Operation = std::function<QCoro::Task<>(TeamDataStore &)>;
    QCoro::Task<> perform(Operation operation);
    void setState(TeamState state);
    void setBusy(bool busy);
    void setErrorText(std::optional<QString> text);

    TeamDataStore &m_store;
    UuidSource &m_uuids;
    TeamState m_state = TeamState::unknown();
    bool m_isBusy = false;
    std::optional<QString> m_errorText;
    std::unique_ptr<InMemoryTeamDataStore> m_demoStore;
};

} // namespace quorvel
