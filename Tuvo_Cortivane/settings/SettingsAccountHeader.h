#pragma once

#include "people/UserProfile.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The texts of the settings sidebar's account header for the published profile. "Not signed in" only when
// nobody is; signed in without a profile, the header says that it could not be read (`readFailure`, the
// sentence of a failed read) or that the app is signed in.
struct SettingsAccountHeader
{
    QString name;
    QString email;
    QString initials;

    static SettingsAccountHeader from(const std::optional<UserProfile> &profile, bool signedIn, const QString &readFailure);
};

} // namespace quorvel
