/*
 * Reports the stored chord switch to C++ and QML through one shared object. Starting it only
 * records the fact and signals; while chordSupported is false, isChordAvailable stays false
 * whatever the switch says.
 */
#include "QuickNoteChordTrigger.h"

#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

#include <QtQml/QJSEngine>

namespace quorvel {

QuickNoteChordTrigger::QuickNoteChordTrigger(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

QuickNoteChordTrigger &QuickNoteChordTrigger::shared()
{
    static QuickNoteChordTrigger *instance = new QuickNoteChordTrigger(SettingsPreferences::standard());
    return *instance;
}

QuickNoteChordTrigger *QuickNoteChordTrigger::create(QQmlEngine *, QJSEngine *)
{
    QuickNoteChordTrigger *instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool QuickNoteChordTrigger::isEnabled(const Preferences &preferences)
{
    return preferences.boolValue(QString::fromUtf16(enabledKey)).value_or(true);
}

void QuickNoteChordTrigger::start()
{
    // Set before the signal, so a listener that asks isStarted already gets true.
    m_started = true;
    installMonitors();
}

void QuickNoteChordTrigger::installMonitors()
{
    // Both properties notify through this signal, so bindings read the switch again.
    Q_EMIT enabledChanged();
}

} // namespace quorvel
