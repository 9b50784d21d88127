#pragma once

#include "calls/EchoSphereRandom.h"

#include <optional>

namespace quorvel {

// A speech-like level without audio: syllables as smooth bumps, short gaps and now and then a pause.
// The agent's rhythm is steadier than a person's.
class EchoSphereSyntheticVoice
{
public:
    enum class Style { person, agent };

    explicit EchoSphereSyntheticVoice(Style style, EchoSphereRandom random = echoSphereSystemRandom());

    // The level at media time `seconds`, 0…1; the first call only records the time.
    float level(double seconds);

    Style style() const { return m_style; }
    bool inSyllable() const { return m_inSyllable; }
    double elapsed() const { return m_elapsed; }
    double duration() const { return m_duration; }
    float peak() const { return m_peak; }
    float jitter() const { return m_jitter; }

private:
    double between(double low, double high);

    Style m_style;
    EchoSphereRandom m_random;
    bool m_inSyllable = false;
    double m_elapsed = 0;
    double m_duration = 0.3;
    float m_peak = 0;
    float m_jitter = 1;
    std::optional<double> m_lastTime;
};

} // namespace quorvel
