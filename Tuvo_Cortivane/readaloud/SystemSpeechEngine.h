#pragma once

#include "ReadAloudEngine.h"

namespace quorvel {

// The desktop's own voice. Not built yet: every start answers a failure, so the reader shows why nothing
// is heard instead of waiting.
class SystemSpeechEngine : public ReadAloudEngine
{
public:
    static inline const QString unavailableMessage = QStringLiteral("The system voice is not available yet.");

    void prepare(const QStringList &units, std::optional<QString> languageCode) override;
    void play(int from, double speed) override;
    void pause() override {}
    void resume(double speed) override;
    void setSpeed(double) override {}
    void stop() override {}
    // The settings page's sample sentence.
    virtual void speakSample(const QString &text, const QString &voiceIdentifier, double speed);

private:
    QStringList m_units;
};

} // namespace quorvel
