#pragma once

#include "people/UserProfile.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorvel {

class SupabaseService;

// The sidebar footer's account card: name, e-mail and the avatar's initials of the loaded profile.
class AccountCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main window's state")
    Q_PROPERTY(QString name READ name NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY profileChanged)

public:
    AccountCard(SupabaseService &account, QObject *parent = nullptr);

    QString name() const;
    QString email() const;
    QString initials() const;

    // Of the profile's display name: the first characters of its first two words, or its first two
    // characters when it is one word; "T" without a profile.
    static QString accountInitials(const std::optional<UserProfile> &profile);

Q_SIGNALS:
    void profileChanged();

private:
    SupabaseService &m_account;
};

} // namespace quorvel
