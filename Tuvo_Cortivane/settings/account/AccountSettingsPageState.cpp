/*
 * Joins the Account page to the gateway, the updater and the link opener. Profile changes flow
 * from the gateway through `profileChanged` into the two editable rows, and each row's save goes
 * back through the shared `ProfileGateway`. Sign-out and deletion run as free coroutines that own
 * what they need and report through a callback, which touches the page only if it still exists.
 * Confirmations, progress and errors share the one signal `flagsChanged`, so related fields are
 * set before it is emitted.
 */
#include "AccountSettingsPageState.h"

#include "account/AccountDeletion.h"
#include "account/ProfileGateway.h"
#include "editing/OwedEdits.h"
#include "gateway/SupabaseService.h"
#include "SafeLinkOpener.h"
#include "EditableProfileFieldRowState.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"
#include "UpdaterService.h"

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Free coroutines with their own references: a page closed mid-call leaves them whole.
QCoro::Task<> saveNames(std::shared_ptr<ProfileGateway> profiles, std::optional<QString> fullName,
                        std::optional<QString> username)
{
    co_await profiles->saveProfileNames(std::move(fullName), std::move(username));
}

// Reports through `done` exactly once when the call ends: a null pointer means success, otherwise
// it holds the exception. A gateway that is already gone counts as success. `done` runs outside
// the try block, so an exception from the callback is not mistaken for a failed sign-out.
QCoro::Task<> signOutThen(QPointer<SupabaseService> service, std::function<void(std::exception_ptr)> done)
{
    std::exception_ptr failure;
    try {
        if (service)
            co_await service->signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    done(failure);
}

QCoro::Task<> deleteThen(std::shared_ptr<AccountDeletion> deletion, std::function<void(std::exception_ptr)> done)
{
    std::exception_ptr failure;
    try {
        co_await deletion->deleteAccount();
    } catch (...) {
        failure = std::current_exception();
    }
    done(failure);
}

} // namespace

AccountSettingsPageState::AccountSettingsPageState(QObject *parent)
    : AccountSettingsPageState(SupabaseService::shared(), &UpdaterService::shared(), &SafeLinkOpener::shared(),
                               Clock::system(), parent)
{
}

AccountSettingsPageState::AccountSettingsPageState(SupabaseService &service, UpdaterService *updater,
                                                   SafeLinkOpener *opener, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_service(&service)
    , m_updater(updater)
    , m_opener(opener)
    , m_profiles(std::make_shared<ProfileGateway>(service))
    , m_deletion(std::make_shared<AccountDeletion>(service))
{
    const std::optional<UserProfile> &profile = service.userProfile();
    m_nameRow = new EditableProfileFieldRowState(
        profile ? profile->fullName.value_or(QString()) : QString(),
        [profiles = m_profiles](QString text) { return saveNames(profiles, std::move(text), std::nullopt); }, clock, this);
    m_usernameRow = new EditableProfileFieldRowState(
        profile ? profile->username.value_or(QString()) : QString(),
        [profiles = m_profiles](QString text) { return saveNames(profiles, std::nullopt, std::move(text)); }, clock, this);
    m_profileRead = new ProfileReadNotice(service, this);
    connect(&service, &SupabaseService::userProfileChanged, this, &AccountSettingsPageState::profileChanged);
    connect(&service, &SupabaseService::isAuthenticatedChanged, this, &AccountSettingsPageState::accountChanged);
    connect(&service, &SupabaseService::sessionStoreProblemChanged, this, &AccountSettingsPageState::keyringNoticeChanged);
    if (updater)
        connect(updater, &UpdaterService::canCheckForUpdatesChanged, this,
                &AccountSettingsPageState::canCheckForUpdatesChanged);
}

AccountSettingsPageState::~AccountSettingsPageState() = default;

QString AccountSettingsPageState::keyringNotice() const
{
    return m_service ? m_service->sessionStoreProblem() : QString();
}

void AccountSettingsPageState::appear()
{
    if (isAuthenticated())
        m_profileRead->retry();
}

// Without a profile both rows get an empty stored value. Each row decides in `setCommitted`
// whether its draft follows, so typing that waits for its save survives a reload. The rows are
// updated before `accountChanged` tells bindings to read again.
void AccountSettingsPageState::profileChanged()
{
    const std::optional<UserProfile> profile = m_service ? m_service->userProfile() : std::nullopt;
    m_nameRow->setCommitted(profile ? profile->fullName.value_or(QString()) : QString());
    m_usernameRow->setCommitted(profile ? profile->username.value_or(QString()) : QString());
    Q_EMIT accountChanged();
}

bool AccountSettingsPageState::hasProfile() const
{
    return m_service && m_service->userProfile().has_value();
}

bool AccountSettingsPageState::isAuthenticated() const
{
    return m_service && m_service->isAuthenticated();
}

QString AccountSettingsPageState::email() const
{
    const std::optional<QString> address = hasProfile() ? m_service->userProfile()->email : std::nullopt;
    return address.value_or(u"—"_s);
}

// Each empty part is replaced on its own: an empty name, version "1.4" and an empty build give
// "Tuvo Cortivane 1.4 (—)".
QString AccountSettingsPageState::versionStringOf(const QString &name, const QString &version, const QString &build)
{
    return (name.isEmpty() ? u"Tuvo Cortivane"_s : name) + u' ' + (version.isEmpty() ? u"—"_s : version) + u" ("_s
           + (build.isEmpty() ? u"—"_s : build) + u')';
}

QString AccountSettingsPageState::versionString() const
{
    // The build carries one version; there is no separate build number.
    return versionStringOf(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(), QString());
}

bool AccountSettingsPageState::canCheckForUpdates() const
{
    return m_updater && m_updater->canCheckForUpdates();
}

void AccountSettingsPageState::checkForUpdates()
{
    // Checked again at the call, since this also covers an updater that was never given or has
    // been destroyed.
    if (canCheckForUpdates())
        m_updater->checkForUpdates();
}

void AccountSettingsPageState::contactSupport()
{
    if (m_opener)
        m_opener->openMailDraft(supportAddress, supportSubject);
}

void AccountSettingsPageState::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT flagsChanged();
}

OwedEdits &AccountSettingsPageState::owed() const
{
    return m_owed ? *m_owed : OwedEdits::shared();
}

void AccountSettingsPageState::askToSignOut()
{
    if (!isAuthenticated())
        return;
    // Set before the flag, because `setFlag` emits the signal that makes QML read the question's
    // text. It records the moment of asking and is not updated while the confirmation is open.
    m_signOutHasUnsavedEdits = owed().hasOwed();
    setFlag(m_showSignOutConfirm, true);
}

void AccountSettingsPageState::signOutDiscardingEdits()
{
    // `signOut` leaves owed edits alone, so they have to be dropped before it starts.
    owed().discardAll();
    signOut();
}

void AccountSettingsPageState::askToDeleteAccount()
{
    if (isAuthenticated())
        setFlag(m_showDeleteConfirm, true);
}

void AccountSettingsPageState::dismissConfirmations()
{
    if (!m_showSignOutConfirm && !m_showDeleteConfirm)
        return;
    // Both flags are written directly instead of through `setFlag`, so that closing emits a single
    // signal.
    m_showSignOutConfirm = false;
    m_showDeleteConfirm = false;
    Q_EMIT flagsChanged();
}

void AccountSettingsPageState::signOut()
{
    dismissConfirmations();
    // The old error is cleared before the call starts. The coroutine may run and fail before
    // `fireAndForget` returns, and clearing afterwards would wipe the new error.
    m_signOutError.reset();
    QPointer<AccountSettingsPageState> self(this);
    fireAndForget(signOutThen(m_service,
                              [self](std::exception_ptr failure) {
                                  // Success needs nothing here: the page learns of it from the
                                  // gateway's `isAuthenticatedChanged`.
                                  if (!self || !failure)
                                      return;
                                  self->m_signOutError = u"Couldn't sign out: "_s + describeError(failure);
                                  Q_EMIT self->flagsChanged();
                              }),
                  u"AccountSettings.signOut"_s);
    Q_EMIT flagsChanged();
}

void AccountSettingsPageState::deleteAccount()
{
    if (m_isDeleting)
        return;
    m_showDeleteConfirm = false;
    // Set before the signal and the call, so a second request made from a slot or during the
    // deletion returns at the guard above. The callback clears it on success and on failure, which
    // allows another try.
    m_isDeleting = true;
    m_deleteError.reset();
    Q_EMIT flagsChanged();
    QPointer<AccountSettingsPageState> self(this);
    fireAndForget(deleteThen(m_deletion,
                             [self](std::exception_ptr failure) {
                                 // The coroutine holds its own reference to `AccountDeletion`, so
                                 // the deletion goes on after the page closes and only its report
                                 // is dropped.
                                 if (!self)
                                     return;
                                 self->m_isDeleting = false;
                                 if (failure)
                                     self->m_deleteError = u"Failed to delete account: "_s + describeError(failure);
                                 Q_EMIT self->flagsChanged();
                             }),
                  u"AccountSettings.deleteAccount"_s);
}

void AccountSettingsPageState::dismissErrors()
{
    if (!m_deleteError && !m_signOutError)
        return;
    m_deleteError.reset();
    m_signOutError.reset();
    Q_EMIT flagsChanged();
}

} // namespace quorvel
