#pragma once

#include <QtCore/QString>

#include <set>

namespace quorvel {

// What the user lets call detection watch.
struct CallDetectionSettings
{
    bool enabled = true;
    bool browsersEnabled = true;
    std::set<QString> disabledAppKeys;

    // The keys detection considers: none while disabled; otherwise all but the apps turned off and,
    // unless browsers count, the browsers. A key outside the catalogue stays.
    std::set<QString> filter(const std::set<QString> &keys) const;

    bool operator==(const CallDetectionSettings &) const = default;
};

} // namespace quorvel
