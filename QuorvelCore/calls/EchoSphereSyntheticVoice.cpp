/*
 * Simulates speech as a two-state machine that alternates between syllables and gaps, each with a
 * random length. Each call to level moves the clock on, switches state when the current length is
 * used up and returns the height of the bump at that moment.
 */
#include "calls/EchoSphereSyntheticVoice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

EchoSphereSyntheticVoice::EchoSphereSyntheticVoice(Style style, EchoSphereRandom random)
    : m_style(style)
    , m_random(std::move(random))
{
}

double EchoSphereSyntheticVoice::between(double low, double high)
{
    return low + m_random() * (high - low);
}

float EchoSphereSyntheticVoice::level(double seconds)
{
    const bool agent = m_style == Style::agent;
    // Jumping back counts as no time, and a long gap as at most 0.1 seconds.
    const double dt = m_lastTime ? std::clamp(seconds - *m_lastTime, 0.0, 0.1) : 0.0;
    m_lastTime = seconds;
    m_elapsed += dt;

    if (m_elapsed >= m_duration) {
        m_elapsed = 0;
        if (m_inSyllable) {
            m_inSyllable = false;
            const double pauseChance = agent ? 0.1 : 0.16;
            if (m_random() < pauseChance)
                m_duration = agent ? between(0.35, 0.6) : between(0.35, 0.95);
            else
                m_duration = between(0.04, 0.12);
        } else {
            m_inSyllable = true;
            m_duration = agent ? between(0.13, 0.22) : between(0.09, 0.27);
            m_peak = float(agent ? between(0.5, 0.82) : between(0.35, 1.0));
        }
    }

    // Eases 30% towards a new random value on each call, in gaps too.
    m_jitter += float((between(0.75, 1.15) - m_jitter) * 0.3);

    if (!m_inSyllable)
        return 0;
    // Half a sine wave: zero at the start, the full peak halfway through.
    const double phase = std::sin(std::numbers::pi * m_elapsed / m_duration);
    return float(m_jitter * std::pow(std::max(0.0, phase), 0.7) * m_peak);
}

} // namespace quorvel
