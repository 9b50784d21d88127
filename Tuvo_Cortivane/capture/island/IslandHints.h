#pragma once

#include "IslandControl.h"

#include <QtCore/QMetaObject>

#include <functional>
#include <optional>

class QObject;

namespace quorvel {

// What a coach asks of the island's face while it teaches: to stay open, and which control to light.
// The face reads both again each time `followHints`'s callback runs.
class IslandHints
{
public:
    virtual ~IslandHints() = default;

    virtual bool pinsIslandOpen() const = 0;
    virtual std::optional<IslandControl> highlightedControl() const = 0;
    // Calls `changed` in `context`'s thread whenever either hint changes.
    virtual QMetaObject::Connection followHints(QObject *context, std::function<void()> changed) = 0;

protected:
    IslandHints() = default;
    IslandHints(const IslandHints &) = default;
    IslandHints &operator=(const IslandHints &) = default;
};

} // namespace quorvel
