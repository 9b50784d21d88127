#pragma once

#include "voiceagent/VoiceAgentClient.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel {

// One line of a call's transcript: the position of its message in the conversation (ids can have gaps
// where a message left nothing to show), who said it, and the cleaned text.
struct TuvoCallLine
{
    qsizetype id = 0;
    bool isUser = false;
    QString text;
    friend bool operator==(const TuvoCallLine &, const TuvoCallLine &) = default;
};

namespace TuvoCallTranscript {

// Removes bracketed lower-case stage directions ("[laughs] ") and trims; may leave nothing.
QString cleaned(const QString &text);
// The whole transcript from the conversation's message list.
QList<TuvoCallLine> lines(const QList<VoiceMessage> &messages);

} // namespace TuvoCallTranscript

} // namespace quorvel
