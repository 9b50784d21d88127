#pragma once

#include "FirstRunTrials.h"
#include "onboarding/KeyCoachReducer.h"
#include "onboarding/OnboardingWalk.h"
#include "dictation/DictationTriggerKey.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace quorvel {

class Clock;
class ClockTimer;
class GlobalShortcutRegistry;
class Preferences;
class QuickActionsCoordinator;

// Watches the keys typed into this application's windows while the first run teaches a capture beat, and
// merges them with the beat's try-out progress into one coaching state for the island card. Keys are seen,
// never swallowed. UI thread only.
class KeyCoach final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int stage READ stageValue NOTIFY stateChanged)
    Q_PROPERTY(int stageSeconds READ stageSeconds NOTIFY stateChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
    Q_PROPERTY(bool keyIsDown READ keyIsDown NOTIFY stateChanged)
    // -1 without a hint, else the KeyCoachHint's value.
    Q_PROPERTY(int hint READ hintValue NOTIFY stateChanged)
    Q_PROPERTY(int attempts READ attempts NOTIFY stateChanged)
    Q_PROPERTY(int heldModifiers READ heldModifiersValue NOTIFY heldModifiersChanged)
    Q_PROPERTY(bool triggerKeyIsDown READ triggerKeyIsDown NOTIFY triggerKeyIsDownChanged)
    Q_PROPERTY(bool pulse READ pulse NOTIFY pulseChanged)

public:
    static constexpr std::chrono::milliseconds pulseLength{100};

    struct Services
    {
        Clock &clock;
        // Where the dictation trigger key is stored.
        Preferences &preferences;
        // The recorded shortcuts; none: no shortcut is recorded.
        GlobalShortcutRegistry *shortcuts = nullptr;
        // Whether the dictation trigger service has a key armed; when not, the coach drives the dictation.
        std::function<bool()> triggerServiceArmed;
        // The island whose hover completes the island beat; none: no hover arrives.
        QuickActionsCoordinator *island = nullptr;
    };

    // The X keysym of a single-key trigger and the modifier it holds; none for keys Linux has no form of.
    struct TriggerKeyForm
    {
        quint32 keysym;
        Qt::KeyboardModifier ownModifier;
    };
    static std::optional<TriggerKeyForm> triggerKeyForm(DictationTriggerKey key);

    explicit KeyCoach(Services services, QObject *parent = nullptr);
    ~KeyCoach() override;

    const KeyCoachState &state() const { return m_state; }
    int stageValue() const { return int(m_state.stage.kind()); }
    int stageSeconds() const { return m_state.stage.seconds(); }
    QString failureMessage() const { return m_state.stage.message(); }
    bool keyIsDown() const { return m_state.keyIsDown; }
    int hintValue() const { return m_state.hint ? int(*m_state.hint) : -1; }
    int attempts() const { return m_state.attempts; }
    Qt::KeyboardModifiers heldModifiers() const { return m_heldModifiers; }
    int heldModifiersValue() const { return int(m_heldModifiers); }
    bool triggerKeyIsDown() const { return m_triggerKeyIsDown; }
    bool pulse() const { return m_pulse; }
    bool isWatchingKeys() const { return m_watchingKeys; }
    bool isFrozen() const { return m_frozen; }

    // Begins coaching a beat with its try-outs; `hasTriggerKey`: a single-key dictation trigger is set.
    void start(OnboardingBeat beat, FirstRunTrials trials, bool hasTriggerKey);
    // Ends coaching; the state stays until the next start.
    void stop();

    // A demonstrated card pins the coach after start and then sets what it shows.
    void setFrozen(bool frozen) { m_frozen = frozen; }
    void setDemonstratedState(const KeyCoachState &state, bool triggerKeyIsDown);

Q_SIGNALS:
    void stateChanged();
    void heldModifiersChanged();
    void triggerKeyIsDownChanged();
    void pulseChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct SeenKey
    {
        bool press = false;
        bool autoRepeat = false;
        int key = 0;
        quint32 keysym = 0;
        Qt::KeyboardModifiers modifiers;
    };

    void handleKey(const SeenKey &key);
    void handleShortcutPress(const SeenKey &key);
    void handleChord(const SeenKey &key);
    void handleTriggerKey(const SeenKey &key);
    void handleSignal(const KeyCoachSignal &signal);
    void send(const KeyCoachEvent &event);
    void restartPressTimer();
    void cancelPressTimer();
    void startPulse();
    void setTriggerKeyIsDown(bool down);
    void setHeldModifiers(Qt::KeyboardModifiers modifiers);
    double secondsSinceKeyDown() const;
    void followDictation();
    void followQuickNote();
    void followHover();

    Services m_services;
    KeyCoachState m_state{KeyCoachBeat::island()};
    Qt::KeyboardModifiers m_heldModifiers;
    bool m_triggerKeyIsDown = false;
    bool m_pulse = false;
    bool m_watchingKeys = false;
    QList<QMetaObject::Connection> m_connections;
    std::unique_ptr<ClockTimer> m_pressTimer;
    std::unique_ptr<ClockTimer> m_pulseTimer;
    std::optional<std::chrono::milliseconds> m_keyDownAt;
    bool m_drivingFallback = false;
    bool m_chordDown = false;
    std::optional<FirstRunTrials> m_trials;
    bool m_frozen = false;
};

} // namespace quorvel
