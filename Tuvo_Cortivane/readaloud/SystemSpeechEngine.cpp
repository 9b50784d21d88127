#include "SystemSpeechEngine.h"

#include "UnbuiltFeatures.h"

namespace quorvel {

void SystemSpeechEngine::prepare(const QStringList &units, std::optional<QString>)
{
    m_units = units;
}

void SystemSpeechEngine::play(int from, double)
{
    if (from < 0 || from >= m_units.size())
        return;
    if (onFailure)
        onFailure(unavailableMessage);
}

void SystemSpeechEngine::resume(double speed)
{
    play(0, speed);
}

void SystemSpeechEngine::speakSample(const QString &, const QString &, double)
{
    UnbuiltFeatures::report(QStringLiteral("The system voice"));
}

} // namespace quorvel
