/*
 * Picks the account header's texts by testing sign-in first and the profile second, so a profile
 * still held after sign-out is not shown.
 */
#include "SettingsAccountHeader.h"

#include "people/SharedUserInfo.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SettingsAccountHeader SettingsAccountHeader::from(const std::optional<UserProfile> &profile, bool signedIn,
                                                  const QString &readFailure)
{
    if (!signedIn)
        return {u"Tuvo user"_s, u"Not signed in"_s, u"T"_s};
    if (!profile)
        return {u"Tuvo user"_s, readFailure.isEmpty() ? u"Signed in"_s : u"Couldn't read your profile."_s, u"T"_s};
    const QString name = profile->displayName();
    // A missing address and an empty one both end up as "Signed in".
    const QString email = profile->email.value_or(QString());
    return {name, email.isEmpty() ? u"Signed in"_s : email, SharedUserInfo::initialsFrom(name)};
}

} // namespace quorvel
