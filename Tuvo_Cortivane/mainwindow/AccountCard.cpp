/*
 * Turns the account service's current profile into the card's texts. Nothing is cached here: each
 * getter reads the service again, and the service's profile signal is passed on so that QML does
 * the same. A missing profile gives fallback texts, not an error.
 */
#include "AccountCard.h"

#include "gateway/SupabaseService.h"
#include "support/TextRules.h"

namespace quorvel {

AccountCard::AccountCard(SupabaseService &account, QObject *parent)
    : QObject(parent)
    , m_account(account)
{
    connect(&account, &SupabaseService::userProfileChanged, this, &AccountCard::profileChanged);
}

QString AccountCard::name() const
{
    const auto &profile = m_account.userProfile();
    return profile ? profile->displayName() : QStringLiteral("Tuvo user");
}

QString AccountCard::email() const
{
    const auto &profile = m_account.userProfile();
    return profile ? profile->email.value_or(QString()) : QString();
}

QString AccountCard::initials() const
{
    return accountInitials(m_account.userProfile());
}

QString AccountCard::accountInitials(const std::optional<UserProfile> &profile)
{
    const QString source = profile ? profile->displayName() : QStringLiteral("T");
    // Empty parts are dropped, so “Green  Tea” with two spaces still counts as two words and gives
    // “GT”, while “Green” alone gives “GR”.
    const QStringList words = source.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Whole characters, so an emoji or an accented letter made of several code units stays whole.
    if (words.size() < 2)
        return upperCased(graphemePrefix(source, 2));
    return upperCased(graphemePrefix(words.at(0), 1) + graphemePrefix(words.at(1), 1));
}

} // namespace quorvel
