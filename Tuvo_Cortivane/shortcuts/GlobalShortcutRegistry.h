#pragma once

#include "GlobalShortcutName.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtGui/QKeySequence>

#include <functional>
#include <optional>

namespace quorvel {

class Preferences;

// Names, their stored combinations and key-down handlers of the system-wide shortcuts. Combinations are
// kept in the standard preferences as QKeySequence portable text under "shortcuts/<name>"; a name with a
// default that the user cleared is stored as empty text, so the default does not come back.
// Implementations listen for the combinations (X11 key grabs) or are driven by hand (in memory).
class GlobalShortcutRegistry : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    // Stores each name's default where nothing is stored yet.
    explicit GlobalShortcutRegistry(Preferences &preferences, QObject *parent = nullptr);
    ~GlobalShortcutRegistry() override;

    // The registry the app's start-up installed (X11 grabs), else one in memory over the standard preferences.
    static GlobalShortcutRegistry &shared();
    static void setShared(GlobalShortcutRegistry *registry);

    static QString storageKey(GlobalShortcutName name);

    std::optional<QKeySequence> shortcut(GlobalShortcutName name) const;
    // None clears: a name with a default remembers the clearing, one without loses its value.
    void setShortcut(GlobalShortcutName name, const std::optional<QKeySequence> &sequence);
    // The name the combination is stored under, if any.
    std::optional<GlobalShortcutName> nameBoundTo(const QKeySequence &sequence) const;

    // Each key-down runs the handler on a later turn of the event loop, never inside the key callback.
    // Implementations listen for a name's combination only while it has a handler.
    void onKeyDown(GlobalShortcutName name, Handler handler);
    void removeHandlers(GlobalShortcutName name);
    qsizetype handlerCount(GlobalShortcutName name) const { return m_handlers.value(name).size(); }
    // A disabled name keeps its combination and handlers but is not listened for and runs nothing.
    void setEnabled(GlobalShortcutName name, bool enabled);
    bool isEnabled(GlobalShortcutName name) const { return !m_disabled.contains(name); }
    // Nothing in this session listens for combinations: the desktop runs bound "--action" commands instead.
    virtual bool commandsOnly() const { return false; }
    // Runs the name's handlers as its key press would (a bound command, a desktop portal's activation).
    void activate(GlobalShortcutName name) { keyDown(name); }

Q_SIGNALS:
    void shortcutChanged(quorvel::GlobalShortcutName name);
    // commandsOnly() may have changed.
    void listeningChanged();

protected:
    // The stored combination of `name` changed (or was installed): listen for the new one.
    virtual void bindingChanged(GlobalShortcutName name) = 0;
    // `name` got its first handler or lost its last one.
    virtual void handlersChanged(GlobalShortcutName) {}
    // Called by implementations when a bound combination went down.
    void keyDown(GlobalShortcutName name);

private:
    Preferences &m_preferences;
    QHash<GlobalShortcutName, QList<Handler>> m_handlers;
    QSet<GlobalShortcutName> m_disabled;
};

} // namespace quorvel
