#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include "ProfileReadNotice.h"

#include <memory>
#include <optional>

namespace quorvel {

class OwedEdits;

class AccountDeletion;
class Clock;
class EditableProfileFieldRowState;
class ProfileGateway;
class SafeLinkOpener;
class SupabaseService;
class UpdaterService;

// The Account page: the profile's name and username as self-saving rows, support, the version with the
// update check, sign-out and account deletion with their confirmations and errors. The profile is read again
// each time the page appears, so a change made on another device shows; a read that fails keeps what the page
// shows and says so.
class AccountSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY accountChanged)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY accountChanged)
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(EditableProfileFieldRowState *nameRow READ nameRow CONSTANT)
    Q_PROPERTY(EditableProfileFieldRowState *usernameRow READ usernameRow CONSTANT)
    Q_PROPERTY(QString versionString READ versionString CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool showSignOutConfirm READ showSignOutConfirm NOTIFY flagsChanged)
    Q_PROPERTY(bool showDeleteConfirm READ showDeleteConfirm NOTIFY flagsChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY flagsChanged)
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY flagsChanged)
    Q_PROPERTY(QString signOutError READ signOutError NOTIFY flagsChanged)
    // What the keyring holds back now (a sign-out it has not carried out yet, a sign-in it did not keep).
    Q_PROPERTY(QString keyringNotice READ keyringNotice NOTIFY keyringNoticeChanged)
    // Edits the backend has not taken yet: signing out asks whether to keep them for this account.
    Q_PROPERTY(bool signOutHasUnsavedEdits READ signOutHasUnsavedEdits NOTIFY flagsChanged)
    Q_PROPERTY(QString signOutQuestion READ signOutQuestion NOTIFY flagsChanged)
    Q_PROPERTY(quorvel::ProfileReadNotice *profileRead READ profileRead CONSTANT)

public:
    static inline const QString supportAddress = QStringLiteral("support@quorvel.com");
    static inline const QString supportSubject = QStringLiteral("Tuvo Cortivane App Support");

    // Over the shared gateway, update service, link opener and the system clock.
    explicit AccountSettingsPageState(QObject *parent = nullptr);
    AccountSettingsPageState(SupabaseService &service, UpdaterService *updater, SafeLinkOpener *opener, Clock &clock,
                             QObject *parent = nullptr);
    ~AccountSettingsPageState() override;

    bool hasProfile() const;
    bool isAuthenticated() const;
    // "—" without one.
    QString email() const;
    EditableProfileFieldRowState *nameRow() const { return m_nameRow; }
    EditableProfileFieldRowState *usernameRow() const { return m_usernameRow; }
    QString versionString() const;
    // "<name> <version> (<build>)", with "Tuvo Cortivane" and "—" for what is not known.
    static QString versionStringOf(const QString &name, const QString &version, const QString &build);
    bool canCheckForUpdates() const;

    static inline const QString unsavedSignOutQuestion = QStringLiteral(
        "Some of your changes aren't saved yet. Keep them on this computer and send them when you sign in again, "
        "or discard them?");

    bool showSignOutConfirm() const { return m_showSignOutConfirm; }
    bool signOutHasUnsavedEdits() const { return m_signOutHasUnsavedEdits; }
    QString signOutQuestion() const
    {
        return m_signOutHasUnsavedEdits ? unsavedSignOutQuestion : QStringLiteral("Are you sure you want to sign out?");
    }
    // Tests give their own; the app's otherwise.
    void setOwedEdits(OwedEdits *owed) { m_owed = owed; }
    bool showDeleteConfirm() const { return m_showDeleteConfirm; }
    bool isDeleting() const { return m_isDeleting; }
    QString deleteError() const { return m_deleteError.value_or(QString()); }
    QString signOutError() const { return m_signOutError.value_or(QString()); }
    QString keyringNotice() const;

    ProfileReadNotice *profileRead() const { return m_profileRead; }
    // The page came on screen: reads the signed-in profile, which the rows then show.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void contactSupport();
    Q_INVOKABLE void askToSignOut();
    Q_INVOKABLE void askToDeleteAccount();
    // Any button of a confirmation closes it.
    Q_INVOKABLE void dismissConfirmations();
    // Keeps owed edits for this account ("Save Later").
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void signOutDiscardingEdits();
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void dismissErrors();

Q_SIGNALS:
    void accountChanged();
    void canCheckForUpdatesChanged();
    void flagsChanged();
    void keyringNoticeChanged();

private:
    void profileChanged();
    void setFlag(bool &flag, bool value);
    OwedEdits &owed() const;

    QPointer<SupabaseService> m_service;
    QPointer<UpdaterService> m_updater;
    QPointer<SafeLinkOpener> m_opener;
    std::shared_ptr<ProfileGateway> m_profiles;
    std::shared_ptr<AccountDeletion> m_deletion;
    EditableProfileFieldRowState *m_nameRow = nullptr;
    EditableProfileFieldRowState *m_usernameRow = nullptr;
    ProfileReadNotice *m_profileRead = nullptr;
    bool m_showSignOutConfirm = false;
    bool m_signOutHasUnsavedEdits = false;
    OwedEdits *m_owed = nullptr;
    bool m_showDeleteConfirm = false;
    bool m_isDeleting = false;
    std::optional<QString> m_deleteError;
    std::optional<QString> m_signOutError;
};

} // namespace quorvel
