#pragma once

#include "people/UserProfile.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The texts of the settings sidebar's account header for the published profile (none: signed out).
struct SettingsAccountHeader
{
    QString name;
    QString email;
    QString initials;

    static SettingsAccountHeader from(const std::optional<UserProfile> &profile);
};

} // namespace quorvel
