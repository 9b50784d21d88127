/*
 * Holds the combinations in the preferences, and the handlers and disabled names in memory. A new
 * combination is stored first, then handed to the implementation through bindingChanged, then
 * announced by signal. A key press comes back through keyDown, which queues the handlers of an
 * enabled name.
 */
#include "GlobalShortcutRegistry.h"

#include "InMemoryShortcutRegistry.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace quorvel {

namespace {
// Turns null when the registry is destroyed, so shared() then makes a new one instead of returning
// a dead object.
QPointer<GlobalShortcutRegistry> s_sharedRegistry;
}

GlobalShortcutRegistry::GlobalShortcutRegistry(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    // Tests for the entry, not for its value: a cleared shortcut is present as empty text and
    // keeps its default out.
    for (GlobalShortcutName name : GlobalShortcutNames::all()) {
        const std::optional<QKeySequence> fallback = GlobalShortcutNames::defaultShortcut(name);
        if (fallback && !m_preferences.contains(storageKey(name)))
            m_preferences.setString(storageKey(name), fallback->toString(QKeySequence::PortableText));
    }
}

GlobalShortcutRegistry::~GlobalShortcutRegistry() = default;

GlobalShortcutRegistry &GlobalShortcutRegistry::shared()
{
    if (!s_sharedRegistry)
        s_sharedRegistry = new InMemoryShortcutRegistry(SettingsPreferences::standard(), QCoreApplication::instance());
    return *s_sharedRegistry;
}

void GlobalShortcutRegistry::setShared(GlobalShortcutRegistry *registry)
{
    s_sharedRegistry = registry;
}

QString GlobalShortcutRegistry::storageKey(GlobalShortcutName name)
{
    return QStringLiteral("shortcuts/") + GlobalShortcutNames::toString(name);
}

std::optional<QKeySequence> GlobalShortcutRegistry::shortcut(GlobalShortcutName name) const
{
    const std::optional<QString> text = m_preferences.stringValue(storageKey(name));
    if (!text || text->isEmpty())
        return std::nullopt;
    const QKeySequence sequence = QKeySequence::fromString(*text, QKeySequence::PortableText);
    // Qt reads text it does not understand as Key_unknown; such an entry counts as unbound.
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return std::nullopt;
    return sequence;
}

void GlobalShortcutRegistry::setShortcut(GlobalShortcutName name, const std::optional<QKeySequence> &sequence)
{
    // Clearing startDictation writes empty text, as it has a default; clearing startRecording
    // removes the entry.
    const QString key = storageKey(name);
    if (sequence && !sequence->isEmpty())
        m_preferences.setString(key, sequence->toString(QKeySequence::PortableText));
    else if (GlobalShortcutNames::defaultShortcut(name))
        m_preferences.setString(key, QString());
    else
        m_preferences.remove(key);
    // Comes after the store, so an implementation that reads shortcut(name) here gets the new
    // combination.
    bindingChanged(name);
    Q_EMIT shortcutChanged(name);
}

std::optional<GlobalShortcutName> GlobalShortcutRegistry::nameBoundTo(const QKeySequence &sequence) const
{
    // An unbound name matches nothing, not even an empty sequence.
    for (GlobalShortcutName name : GlobalShortcutNames::all())
        if (shortcut(name) == sequence)
            return name;
    return std::nullopt;
}

void GlobalShortcutRegistry::onKeyDown(GlobalShortcutName name, Handler handler)
{
    QList<Handler> &handlers = m_handlers[name];
    handlers.append(std::move(handler));
    // Only the step from none to one is reported; further handlers change nothing for the
    // listener.
    if (handlers.size() == 1)
        handlersChanged(name);
}

void GlobalShortcutRegistry::removeHandlers(GlobalShortcutName name)
{
    if (m_handlers.remove(name) > 0)
        handlersChanged(name);
}

void GlobalShortcutRegistry::setEnabled(GlobalShortcutName name, bool enabled)
{
    if (enabled == isEnabled(name))
        return;
    if (enabled)
        m_disabled.remove(name);
    else
        m_disabled.insert(name);
    bindingChanged(name);
}

void GlobalShortcutRegistry::keyDown(GlobalShortcutName name)
{
    if (!isEnabled(name))
        return;
    // Walks a copy of the list. Calls still queued are dropped if the registry is destroyed, but
    // run even if the handlers are removed or the name is disabled meanwhile.
    for (const Handler &handler : m_handlers.value(name))
        QMetaObject::invokeMethod(this, handler, Qt::QueuedConnection);
}

} // namespace quorvel
