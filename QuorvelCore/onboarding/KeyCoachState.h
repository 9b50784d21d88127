#pragma once

#include "onboarding/OnboardingWalk.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The practice the key coach is teaching. `holdKey` belongs to `dictate` alone (hold-to-talk when
// true, press-to-toggle when false) and is always false for the other beats.
class KeyCoachBeat
{
public:
    enum class Kind { dictate, island, quickNote, meeting };

    static KeyCoachBeat dictate(bool holdKey) { return KeyCoachBeat(Kind::dictate, holdKey); }
    static KeyCoachBeat island() { return KeyCoachBeat(Kind::island, false); }
    static KeyCoachBeat quickNote() { return KeyCoachBeat(Kind::quickNote, false); }
    static KeyCoachBeat meeting() { return KeyCoachBeat(Kind::meeting, false); }
    // The beat of an island step; `holdKey` is the user's dictation mode.
    static KeyCoachBeat from(OnboardingBeat beat, bool holdKey)
    {
        switch (beat) {
        case OnboardingBeat::island: return island();
        case OnboardingBeat::dictate: return dictate(holdKey);
        case OnboardingBeat::quickNote: return quickNote();
        case OnboardingBeat::meeting: return meeting();
        }
        return island();
    }

    Kind kind() const { return m_kind; }
    bool holdKey() const { return m_holdKey; }

    friend bool operator==(const KeyCoachBeat &, const KeyCoachBeat &) = default;

private:
    KeyCoachBeat(Kind kind, bool holdKey) : m_kind(kind), m_holdKey(holdKey) {}

    Kind m_kind;
    bool m_holdKey;
};

// Where the running attempt stands. `seconds` belongs to `reacting`, `message` to `failed`.
class KeyCoachStage
{
public:
    enum class Kind { reacting, failed, waiting, pressed, working, delivered };

    static KeyCoachStage reacting(int seconds) { return KeyCoachStage(Kind::reacting, seconds, {}); }
    static KeyCoachStage failed(QString message) { return KeyCoachStage(Kind::failed, 0, std::move(message)); }
    static KeyCoachStage waiting() { return KeyCoachStage(Kind::waiting, 0, {}); }
    static KeyCoachStage pressed() { return KeyCoachStage(Kind::pressed, 0, {}); }
    static KeyCoachStage working() { return KeyCoachStage(Kind::working, 0, {}); }
    static KeyCoachStage delivered() { return KeyCoachStage(Kind::delivered, 0, {}); }

    Kind kind() const { return m_kind; }
    int seconds() const { return m_seconds; }
    const QString &message() const { return m_message; }

    friend bool operator==(const KeyCoachStage &, const KeyCoachStage &) = default;

private:
    KeyCoachStage(Kind kind, int seconds, QString message)
        : m_kind(kind), m_seconds(seconds), m_message(std::move(message))
    {
    }

    Kind m_kind;
    int m_seconds;
    QString m_message;
};

enum class KeyCoachHint { holdLonger, nothingHappened, pressAgainToStop };

// The key coach's progress through one beat; the beat never changes, the reducer advances the rest.
struct KeyCoachState
{
    // The starting state of a beat: waiting, key up, no hint, no attempts.
    explicit KeyCoachState(KeyCoachBeat beat) : beat(beat) {}

    KeyCoachBeat beat;
    KeyCoachStage stage = KeyCoachStage::waiting();
    bool keyIsDown = false;
    std::optional<KeyCoachHint> hint;
    int attempts = 0;

    bool isDelivered() const { return stage.kind() == KeyCoachStage::Kind::delivered; }

    friend bool operator==(const KeyCoachState &, const KeyCoachState &) = default;
};

} // namespace quorvel
