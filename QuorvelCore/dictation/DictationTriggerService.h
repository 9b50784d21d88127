#pragma once

#include "dictation/DictationCoordinator.h"
#include "dictation/DictationTriggerKey.h"
#include "shortcuts/KeyboardWatch.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;
class Preferences;

// Turns presses of the chosen modifier key into dictations: held 0.3 s it starts one that its release
// stops; two clean taps within 0.35 s start a hands-free one that the next clean press stops; any other
// key (or another modifier) used with it spoils the press. Keys are only observed, and only while armed.
// UI thread only.
class DictationTriggerService final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds holdDelay{300};
    static constexpr std::chrono::milliseconds doubleTapWindow{350};
    static constexpr std::chrono::milliseconds releaseCheckInterval{120};
    static constexpr int releaseChecks = 4;

    struct Setup
    {
        Preferences *preferences = nullptr;
        Clock *clock = nullptr;
        std::unique_ptr<KeyboardWatch> watch;
        std::function<DictationCoordinator::Phase()> phase;
        std::function<void(std::optional<QString>)> toggle;
        std::function<void()> cancel;
        // Runs the callback each time the app becomes active.
        std::function<void(std::function<void()>)> observeActivation;
    };

    explicit DictationTriggerService(QObject *parent = nullptr);
    ~DictationTriggerService() override;

    // The app's service; it does nothing until configured at start-up.
    static DictationTriggerService &shared();
    void configure(Setup setup);

    // Watches app activation and arms for the stored key.
    void start();
    // Stores the key and arms for it at once.
    void setTriggerKey(DictationTriggerKey key);
    // Drops the watch and the press state (a running dictation is left alone), then watches again when the
    // stored key can be used here.
    void arm();
    // On activation: arms when the stored key changed or is not yet watched, disarms when it is not wanted.
    void refreshArming();

    // The key being watched; `none` while unarmed.
    DictationTriggerKey armedKey() const { return m_armedKey; }
    // The hint given with a double-tap start.
    static QString tapHint(DictationTriggerKey key);
    static QString holdHint();

Q_SIGNALS:
    void armedKeyChanged();

private:
    void handleKey(WatchedKey key, bool down);
    void keyPressed(DictationTriggerKey key);
    void keyReleased();
    void chordSpoiled();
    void resetPressState();
    bool otherModifierHeld(DictationTriggerKey key) const;
    bool isBusy() const;
    void stopWhenListening();
    std::chrono::milliseconds now() const;
    void setArmedKey(DictationTriggerKey key);

    Setup m_setup;
    DictationTriggerKey m_armedKey = DictationTriggerKey::none;
    QSet<WatchedKey> m_held;
    bool m_engaged = false;
    std::optional<std::chrono::milliseconds> m_engagedAt;
    bool m_chorded = false;
    bool m_stopOnUp = false;
    bool m_startedByThisPress = false;
    bool m_holdSessionActive = false;
    std::optional<std::chrono::milliseconds> m_lastTapAt;
    std::unique_ptr<ClockTimer> m_holdTimer;
    bool m_reportedUnavailable = false;
};

} // namespace quorvel
