#pragma once

#include <QtCore/QVariantMap>

namespace quorvel {

// How a push that arrives while the app is in front is presented.
namespace TuvoPushPolicy {

struct Presentation
{
    bool banner = false;
    bool sound = false;
    bool badge = false;
    // Added to the list of delivered notifications.
    bool list = false;

    friend bool operator==(const Presentation &, const Presentation &) = default;
};

// An "actions_ready" push (its "type" the text "actions_ready") is not presented at all: the note's
// strip reloads instead. Every other push gets banner, sound and badge.
Presentation classify(const QVariantMap &userInfo);

} // namespace TuvoPushPolicy

} // namespace quorvel
