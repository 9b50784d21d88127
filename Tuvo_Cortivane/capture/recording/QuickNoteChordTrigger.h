#pragma once

#include "shortcuts/KeyboardWatch.h"
#include "support/Clock.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

class Preferences;

// A short tap of Super+Ctrl (either side of each) starts or stops a quick voice note, in every program. Fn,
// the key this chord uses elsewhere, is handled by the keyboard itself and never reaches Linux programs, so
// Super takes its place. The chord is Ctrl and Super and nothing else: Shift, Alt or AltGr already down
// prevents it, added while it is held spoils it, and so does any other key; Caps Lock and Num Lock do not
// matter. Released within 0.8 s it toggles. Keys come from a keyboard watch (the X11 session's raw keys,
// observed, never grabbed; as a Wayland client only keys typed into our own windows), which runs only
// while the chord is on; nothing of a key beyond its identity is kept or logged.
class QuickNoteChordTrigger : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool isChordAvailable READ isChordAvailable NOTIFY enabledChanged)

public:
    static constexpr auto enabledKey = u"quickNote.chordEnabled";
    static constexpr Clock::Duration tapWindow{800};
    // How screens name the chord.
    static constexpr auto chordText = u"Super+Ctrl";

    explicit QuickNoteChordTrigger(Preferences &preferences, QObject *parent = nullptr);
    ~QuickNoteChordTrigger() override;

    // Over the standard preferences, the session's keyboard and the shared capture coordinator.
    static QuickNoteChordTrigger &shared();
    static QuickNoteChordTrigger *create(QQmlEngine *, QJSEngine *);

    // The keys, the time and what a tap does; without them the trigger watches nothing.
    void configure(std::unique_ptr<KeyboardWatch> watch, Clock &clock, std::function<void()> toggleVoiceNote);

    // The stored switch; true when unset or not a Boolean.
    static bool isEnabled(const Preferences &preferences);
    bool isEnabled() const { return isEnabled(m_preferences); }
    // Whether the chord can fire here: on, and a keyboard watch that the session serves.
    bool chordSupported() const { return m_watch && !m_watchRefused; }
    bool isChordAvailable() const { return chordSupported() && isEnabled(); }

    // Called once at start-up.
    void start();
    bool isStarted() const { return m_started; }
    // The recording settings call this after writing the switch.
    Q_INVOKABLE void installMonitors();
    bool isWatching() const { return m_watch && m_watch->isWatching(); }

Q_SIGNALS:
    void enabledChanged();

private:
    void handleKey(WatchedKey key, bool down);
    void handleModifiers();
    bool held(WatchedKey key) const;

    Preferences &m_preferences;
    std::unique_ptr<KeyboardWatch> m_watch;
    Clock *m_clock = nullptr;
    std::function<void()> m_toggle;
    bool m_started = false;
    bool m_watchRefused = false;
    quint32 m_held = 0;
    std::optional<Clock::Duration> m_chordDownAt;
    bool m_spoiled = false;
};

} // namespace quorvel
