#pragma once

#include "TuvoCallPhase.h"
#include "calls/EchoSphereMood.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel {

// What a call offers once it is over; the coordinator carries each one out.
enum class TuvoCallEndAction { close, callAgain, settings, allowMicrophone };

// "close", "callAgain", "settings", "allowMicrophone".
QString toString(TuvoCallEndAction action);

// The session's published state that the sphere, the status line and the end actions read.
struct TuvoCallSignals
{
    TuvoCallPhase phase;
    bool justSaved = false;
    bool agentSearching = false;
    bool agentSpeaking = false;
    bool agentThinking = false;
    bool isMuted = false;
};

namespace TuvoCallStatus {

inline const QString microphoneDeniedText =
    QStringLiteral("Tuvo can't hear you. Allow the microphone for Tuvo Cortivane in your sound settings.");

// The panel and the island read the same three values, so both faces say the same thing.
EchoSphereMood sphereMood(const TuvoCallSignals &call, bool isTyping);
QString statusLine(const TuvoCallSignals &call, bool isTyping);
QList<TuvoCallEndAction> endActions(const TuvoCallPhase &phase);

} // namespace TuvoCallStatus

} // namespace quorvel
