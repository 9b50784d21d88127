#pragma once

#include "support/Logger.h"
#include "support/QuorvelError.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace quorvel {

class SupabaseService;

// The deletion procedure answered that it did not delete the account (the server's reason, or
// "Unknown error").
class AccountDeletionError : public QuorvelError
{
public:
    static constexpr int failedCode = 500;
    explicit AccountDeletionError(QString message);
    int code() const noexcept { return failedCode; }
};

// Deletes the signed-in user's account: storage objects, the auth user through delete_user_account, then,
// only once that answered success, the profiles row. Every outcome after the first check ends signed out.
class AccountDeletion
{
public:
    static inline const QStringList extraBuckets{QStringLiteral("journal-attachments"), QStringLiteral("avatars")};

    explicit AccountDeletion(SupabaseService &service);

    // Throws SupabaseError(notAuthenticated) with nobody signed in (and does nothing else); otherwise the
    // procedure's failure, after signing out. A profile row left after a successful procedure is logged.
    QCoro::Task<> deleteAccount();
    // Never throws; logs how many objects it found and handed to removal.
    QCoro::Task<> deleteUserStorage();

private:
    QCoro::Task<> deleteAccountData(QUuid userId);
    QCoro::Task<> signOutGlobally();
    void clearPublishedUser();

    QPointer<SupabaseService> m_service;
    Logger m_log{QStringLiteral("SupabaseService")};
};

} // namespace quorvel
