#pragma once

#include "onboarding/DictationTrialReducer.h"
#include "onboarding/KeyCoachState.h"
#include "onboarding/QuickNoteTrialReducer.h"

#include <QtCore/QString>

#include <chrono>

namespace quorvel {

// What the running practice reports to the coach. `seconds` belongs to `engaged`, `message` to `failed`.
class KeyCoachSignal
{
public:
    enum class Kind { engaged, failed, idle, working, delivered };

    static KeyCoachSignal engaged(int seconds) { return {Kind::engaged, seconds, {}}; }
    static KeyCoachSignal failed(QString message) { return {Kind::failed, 0, std::move(message)}; }
    static KeyCoachSignal idle() { return {Kind::idle, 0, {}}; }
    static KeyCoachSignal working() { return {Kind::working, 0, {}}; }
    static KeyCoachSignal delivered() { return {Kind::delivered, 0, {}}; }

    static KeyCoachSignal fromDictationPhase(const DictationTrialPhase &phase);
    // A quick note counts as done for the coach once it is saved, before it is transcribed.
    static KeyCoachSignal fromQuickNotePhase(const QuickNoteTrialPhase &phase);

    Kind kind() const { return m_kind; }
    int seconds() const { return m_seconds; }
    const QString &message() const { return m_message; }

    friend bool operator==(const KeyCoachSignal &, const KeyCoachSignal &) = default;

private:
    KeyCoachSignal(Kind kind, int seconds, QString message) : m_kind(kind), m_seconds(seconds), m_message(std::move(message)) {}

    Kind m_kind;
    int m_seconds;
    QString m_message;
};

class KeyCoachEvent
{
public:
    enum class Kind { keyUp, signal, keyDown, pressTimedOut, hovered };

    // `heldFor`: seconds since the key went down.
    static KeyCoachEvent keyUp(double heldFor) { return {Kind::keyUp, heldFor, KeyCoachSignal::idle()}; }
    static KeyCoachEvent signal(KeyCoachSignal signal) { return {Kind::signal, 0, std::move(signal)}; }
    static KeyCoachEvent keyDown() { return {Kind::keyDown, 0, KeyCoachSignal::idle()}; }
    static KeyCoachEvent pressTimedOut() { return {Kind::pressTimedOut, 0, KeyCoachSignal::idle()}; }
    static KeyCoachEvent hovered() { return {Kind::hovered, 0, KeyCoachSignal::idle()}; }

    Kind kind() const { return m_kind; }
    double heldFor() const { return m_heldFor; }
    const KeyCoachSignal &signalValue() const { return m_signal; }

    friend bool operator==(const KeyCoachEvent &, const KeyCoachEvent &) = default;

private:
    KeyCoachEvent(Kind kind, double heldFor, KeyCoachSignal signal) : m_kind(kind), m_heldFor(heldFor), m_signal(std::move(signal)) {}

    Kind m_kind;
    double m_heldFor;
    KeyCoachSignal m_signal;
};

namespace KeyCoachReducer {

// A hold-to-talk press shorter than this is too short; exactly this long is long enough.
inline constexpr double holdThreshold = 0.7;
// After a press with no capture starting, the coach says nothing happened.
inline constexpr std::chrono::milliseconds pressTimeout{1500};

KeyCoachState reduce(const KeyCoachState &state, const KeyCoachEvent &event);

} // namespace KeyCoachReducer

} // namespace quorvel
