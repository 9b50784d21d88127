/*
 * Keeps the modifiers that are down as a bit mask and calls the toggle when a clean chord is
 * released in time. The keyboard watch feeds `handleKey`, which updates the mask and lets
 * `handleModifiers` open, spoil or finish the chord. `configure` and `start` may come in either
 * order: whichever is second installs the watch, and each installation clears the chord's state.
 */
#include "QuickNoteChordTrigger.h"

#include "FocusedWindowKeyWatch.h"
#include "VoiceCaptureCoordinator.h"
#include "AppDictationKey.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"
#include "shortcuts/X11RawKeyWatch.h"
#include "support/Logger.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QJSEngine>

namespace quorvel {

namespace {

// Gives each key its own bit, so a key with the value 3 becomes 8; values must stay below 32 to
// fit the mask.
quint32 bit(WatchedKey key)
{
    return 1u << quint32(key);
}

} // namespace

QuickNoteChordTrigger::QuickNoteChordTrigger(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

QuickNoteChordTrigger::~QuickNoteChordTrigger() = default;

QuickNoteChordTrigger &QuickNoteChordTrigger::shared()
{
    static QuickNoteChordTrigger *instance = [] {
        auto *trigger = new QuickNoteChordTrigger(SettingsPreferences::standard());
        std::unique_ptr<KeyboardWatch> watch;
        const QByteArray display = watchableDisplay();
        if (!display.isEmpty()) {
            watch = std::make_unique<X11RawKeyWatch>(display);
        } else if (qGuiApp) {
            Logger(QStringLiteral("QuickNote"))
                .info(u"⌨️", u"no session-wide keys here: Super+Ctrl works only in this app's own windows");
            watch = std::make_unique<FocusedWindowKeyWatch>();
        }
        if (watch)
            trigger->configure(std::move(watch), Clock::system(),
                               [] { VoiceCaptureCoordinator::shared().toggleCapture(true); });
        return trigger;
    }();
    return *instance;
}

QuickNoteChordTrigger *QuickNoteChordTrigger::create(QQmlEngine *, QJSEngine *)
{
    QuickNoteChordTrigger *instance = &shared();
    // Without this the QML engine would own the object returned from `create` and could delete the
    // instance that C++ callers share.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void QuickNoteChordTrigger::configure(std::unique_ptr<KeyboardWatch> watch, Clock &clock, std::function<void()> toggleVoiceNote)
{
    if (m_watch)
        m_watch->stop();
    m_watch = std::move(watch);
    m_clock = &clock;
    m_toggle = std::move(toggleVoiceNote);
    // A refusal belongs to the watch that gave it, so the new one begins without it.
    m_watchRefused = false;
    if (m_started)
        installMonitors();
}

bool QuickNoteChordTrigger::isEnabled(const Preferences &preferences)
{
    return preferences.boolValue(QString::fromUtf16(enabledKey)).value_or(true);
}

void QuickNoteChordTrigger::start()
{
    m_started = true;
    installMonitors();
}

void QuickNoteChordTrigger::installMonitors()
{
    if (m_watch)
        m_watch->stop();
    m_held = 0;
    m_chordDownAt.reset();
    m_spoiled = false;
    if (m_watch && m_clock && isEnabled()) {
        m_watchRefused = !m_watch->start([this](WatchedKey key, bool down) { handleKey(key, down); });
        if (!m_watchRefused) {
            // Keys pressed before the watch started send no press event. Taking them in here lets
            // a Shift that is already down prevent the chord.
            for (WatchedKey key : m_watch->heldKeys())
                m_held |= bit(key);
        }
    }
    Q_EMIT enabledChanged();
}

bool QuickNoteChordTrigger::held(WatchedKey key) const
{
    return m_held & bit(key);
}

void QuickNoteChordTrigger::handleKey(WatchedKey key, bool down)
{
    switch (key) {
    case WatchedKey::lock:
        return;
    case WatchedKey::other:
        // Only a press during the chord counts, as in Super+Ctrl+Right; releasing such a key
        // spoils nothing.
        if (down && m_chordDownAt)
            m_spoiled = true;
        return;
    default:
        break;
    }
    if (down)
        m_held |= bit(key);
    else
        m_held &= ~bit(key);
    handleModifiers();
}

void QuickNoteChordTrigger::handleModifiers()
{
    const bool control = held(WatchedKey::leftControl) || held(WatchedKey::rightControl);
    const bool super = held(WatchedKey::leftSuper) || held(WatchedKey::rightSuper);
    const bool extra = held(WatchedKey::shift) || held(WatchedKey::leftAlt) || held(WatchedKey::rightAlt)
        || held(WatchedKey::altGr);
    const bool chord = control && super && !extra;
    if (!m_chordDownAt) {
        if (chord) {
            m_chordDownAt = m_clock->monotonic();
            m_spoiled = false;
        }
        return;
    }
    if (chord)
        return;
    // Ctrl and Super are both still down, so an extra modifier broke the chord. It stays spoiled
    // even if that modifier is let go first, and ends when Ctrl or Super is released.
    if (control && super) {
        m_spoiled = true;
        return;
    }
    // The state is cleared before the toggle runs, so the next chord starts afresh. An unspoiled
    // chord let go after 300 ms toggles; one held for exactly 800 ms does not.
    const bool spoiled = m_spoiled;
    const Clock::Duration elapsed = m_clock->monotonic() - *m_chordDownAt;
    m_chordDownAt.reset();
    m_spoiled = false;
    if (!spoiled && elapsed < tapWindow && m_toggle)
        m_toggle();
}

} // namespace quorvel
