/*
 * Removes an account in a fixed order: storage objects first, then the auth user through a server
 * procedure, then a leftover profile row. deleteAccount drives the sequence and holds back a
 * failure of the data step, so that signing out and clearing the local user run on the failure
 * path too before the caller sees the exception. The service is held through a QPointer and can
 * disappear while a coroutine is suspended, which is why it is tested again after awaits.
 */
#include "account/AccountDeletion.h"

#include "account/ProfileUpdates.h"
#include "gateway/StorageFolderWalk.h"
#include "gateway/SupabaseError.h"
#include "gateway/SupabaseService.h"
#include "support/QuorvelError.h"

#include "backend/BackendClient.h"
#include "support/UuidText.h"

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

const QString recordingsBucket = QStringLiteral("journal-recordings");


Json deleteUserParams(const QUuid &userId)
{
    return JsonWriter().set("user_id", upperText(userId)).take();
}

} // namespace

AccountDeletionError::AccountDeletionError(QString message)
    : QuorvelError(std::move(message))
{
}

AccountDeletion::AccountDeletion(SupabaseService &service)
    : m_service(&service)
{
}

QCoro::Task<> AccountDeletion::deleteAccount()
{
    // A destroyed service counts as nobody signed in. The id is copied here because the data step
    // needs it across several awaits.
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);
    m_log.info(u"🗑️", QStringLiteral("Starting account deletion for user: ") + upperText(*userId));

    // C++ does not allow co_await inside a catch handler, so the exception is stored here and the
    // sign-out is awaited after the block.
    std::exception_ptr failure;
    try {
        co_await deleteAccountData(*userId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The service may have been destroyed during the data step; then there is no sign-out to send
    // and no published state to clear.
    if (!m_service)
        co_return;

    if (!failure) {
        // clearPublishedUser dereferences m_service without a test, so it must stay on this side
        // of the next await.
        clearPublishedUser();
        co_await signOutGlobally();
        // signOutGlobally suspends, so the earlier check no longer holds. The sync follows the
        // clearing, once the user has been withdrawn.
        if (m_service)
            co_await m_service->syncAuthToSharedStorage();
        m_log.info(u"✅", QStringLiteral("Account deletion completed successfully"));
        co_return;
    }
    m_log.error(u"❌", QStringLiteral("Account deletion failed: ") + describeError(failure, QStringLiteral("Unknown error")));
    // Here the sign-out comes before the clearing, so the service has to be tested again before
    // clearPublishedUser.
    co_await signOutGlobally();
    if (m_service) {
        clearPublishedUser();
        co_await m_service->syncAuthToSharedStorage();
    }
    // Rethrown only after the cleanup, with its original type: a refusal by the procedure reaches
    // the caller as AccountDeletionError.
    std::rethrow_exception(failure);
}

QCoro::Task<> AccountDeletion::deleteAccountData(QUuid userId)
{
    // deleteUserStorage looks up the current user itself, so it has to run while that user is
    // still signed in.
    co_await deleteUserStorage();
    if (!m_service)
        throw SupabaseError(SupabaseErrorKind::notAuthenticated);

    // The procedure first: a refused or failed deletion must leave the profile row, and with it the
    // account, whole.
    m_log.info(u"🗑️", QStringLiteral("Deleting auth user account..."));
    const PostgrestQuery call = m_service->client().rpc(QStringLiteral("delete_user_account"), deleteUserParams(userId));
    QCoro::Task<BackendResponse> called = call.execute();
    const BackendResponse reply = co_await std::move(called);
    // Only the first row decides the outcome. An empty list is an invalid response, not a success.
    const QList<DeleteUserResponse> rows = decodeJsonValue<QList<DeleteUserResponse>>(reply.json());
    if (rows.isEmpty())
        throw SupabaseError(SupabaseErrorKind::invalidResponse);
    // A row with success false and no message throws AccountDeletionError with "Unknown error";
    // the profile removal below is then not reached.
    if (!rows.first().success) {
        const QString message = rows.first().message.value_or(QStringLiteral("Unknown error"));
        m_log.error(u"❌", QStringLiteral("Account deletion failed: ") + message);
        throw AccountDeletionError(message);
    }
    m_log.info(u"✅", QStringLiteral("Auth user account deleted"));

    // The account is gone: a row the procedure left behind is removed, and failing to do so does not
    // turn the deletion into a failure.
    if (!m_service)
        co_return;
    m_log.info(u"🗑️", QStringLiteral("Deleting user data from tables..."));
    // The id filter on the next line confines the removal to this user's row.
    auto profileDelete = m_service->client().from(QStringLiteral("profiles"));
    profileDelete.remove().eq(QStringLiteral("id"), upperText(userId));
    try {
        QCoro::Task<BackendResponse> deleted = profileDelete.execute();
        co_await std::move(deleted);
        m_log.info(u"✅", QStringLiteral("Deleted user profile"));
    } catch (...) {
        m_log.warning(u"⚠️", QStringLiteral("The profile row was not deleted: ") + describeError(std::current_exception()));
    }
}

QCoro::Task<> AccountDeletion::deleteUserStorage()
{
    // The user is read afresh instead of being passed in; with nobody signed in nothing is listed,
    // removed or logged.
    const std::optional<QUuid> userId = m_service ? m_service->currentUserId() : std::nullopt;
    if (!userId)
        co_return;
    StorageFolderWalk walk(m_service->client());
    qsizetype total = 0;
    const QStringList roots = co_await walk.userStorageRoots(recordingsBucket, *userId);
    for (const QString &root : roots)
        total += co_await walk.removeEverythingUnder(recordingsBucket, root);
    for (const QString &bucket : extraBuckets) {
        // These buckets are listed from the top and may show folders of other users, so only
        // folders that isUserFolder accepts for this id go on to removal.
        const QStringList folders = co_await walk.listStorageFolder(bucket, QString());
        for (const QString &folder : folders) {
            if (!StorageFolderWalk::isUserFolder(folder, *userId))
                continue;
            total += co_await walk.removeEverythingUnder(bucket, folder);
        }
    }
    m_log.info(u"🗑️", QStringLiteral("Account deletion removed %1 storage object(s)").arg(total));
}

QCoro::Task<> AccountDeletion::signOutGlobally()
{
    if (!m_service)
        co_return;
    // Swallowing the exception matters on the failure path of deleteAccount: one thrown from here
    // would replace the stored failure before it is rethrown.
    try {
        co_await m_service->client().auth().signOut(SignOutScope::global);
    } catch (...) {
        // A failed sign-out changes neither outcome: the local state is cleared regardless.
    }
}

// The caller must have checked m_service since its last await.
void AccountDeletion::clearPublishedUser()
{
    m_service->publishSignedOut();
    m_service->setUserProfile(std::nullopt);
}

} // namespace quorvel
