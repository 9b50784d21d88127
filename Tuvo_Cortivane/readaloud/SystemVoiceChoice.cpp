/*
 * Turns a reading speed into a speech rate and picks an installed voice for a text.
 * chooseSystemVoice looks for the voice the user named and hands over to bestSystemVoice when
 * there is no name or the named voice does not speak the language. Both compare language tags in
 * the lower-case, hyphenated form made by voiceChoiceLanguage. The functions keep no state, and
 * the order of the voice list decides between equals.
 */
#include "SystemVoiceChoice.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// speech-dispatcher writes en-gb or en_GB where the desktop writes en-GB.
QString voiceChoiceLanguage(const QString &code)
{
    QString normal = code.toLower();
    normal.replace(u'_', u'-');
    return normal;
}

// A prefix test: the code "en" accepts voices marked "en", "en_GB" and "en-US", while "en-GB" does
// not accept a plain "en" voice.
bool voiceChoiceSpeaks(const SynthesisVoice &voice, const QString &languageCode)
{
    return voiceChoiceLanguage(voice.language).startsWith(voiceChoiceLanguage(languageCode));
}

} // namespace

int systemSpeechRate(double speed)
{
    // 1.5 gives 50, 0.5 gives -50, and 2.5 is held at 100. Clamping comes before rounding so the
    // cast to int stays in range.
    const double rate = (speed - 1.0) * 100.0;
    return static_cast<int>(std::lround(std::clamp(rate, -100.0, 100.0)));
}

std::optional<SynthesisVoice> bestSystemVoice(const QList<SynthesisVoice> &voices, const QString &languageCode,
                                              const QStringList &preferredLanguages)
{
    if (languageCode.isEmpty())
        return std::nullopt;
    std::optional<QString> preferred;
    for (const QString &language : preferredLanguages) {
        if (voiceChoiceLanguage(language).startsWith(voiceChoiceLanguage(languageCode))) {
            // With "en" and the preferences de-DE, en-GB, en-US this keeps "en-gb"; later variants
            // are not considered.
            preferred = voiceChoiceLanguage(language);
            break;
        }
    }
    std::optional<SynthesisVoice> best;
    for (const SynthesisVoice &voice : voices) {
        if (!voiceChoiceSpeaks(voice, languageCode))
            continue;
        // Every speech-dispatcher voice has the same quality, so only the exact variant can win later.
        if (!best)
            best = voice;
        else if (preferred && voiceChoiceLanguage(voice.language) == *preferred
                 && voiceChoiceLanguage(best->language) != *preferred)
            best = voice;
    }
    return best;
}

std::optional<SynthesisVoice> chooseSystemVoice(const QList<SynthesisVoice> &voices, const QString &identifier,
                                                const std::optional<QString> &languageCode,
                                                const QStringList &preferredLanguages)
{
    if (identifier.isEmpty()) {
        if (!languageCode)
            return std::nullopt;
        return bestSystemVoice(voices, *languageCode, preferredLanguages);
    }
    std::optional<SynthesisVoice> named;
    for (const SynthesisVoice &voice : voices) {
        if (voice.name == identifier) {
            named = voice;
            break;
        }
    }
    if (!languageCode)
        return named;
    if (named && voiceChoiceSpeaks(*named, *languageCode))
        return named;
    if (auto best = bestSystemVoice(voices, *languageCode, preferredLanguages))
        return best;
    // No installed voice speaks the language, so the named one is used after all, or none if the
    // name was not found either.
    return named;
}

} // namespace quorvel
