#pragma once

#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace quorvel {

// A staged sign-in for a demonstration's reminder scheduler: who it sees signed in, and whether the
// saved sign-in has settled at launch. Steps change it between the scheduler's passes.
struct DemoSession
{
    std::optional<QUuid> userId;
    bool restored = true;

    // The scheduler's two sources, read at each call; the session must outlive them.
    std::function<std::optional<QUuid>()> userIdSource() { return [this] { return userId; }; }
    std::function<bool()> restoredSource() { return [this] { return restored; }; }
};

} // namespace quorvel
