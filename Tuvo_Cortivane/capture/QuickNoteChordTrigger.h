#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class Preferences;

// The Ctrl+Fn tap that starts or stops a quick voice note. The Fn key is handled by the keyboard itself and
// never reaches Linux programs, so this desktop has no such chord yet: `start` installs nothing, and screens
// that would explain the chord ask `isChordAvailable` and read as with the chord turned off.
class QuickNoteChordTrigger : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool isChordAvailable READ isChordAvailable NOTIFY enabledChanged)

public:
    static constexpr auto enabledKey = u"quickNote.chordEnabled";

    explicit QuickNoteChordTrigger(Preferences &preferences, QObject *parent = nullptr);

    // Over the standard preferences.
    static QuickNoteChordTrigger &shared();
    static QuickNoteChordTrigger *create(QQmlEngine *, QJSEngine *);

    // The stored switch; true when unset or not a Boolean.
    static bool isEnabled(const Preferences &preferences);
    bool isEnabled() const { return isEnabled(m_preferences); }
    // Whether the chord can fire on this desktop at all (not yet: see the class comment).
    static constexpr bool chordSupported = false;
    bool isChordAvailable() const { return chordSupported && isEnabled(); }

    // Called once at start-up; nothing to listen for yet.
    void start();
    bool isStarted() const { return m_started; }
    // The recording settings call this after writing the switch.
    Q_INVOKABLE void installMonitors();

Q_SIGNALS:
    void enabledChanged();

private:
    Preferences &m_preferences;
    bool m_started = false;
};

} // namespace quorvel
