#pragma once

#include "speech/SpeechSynthesizer.h"

#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// speech-dispatcher's rate for the reader's speed: 1.0 is the default pace (0), capped at the fastest (100).
int systemSpeechRate(double speed);

// The installed voice that best reads `languageCode`: the first whose language starts with it, unless a later
// one has exactly the user's first preferred variant of that language (en-GB over en-US).
std::optional<SynthesisVoice> bestSystemVoice(const QList<SynthesisVoice> &voices, const QString &languageCode,
                                              const QStringList &preferredLanguages);

// The user's chosen voice when it suits the text's language, else the best one for it; none is the default.
std::optional<SynthesisVoice> chooseSystemVoice(const QList<SynthesisVoice> &voices, const QString &identifier,
                                                const std::optional<QString> &languageCode,
                                                const QStringList &preferredLanguages);

} // namespace quorvel
