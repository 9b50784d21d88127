#pragma once

#include "GlobalShortcutRegistry.h"

namespace quorvel::test {

// A session where nothing listens for combinations (a Wayland desktop without the shortcuts portal).
class CommandsOnlyRegistry final : public GlobalShortcutRegistry
{
public:
    using GlobalShortcutRegistry::GlobalShortcutRegistry;
    bool commandsOnly() const override { return true; }

protected:
    void bindingChanged(GlobalShortcutName) override {}
};

} // namespace quorvel::test
