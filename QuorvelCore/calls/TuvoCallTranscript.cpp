/*
 * Turns the conversation's messages into displayable lines, dropping those that are empty once
 * cleaned.
 */
#include "calls/TuvoCallTranscript.h"

#include "support/TextRules.h"

#include <QtCore/QRegularExpression>

namespace quorvel::TuvoCallTranscript {

QString cleaned(const QString &text)
{
    // Takes the following whitespace too, so "Well, [sighs] yes" becomes "Well, yes". Brackets
    // holding capitals or digits, such as "[1]", stay.
    static const QRegularExpression stageDirection(QStringLiteral("\\[[a-z ]{2,20}\\]\\s*"));
    QString result = text;
    result.remove(stageDirection);
    return trimmedWhitespaceAndNewlines(result);
}

QList<TuvoCallLine> lines(const QList<VoiceMessage> &messages)
{
    QList<TuvoCallLine> result;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const VoiceMessage &message = messages.at(i);
        QString text = cleaned(message.content.value_or(QString()));
        if (text.isEmpty())
            continue;
        // The id is the message's index: if message 1 is only "[laughs]", the ids run 0, 2.
        result.append({i, message.role.contains(QStringLiteral("user")), std::move(text)});
    }
    return result;
}

} // namespace quorvel::TuvoCallTranscript
