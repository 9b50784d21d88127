#pragma once

#include "ReadAloudEngine.h"
#include "speech/SpeechSynthesizer.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <cstdint>
#include <memory>

namespace quorvel {

// The desktop's own voice: one marked message per unit, all queued at once; the marks move the highlight.
// Pausing cancels and remembers the last word reached, because the synthesizer's own pause is unreliable.
// Each unit is one SSML message with a `<mark/>` per word (`SpeechMarkup`), in the voice `SystemVoiceChoice` picks,
// over Platform's `SpeechSynthesizer` (`SpeechDispatcherSynthesizer`, or the `InMemorySpeechSynthesizer` twin);
// resume re-sends from the last word. A start asks the synthesizer and, until it has answered with its voices,
// waits (a later start or stop drops the wait); a synthesizer that isn't answering fails the start, and a reading
// under way, with `notAnsweringMessage`, which goes (`onFailureGone`) once the synthesizer is ready again.
class SystemSpeechEngine : public ReadAloudEngine
{
public:
    static inline const QString missingMessage =
        QStringLiteral("No system voice on this computer: speech-dispatcher isn't available.");
    static inline const QString notAnsweringMessage =
        QStringLiteral("The system voice service isn't answering. Read aloud will use it once it starts.");

    struct Setup
    {
        // None when the desktop has no synthesizer: every start then answers `missingMessage`.
        std::shared_ptr<SpeechSynthesizer> synthesizer;
        // The user's chosen voice; empty for none.
        std::function<QString()> voiceProvider;
        std::function<QStringList()> preferredLanguages;
        std::function<std::optional<QString>(const QString &)> guessLanguage;
    };

    SystemSpeechEngine();
    explicit SystemSpeechEngine(Setup setup);
    ~SystemSpeechEngine() override;
    // speech-dispatcher, the desktop's languages and CLD2.
    static Setup appSetup(std::function<QString()> voiceProvider);

    void prepare(const QStringList &units, std::optional<QString> languageCode) override;
    void play(int from, double speed) override;
    void pause() override;
    void resume(double speed) override;
    void setSpeed(double speed) override;
    void stop() override;
    // The settings page's sample sentence: no reports.
    virtual void speakSample(const QString &text, const QString &voiceIdentifier, double speed);

private:
    struct Sent
    {
        int index = 0;
        int generation = 0;
        int graphemes = 0;
    };

    // A start that waits for the synthesizer's answer.
    struct Start
    {
        int generation = 0;
        int index = 0;
        int fromGrapheme = 0;
        // The settings page's sample: its text, voice identifier and rate.
        std::optional<QString> sample;
        QString sampleVoice;
        int sampleRate = 0;
    };

    void speakFrom(int index, int fromGrapheme);
    // Speaks the start once the synthesizer has answered, else keeps it waiting or fails it.
    void begin(Start start, bool asking);
    void queue(const Start &start, const QList<SynthesisVoice> &voices);
    void synthesizerChanged();
    void handle(const SpeechEvent &event);
    void fail(const QString &message = missingMessage);

    Setup m_setup;
    std::unique_ptr<QObject> m_uiThread;
    QHash<std::uint64_t, Sent> m_sent;
    std::optional<Start> m_waiting;
    QStringList m_units;
    int m_generation = 0;
    int m_index = 0;
    double m_speed = 1.0;
    std::optional<QString> m_languageCode;
    // Grapheme offset of the last word reached in the current unit.
    int m_lastMark = 0;
    bool m_paused = false;
    // `notAnsweringMessage` was said and the synthesizer has not been ready since.
    bool m_saidNotAnswering = false;
};

} // namespace quorvel
