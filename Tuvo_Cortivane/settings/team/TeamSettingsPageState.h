#pragma once

#include "teams/TeamRecords.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class SupabaseService;
class TeamService;

// The Team page over the shared team service: the create form, the owner's and the member's sections,
// the last round's result lines and the two confirmations. Nothing here is stored.
class TeamSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "unknown", "noTeam", "owner" or "member".
    Q_PROPERTY(QString stateKind READ stateKind NOTIFY teamChanged)
    Q_PROPERTY(QString teamName READ teamName NOTIFY teamChanged)
    // [{id, name, email, initials, isOwner}]
    Q_PROPERTY(QVariantList members READ members NOTIFY teamChanged)
    // [{id, email, invited}]
    Q_PROPERTY(QVariantList invites READ invites NOTIFY teamChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY teamChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY teamChanged)
    Q_PROPERTY(QStringList drafts READ drafts NOTIFY draftsChanged)
    Q_PROPERTY(bool canAddMore READ canAddMore NOTIFY draftsChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY draftsChanged)
    // [{email, success, symbol, reason}]
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(QString moreEmail READ moreEmail WRITE setMoreEmail NOTIFY draftsChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY draftsChanged)
    Q_PROPERTY(QString nameDraft READ nameDraft WRITE setNameDraft NOTIFY draftsChanged)
    Q_PROPERTY(bool showSave READ showSave NOTIFY draftsChanged)
    Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY confirmationsChanged)
    Q_PROPERTY(bool confirmLeave READ confirmLeave NOTIFY confirmationsChanged)
    Q_PROPERTY(QString leaveTitle READ leaveTitle NOTIFY teamChanged)

public:
    static constexpr int maxDrafts = 10;

    // Over the shared team service, following the shared gateway's account.
    explicit TeamSettingsPageState(QObject *parent = nullptr);
    // `account`, when given: each change of its signed-in user reads the team again (a sign-out shows the
    // signed-out state, a sign-in the new user's team), also while the page stays open.
    explicit TeamSettingsPageState(TeamService &team, SupabaseService *account = nullptr, QObject *parent = nullptr);

    QString stateKind() const;
    QString teamName() const;
    QVariantList members() const;
    QVariantList invites() const;
    QString errorText() const;
    bool isBusy() const;

    QStringList drafts() const { return m_drafts; }
    bool canAddMore() const { return m_drafts.size() < maxDrafts; }
    bool canContinue() const;
    QVariantList results() const;
    const QList<InviteResult> &resultList() const { return m_results; }
    QString moreEmail() const { return m_moreEmail; }
    void setMoreEmail(const QString &text);
    bool canSend() const;
    QString nameDraft() const { return m_nameDraft; }
    void setNameDraft(const QString &text);
    bool showSave() const;
    bool confirmDelete() const { return m_confirmDelete; }
    bool confirmLeave() const { return m_confirmLeave; }
    QString leaveTitle() const;

    static bool isSuccess(const InviteOutcome &outcome);
    static QString reasonText(const InviteOutcome &outcome);

    // The page came on screen: a refresh.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void setDraft(int index, const QString &text);
    Q_INVOKABLE void addDraft();
    // Continue.
    Q_INVOKABLE void submitDrafts();
    // Send, and Return in the "Invite more" field: both wait while the service is busy.
    Q_INVOKABLE void sendMore();
    Q_INVOKABLE void saveName();
    Q_INVOKABLE void removeMember(int index);
    Q_INVOKABLE void resendInvite(int index);
    Q_INVOKABLE void revokeInvite(int index);
    Q_INVOKABLE void askToDelete();
    Q_INVOKABLE void askToLeave();
    Q_INVOKABLE void dismissConfirmations();
    Q_INVOKABLE void deleteTeam();
    Q_INVOKABLE void leaveTeam();

Q_SIGNALS:
    void teamChanged();
    void draftsChanged();
    void resultsChanged();
    void confirmationsChanged();

private:
    void serviceStateChanged();
    QCoro::Task<> runSubmit(QStringList addresses);
    QCoro::Task<> runSendMore(QString address);

    QPointer<TeamService> m_team;
    QStringList m_drafts{QString(), QString(), QString()};
    QList<InviteResult> m_results;
    QString m_moreEmail;
    QString m_nameDraft;
    std::optional<QString> m_shownTeamName;
    bool m_confirmDelete = false;
    bool m_confirmLeave = false;
};

} // namespace quorvel
