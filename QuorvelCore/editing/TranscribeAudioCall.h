#pragma once

#include "support/Json.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The "transcribe-audio" server function as the note services call it. Each caller sends its own form:
// without a note id the server only transcribes; with one it writes the transcript into the note.
// Absent values leave their keys out (never null).
struct TranscribeAudioRequest
{
    static inline const QString functionName = QStringLiteral("transcribe-audio");

    QString storagePath;
    std::optional<QUuid> entryId; // sent lower-case
    std::optional<QString> languageHint;
    std::optional<bool> asyncMode; // key "async"

    Json toJson() const;
};

// The direct answer: "text" is required.
struct TranscribeAudioReply
{
    QString text;
    std::optional<QString> language;

    static TranscribeAudioReply fromJson(const Json &json);
};

// The background answer: every key optional.
struct TranscribeAudioAck
{
    std::optional<bool> accepted;
    std::optional<QString> text;

    static TranscribeAudioAck fromJson(const Json &json);
};

} // namespace quorvel
