/*
 * Turns a mood and a clock started at construction into a voice level: the mood picks which
 * synthetic voice is read at the current time, or silence.
 */
#include "EchoSphereDemoVoices.h"

namespace quorvel {

EchoSphereDemoVoices::EchoSphereDemoVoices(QObject *parent)
    : QObject(parent)
{
    m_media.start();
}

float EchoSphereDemoVoices::levelFor(const QString &mood)
{
    // Text that names no mood counts as resting and so gives 0.
    return levelAt(parseEchoSphereMood(mood).value_or(EchoSphereMood::resting), double(m_media.nsecsElapsed()) / 1e9);
}

float EchoSphereDemoVoices::levelAt(EchoSphereMood mood, double seconds)
{
    switch (mood) {
    case EchoSphereMood::listening:
        return m_person.level(seconds);
    case EchoSphereMood::speaking:
        return m_agent.level(seconds);
    case EchoSphereMood::resting:
    case EchoSphereMood::thinking:
    case EchoSphereMood::searching:
    case EchoSphereMood::saved:
        return 0;
    }
    return 0;
}

} // namespace quorvel
