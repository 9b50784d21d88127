#pragma once

#include "GlobalShortcutRegistry.h"

namespace quorvel {

// The registry without key grabs: tests and demonstrations press the combinations by hand.
class InMemoryShortcutRegistry final : public GlobalShortcutRegistry
{
    Q_OBJECT
public:
    explicit InMemoryShortcutRegistry(Preferences &preferences, QObject *parent = nullptr);

    // Runs the handlers of the name this combination is bound to; answers whether one was.
    bool press(const QKeySequence &sequence);
    // The names whose binding changed, in order.
    const QList<GlobalShortcutName> &bindingChanges() const { return m_bindingChanges; }

protected:
    void bindingChanged(GlobalShortcutName name) override;

private:
    QList<GlobalShortcutName> m_bindingChanges;
};

} // namespace quorvel
