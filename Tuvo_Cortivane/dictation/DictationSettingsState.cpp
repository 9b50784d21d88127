/*
 * Backs the dictation settings in QML: the trigger key, the insertion mode and smart formatting.
 * The trigger key is read once, held in a member and handed to the trigger service when it
 * changes, while the other two settings are read from the preferences on each call. The setters
 * ignore a value equal to the current one; otherwise they pass it on and emit a change signal so
 * that QML reads again. The explanatory texts depend on the session type, the shortcut registry
 * and whether the desktop has keyboard shortcut settings.
 */
#include "DictationSettingsState.h"

#include "TextInsertionService.h"

#include "dictation/DictationCoordinator.h"
#include "dictation/DictationInsertPlan.h"
#include "dictation/DictationTriggerService.h"
#include "preferences/SettingsPreferences.h"
#include "session/DesktopSession.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutActions.h"

namespace quorvel {

DictationSettingsState::DictationSettingsState(QObject *parent)
    : DictationSettingsState(SettingsPreferences::standard(), DictationTriggerService::shared(), parent)
{
}

DictationSettingsState::DictationSettingsState(Preferences &preferences, DictationTriggerService &service, QObject *parent)
    : DictationSettingsState(preferences, service, GlobalShortcutRegistry::shared(), parent)
{
}

// The preferences, service and registry are held by reference and not owned, so they must outlive
// this object. The trigger key is read only here: a later change made to the preferences elsewhere
// does not reach m_triggerKey.
DictationSettingsState::DictationSettingsState(Preferences &preferences, DictationTriggerService &service,
                                               GlobalShortcutRegistry &shortcuts, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_service(service)
    , m_shortcuts(shortcuts)
    , m_triggerKey(DictationTriggerKeys::current(preferences))
{
    // keyUnavailable() compares with the armed key, which may change outside the setter, so QML
    // has to be told then too.
    connect(&m_service, &DictationTriggerService::armedKeyChanged, this, &DictationSettingsState::triggerKeyChanged);
    // keyCanWork() and the unavailable text depend on the registry, so its changes are passed on
    // through the same signal.
    connect(&m_shortcuts, &GlobalShortcutRegistry::listeningChanged, this, &DictationSettingsState::triggerKeyChanged);
}

QStringList DictationSettingsState::triggerKeyLabels() const
{
    QStringList labels;
    for (DictationTriggerKey key : DictationTriggerKeys::offered())
        labels.append(DictationTriggerKeys::label(key));
    return labels;
}

// indexOf gives -1 for a key that is not offered, and the maximum turns that into 0, the first
// entry.
int DictationSettingsState::triggerKeyIndex() const
{
    // A stored Fn key never arms here: it reads as Off.
    return std::max(0, int(DictationTriggerKeys::offered().indexOf(m_triggerKey)));
}

void DictationSettingsState::setTriggerKeyIndex(int index)
{
    const QList<DictationTriggerKey> keys = DictationTriggerKeys::offered();
    // The comparison is with the held key, not with triggerKeyIndex(). A held key that is not
    // offered shows as entry 0, yet choosing entry 0 still passes this check and replaces it.
    if (index < 0 || index >= keys.size() || keys[index] == m_triggerKey)
        return;
    // Set before the service is called, so a reader woken by armedKeyChanged during that call
    // already sees the new key.
    m_triggerKey = keys[index];
    // Stored and armed at once: the new key works without a restart.
    m_service.setTriggerKey(m_triggerKey);
    Q_EMIT triggerKeyChanged();
}

bool DictationSettingsState::keyUnavailable() const
{
    return m_triggerKey != DictationTriggerKey::none && m_service.armedKey() != m_triggerKey;
}

// Chooses among five texts: one outside Wayland, and four on Wayland by whether a key can work and
// whether keyboard settings exist. It does not check keyUnavailable(), so a text comes back even
// when the key works.
QString DictationSettingsState::keyUnavailableText() const
{
    if (!DesktopSession::isWayland())
        // The key is watched through XInput 2.1's raw key events; an X server without them cannot report it.
        return QStringLiteral("This X server doesn't report single keys to other programs (it lacks XInput 2.1), so "
                              "the dictation key can't work here: use the global shortcut instead.");
    const QString command = ShortcutActions::command(ShortcutActions::program(), GlobalShortcutName::startDictation);
    const bool settings = DesktopSession::hasKeyboardShortcutSettings();
    if (!keyCanWork())
        return settings ? QStringLiteral("This desktop takes no key for Tuvo, not even one alone: bind \u201c%1\u201d to "
                                         "a key in the desktop's keyboard settings to dictate.")
                              .arg(command)
                        : QStringLiteral("This desktop takes no key for Tuvo, not even one alone, and has no settings "
                                         "that bind one to a command: start a dictation from the island.");
    return settings ? QStringLiteral("This desktop takes no key alone for dictation: give Dictation's global shortcut a "
                                     "key combination, or bind \u201c%1\u201d to a key in the desktop's keyboard settings.")
                          .arg(command)
                    : QStringLiteral("This desktop takes no key alone for dictation: give Dictation's global shortcut a "
                                     "key combination.");
}

QString DictationSettingsState::commandsCaption()
{
    return DesktopSession::hasKeyboardShortcutSettings()
               ? QStringLiteral("This desktop takes no key for Tuvo itself: copy the command and give it a key in the "
                                "desktop's keyboard settings (a function key alone works there too).")
               : QStringLiteral("This desktop takes no key for Tuvo and has no settings that bind one to a command: "
                                "start a dictation from the island.");
}

bool DictationSettingsState::keyCanWork() const
{
    // The registry matters only on Wayland; in any other session the answer is true.
    return !DesktopSession::isWayland() || !m_shortcuts.commandsOnly();
}

QStringList DictationSettingsState::insertionModeLabels() const
{
    // On Wayland the desktop's portal types the words where it allows it (else they are copied); no keys are pressed for you.
    if (DesktopSession::isWayland())
        return {QStringLiteral("Typed where the desktop allows, else copied"), QStringLiteral("Copy to clipboard only")};
    return {QStringLiteral("Automatically (Ctrl+V)"), QStringLiteral("Copy to clipboard only")};
}

int DictationSettingsState::insertionModeIndex() const
{
    // A missing value and a name that cannot be parsed both end as autoPaste, so the index is 1
    // only when clipboardOnly was read.
    const std::optional<QString> stored = m_preferences.stringValue(QString::fromUtf16(TextInsertionService::insertionModeKey));
    const DictationInsertionMode mode =
        stored ? insertionModeFromName(*stored).value_or(DictationInsertionMode::autoPaste) : DictationInsertionMode::autoPaste;
    return mode == DictationInsertionMode::clipboardOnly ? 1 : 0;
}

void DictationSettingsState::setInsertionModeIndex(int index)
{
    // With nothing stored the current index is 0, so choosing 0 returns here and leaves the
    // preference unset.
    if (index < 0 || index > 1 || index == insertionModeIndex())
        return;
    const DictationInsertionMode mode = index == 1 ? DictationInsertionMode::clipboardOnly : DictationInsertionMode::autoPaste;
    // The mode is stored by name, so the stored value does not depend on the order of the labels.
    m_preferences.setString(QString::fromUtf16(TextInsertionService::insertionModeKey), insertionModeName(mode));
    Q_EMIT insertionModeChanged();
}

bool DictationSettingsState::smartFormatting() const
{
    return m_preferences.boolValue(QString::fromUtf16(DictationCoordinator::smartFormattingKey)).value_or(true);
}

void DictationSettingsState::setSmartFormatting(bool on)
{
    // An unset preference counts as on, so turning it on then writes nothing and emits nothing.
    if (on == smartFormatting())
        return;
    m_preferences.setBool(QString::fromUtf16(DictationCoordinator::smartFormattingKey), on);
    Q_EMIT smartFormattingChanged();
}

} // namespace quorvel
